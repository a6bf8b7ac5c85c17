// Where DirectText writes a cell whose coordinates lie off the screen: the
// page offset row * 160 + column * 2 is computed in 16 bits, as the
// hardware does; an offset that wraps into the 4000-byte page writes
// there, and nothing is ever written outside it.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/memory_console.h"
#include "toolkit/dtext.h"

namespace {

struct OffsetCase {
  const char* name;
  int column, row;
  int offset;  // where the cell lands; -1 for nowhere
};

class DirectTextOffset : public MemoryConsoleTest {};

TEST_F(DirectTextOffset, WrappedOffsetsInsideThePageWriteThereAndNoneOutside) {
  const OffsetCase cases[] = {
      {"last cell", 79, 24, 3998},
      {"column 80 is the next row's first cell", 80, 0, 160},
      {"column -1 is the row before's last cell", -1, 1, 158},
      {"column 240 of row 0 lands on row 3", 240, 0, 480},
      {"row 410 wraps 16 bits to byte 64", 0, 410, 64},
      {"column 32768 wraps to byte 0", 32768, 0, 0},
      {"row -1 with column 80 is the first cell", 80, -1, 0},
      {"just past the page", 80, 24, -1},
      {"row 25", 0, 25, -1},
      {"column -1 of row 0 is byte 65534", -1, 0, -1},
      {"row -1", 0, -1, -1},
      {"far off", 30000, 30000, -1},
      {"row 409 wraps to byte 65440", 0, 409, -1},
  };
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    con::installBackend(&console);
    std::uint8_t expected[con::kBufferBytes];
    std::memcpy(expected, con::TextBuffer, sizeof expected);
    if (c.offset >= 0) {
      expected[c.offset] = 'X';
      expected[c.offset + 1] = 0x4F;
    }
    DirectText(c.column, c.row, 'X', 0x4F);
    EXPECT_EQ(std::memcmp(expected, con::TextBuffer, sizeof expected), 0);
  }
}

TEST_F(DirectTextOffset, ATitleLeftOfTheScreenWrapsIntoTheRowAbove) {
  OutString(-2, 5, "abcdef", 0x1F);
  EXPECT_EQ(rowText(78, 4, 2), "ab");
  EXPECT_EQ(rowText(0, 5, 4), "cdef");
}

}  // namespace
