// The runtime's string and memory functions beside glibc's.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <strings.h>

#include "dos/lib/strings.h"

#include "tests/support/row_name.h"

namespace {

// The C standard fixes just the sign of a comparison's result, so two correct libraries may return
// different magnitudes; results are reduced to -1, 0 or 1 before they are compared.
int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

// memchr at every alignment and length of a block with the byte at every
// place, at none, and twice: the word-at-a-time loop must never miss or
// run past the end.
TEST(Memchr, FindsTheFirstByteAsGlibcAtEveryAlignmentAndLength) {
  // The fixed alignment makes `start` the real offset from a word boundary. The furthest byte
  // touched is 7 + 40 = 47, well inside the block.
  alignas(16) unsigned char block[96];
  for (int wanted : {0x00, int{'E'}, 0x80, 0xFF}) {
    for (int start = 0; start < 8; ++start) {
      for (int length = 0; length <= 40; ++length) {
        for (int place = -1; place < length; ++place) {
          // The filler must differ from the wanted byte, or the case with no match (place -1)
          // would find it. For 'E' it is 'e', which differs in a single bit.
          std::memset(block, wanted == 'E' ? 'e' : 'E', sizeof block);
          if (place >= 0) block[start + place] = static_cast<unsigned char>(wanted);
          // The same byte just past the end must not be found.
          block[start + length] = static_cast<unsigned char>(wanted);
          // With start 0 and place 0 the second copy lands at 3, in the same four-byte word, so
          // the search must pick the lower of two matches.
          if (place >= 0 && place + 3 < length) block[start + place + 3] = static_cast<unsigned char>(wanted);
          EXPECT_EQ(vrt::memchr(block + start, wanted, length), std::memchr(block + start, wanted, length))
              << "byte " << wanted << " start " << start << " length " << length << " at " << place;
        }
      }
    }
  }
}

// Both values convert to 0xE9: 0x1E9 loses its high bits, and -23 is 256 - 23 = 233.
TEST(Memchr, TakesTheValueAsAnUnsignedChar) {
  const unsigned char bytes[] = {1, 2, 0xE9, 4};
  EXPECT_EQ(vrt::memchr(bytes, 0x1E9, sizeof bytes), bytes + 2);
  EXPECT_EQ(vrt::memchr(bytes, -23, sizeof bytes), bytes + 2);
}

struct CompareCase {
  const char* name;
  const char* left;
  const char* right;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name where it would
// otherwise dump the struct.
void PrintTo(const CompareCase& row, std::ostream* out) { *out << row.name; }

// HighBitIsAbove needs bytes compared as unsigned: 0xE9 is 233, above 'a' (97), but as a signed
// char it would be -23 and sort below.
const CompareCase kCompares[] = {
    {"Equal", "LoadWad.bat", "LoadWad.bat"},
    {"Prefix", "Load", "LoadWad"},
    {"Longer", "LoadWad", "Load"},
    {"HighBitIsAbove", "\xE9", "a"},
    {"Empty", "", ""},
    {"CaseDiffers", "PELVORN.CFG", "Pelvorn.CFG"},
};

class Compares : public ::testing::TestWithParam<CompareCase> {};

TEST_P(Compares, HaveTheSignOfGlibc) {
  const CompareCase& row = GetParam();
  EXPECT_EQ(Sign(vrt::strcmp(row.left, row.right)), Sign(std::strcmp(row.left, row.right)));
  // Count 0 compares nothing and gives equality, 4 ends "Load" against "LoadWad" before they
  // differ, and 20 exceeds every text, so the terminator has to stop the comparison.
  for (std::size_t count : {0u, 1u, 4u, 20u}) {
    EXPECT_EQ(Sign(vrt::strncmp(row.left, row.right, count)),
              Sign(std::strncmp(row.left, row.right, count)))
        << count;
  }
  // The shorter length plus one takes in that text's terminator and stays inside both arrays:
  // "Load" against "LoadWad" is decided at index 4, '\0' against 'W'.
  const std::size_t both = std::strlen(row.left) < std::strlen(row.right) ? std::strlen(row.left)
                                                                           : std::strlen(row.right);
  EXPECT_EQ(Sign(vrt::memcmp(row.left, row.right, both + 1)),
            Sign(std::memcmp(row.left, row.right, both + 1)));
  EXPECT_EQ(Sign(vrt::strcasecmp(row.left, row.right)), Sign(strcasecmp(row.left, row.right)));
}

INSTANTIATE_TEST_SUITE_P(Texts, Compares, ::testing::ValuesIn(kCompares),
                         RowName());

TEST(Copies, FillTerminateAndCutAsGlibc) {
  struct Row {
    const char* name;
    const char* source;
    std::size_t count;
  };
  for (const Row& row : {Row{"Shorter", "A.WAD", 8}, Row{"Exact", "A.WAD", 5},
                         Row{"Cut", "LONGNAME.WAD", 4}, Row{"Empty", "", 3}}) {
    char ours[16];
    char glibc[16];
    // The same known fill in both buffers lets the 16-byte comparison reveal missing zero padding
    // or a write past `count`. A string comparison would not do, as Exact and Cut leave strncpy's
    // result unterminated.
    std::memset(ours, '#', sizeof ours);
    std::memset(glibc, '#', sizeof glibc);
    vrt::strncpy(ours, row.source, row.count);
    std::strncpy(glibc, row.source, row.count);
    EXPECT_EQ(std::memcmp(ours, glibc, sizeof ours), 0) << "strncpy " << row.name;
    // strncat needs a terminated destination. Unlike strncpy it adds a terminator after a cut, so
    // Cut gives "abLONG".
    std::strcpy(ours, "ab");
    std::strcpy(glibc, "ab");
    vrt::strncat(ours, row.source, row.count);
    std::strncat(glibc, row.source, row.count);
    EXPECT_STREQ(ours, glibc) << "strncat " << row.name;
    EXPECT_EQ(vrt::strlen(row.source), std::strlen(row.source)) << row.name;
    EXPECT_EQ(vrt::strcpy(ours, row.source), ours);
    EXPECT_STREQ(ours, row.source);
  }
}

TEST(Strchr, FindsTheCharacterOrTheTerminator) {
  const char* text = "a|b";
  EXPECT_EQ(vrt::strchr(text, '|'), text + 1);
  EXPECT_EQ(vrt::strchr(text, '\0'), text + 3);
  EXPECT_EQ(vrt::strchr(text, '<'), nullptr);
  EXPECT_EQ(vrt::strchr("|<>", 0x17C), std::strchr("|<>", 0x17C));
}

TEST(Moves, CopyOverlappingBytesAsIfThroughABuffer) {
  struct Row {
    const char* name;
    int from;
    int to;
    int count;
  };
  // Forward writes 3 to 12 from 0 to 9, so an ascending copy would overwrite byte 3 before reading
  // it; Backward is the reverse and breaks a descending copy.
  for (const Row& row : {Row{"Forward", 0, 3, 10}, Row{"Backward", 3, 0, 10}, Row{"Apart", 0, 20, 5},
                         Row{"Same", 4, 4, 6}, Row{"Nothing", 0, 1, 0}}) {
    char ours[32] = "0123456789abcdefghijklmnopqrstu";
    char glibc[32] = "0123456789abcdefghijklmnopqrstu";
    EXPECT_EQ(vrt::memmove(ours + row.to, ours + row.from, row.count), ours + row.to);
    std::memmove(glibc + row.to, glibc + row.from, row.count);
    // All 32 bytes are compared, so a stray write outside the moved range fails too.
    EXPECT_EQ(std::string(ours, 32), std::string(glibc, 32)) << row.name;
  }
  char filled[8];
  // The fill value is cut to its low byte, 0xAB.
  EXPECT_EQ(vrt::memset(filled, 0x1AB, sizeof filled), filled);
  EXPECT_EQ(std::string(filled, 8), std::string(8, '\xAB'));
  char copied[8] = {};
  vrt::memcpy(copied, "abcdefg", 8);
  EXPECT_STREQ(copied, "abcdefg");
}

}  // namespace
