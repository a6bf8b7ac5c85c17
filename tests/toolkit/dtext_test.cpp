#include "toolkit/dtext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "tests/support/memory_console.h"

namespace {

struct ColourCase {
  const char* name;
  unsigned char foreground, background, blink, expected;
};

TEST(ColBitsToByte, ComposesThePcAttribute) {
  // The sum is foreground + 16 * background, with 0x80 for a nonzero blink: 14, 1 and 255 give
  // 0x1E + 0x80 = 0x9E. A foreground of 16 is not masked and runs into the background bits.
  const ColourCase cases[] = {
      {"white on black", 15, 0, 0, 0x0F},      {"white on blue", 15, 1, 0, 0x1F},
      {"white on red", 15, 4, 0, 0x4F},        {"notice, blink 255", 14, 1, 255, 0x9E},
      {"notice, blink 1", 14, 1, 1, 0x9E},     {"black on black", 0, 0, 0, 0x00},
      {"background 9 sets bit 7", 0, 9, 0, 0x90}, {"foreground 16 carries", 16, 0, 0, 0x10},
  };
  for (const ColourCase& c : cases) {
    EXPECT_EQ(ColBitsToByte(c.foreground, c.background, c.blink), c.expected) << c.name;
  }
}

TEST(ByteBitsToCol, SplitsWhatColBitsToByteComposed) {
  EXPECT_EQ(ByteBitsToCol(0x9E, 1), 255);
  EXPECT_EQ(ByteBitsToCol(0x9E, 2), 14);
  EXPECT_EQ(ByteBitsToCol(0x9E, 3), 1);
  // Selectors outside 1 to 3 give 0.
  EXPECT_EQ(ByteBitsToCol(0x9E, 0), 0);
  EXPECT_EQ(ByteBitsToCol(0x9E, 4), 0);
  for (int fg = 0; fg < 16; ++fg) {
    // Backgrounds stop at 7, since 8 would set the blink bit and could not be split back.
    for (int bg = 0; bg < 8; ++bg) {
      for (int blink : {0, 255}) {
        auto colour = ColBitsToByte(static_cast<unsigned char>(fg), static_cast<unsigned char>(bg),
                                    static_cast<unsigned char>(blink));
        EXPECT_EQ(ByteBitsToCol(colour, 2), fg);
        EXPECT_EQ(ByteBitsToCol(colour, 3), bg);
        EXPECT_EQ(ByteBitsToCol(colour, 1), blink);
      }
    }
  }
}

// Where DirectText writes a cell: the page offset row * 160 + column * 2
// is computed in 16 bits, as the hardware does; an offset that wraps into
// the 4000-byte page writes there, and nothing is ever written outside it.
struct OffsetCase {
  const char* name;
  int column, row;
  int offset;  // where the cell lands; -1 for nowhere
};

class DirectVideo : public MemoryConsoleTest {};

TEST_F(DirectVideo, DirectTextWritesAtItsWrappedPageOffsetAndNeverOutsideThePage) {
  const OffsetCase cases[] = {
      {"first cell", 0, 0, 0},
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

// OutString holds a text that runs past the last column or row at that
// column or row, each later character over the one before; a text that
// starts left of the screen takes DirectText's wrapped offsets.
struct PlacementCase {
  const char* name;
  int column, row;
  const char* text;
  std::vector<std::pair<int, char>> cells;  // page offset of a cell and its character
};

TEST_F(DirectVideo, OutStringHoldsAtTheLastColumnAndRowWithoutWrapping) {
  const PlacementCase cases[] = {
      {"past the right edge", 78, 3, "abc", {{3 * 160 + 156, 'a'}, {3 * 160 + 158, 'c'}}},
      {"past the last row and column", 100, 30, "xy", {{3998, 'y'}}},
      {"left of the screen wraps into the row above", -2, 5, "abcdef",
       {{4 * 160 + 156, 'a'}, {4 * 160 + 158, 'b'}, {5 * 160, 'c'}, {5 * 160 + 2, 'd'},
        {5 * 160 + 4, 'e'}, {5 * 160 + 6, 'f'}}},
      {"left of the first row writes nothing", -5, -5, "abc", {}},
      {"an empty text writes nothing", 10, 0, "", {}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    con::installBackend(&console);
    std::uint8_t expected[con::kBufferBytes];
    std::memcpy(expected, con::TextBuffer, sizeof expected);
    for (const auto& [offset, character] : c.cells) {
      expected[offset] = static_cast<std::uint8_t>(character);
      expected[offset + 1] = 0x2F;
    }
    OutString(c.column, c.row, c.text, 0x2F);
    EXPECT_EQ(std::memcmp(expected, con::TextBuffer, sizeof expected), 0);
  }
}

TEST_F(DirectVideo, OutStringWritesControlCodesAsCharacters) {
  OutString(0, 0, "\x1b[2J\n", 0x0F);
  EXPECT_EQ(rowText(0, 0, 5), "\x1b[2J\n");
}

}  // namespace
