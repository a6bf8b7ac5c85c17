/*
 * Checks the toolkit's colour packing and its direct cell writes against exact bytes. The colour
 * tests call ColBitsToByte and ByteBitsToCol alone and need no console. The DirectVideo tests
 * write into the page that MemoryConsoleTest provides and read it back, either as raw character
 * and colour byte pairs in con::TextBuffer or cell by cell.
 */
#include "toolkit/dtext.h"

#include <gtest/gtest.h>

#include <cstring>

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

class DirectVideo : public MemoryConsoleTest {};

TEST_F(DirectVideo, DirectTextWritesTheCellAtItsPageOffset) {
  DirectText(0, 0, 'A', 0x1F);
  EXPECT_EQ(con::TextBuffer[0], 'A');
  EXPECT_EQ(con::TextBuffer[1], 0x1F);
  DirectText(79, 24, 'Z', 0x4F);
  EXPECT_EQ(con::TextBuffer[3998], 'Z');
  EXPECT_EQ(con::TextBuffer[3999], 0x4F);
}

TEST_F(DirectVideo, WritesOutsideThePageAreIgnored) {
  std::uint8_t before[con::kBufferBytes];
  std::memcpy(before, con::TextBuffer, sizeof before);
  DirectText(-1, 0, 'X', 0x4F);
  DirectText(0, -1, 'X', 0x4F);
  DirectText(80, 24, 'X', 0x4F);
  DirectText(0, 25, 'X', 0x4F);
  DirectText(30000, 30000, 'X', 0x4F);
  OutString(-5, -5, "abc", 0x4F);
  EXPECT_EQ(std::memcmp(before, con::TextBuffer, sizeof before), 0);
}

TEST_F(DirectVideo, OutStringClipsAtTheRightEdgeWithoutWrapping) {
  // Characters past column 79 all land on it, so c replaces b there.
  OutString(78, 3, "abc", 0x2F);
  EXPECT_EQ(con::MemoryConsole::charAt(78, 3), 'a');
  EXPECT_EQ(con::MemoryConsole::charAt(79, 3), 'c');
  EXPECT_EQ(con::MemoryConsole::charAt(0, 4), ' ');

  OutString(100, 30, "xy", 0x2F);
  EXPECT_EQ(con::MemoryConsole::charAt(79, 24), 'y');
  EXPECT_EQ(con::MemoryConsole::colourAt(79, 24), 0x2F);
}

TEST_F(DirectVideo, OutStringWritesControlCodesAsCharacters) {
  OutString(0, 0, "\x1b[2J\n", 0x0F);
  EXPECT_EQ(rowText(0, 0, 5), "\x1b[2J\n");
  // An empty string leaves even the colour byte untouched.
  OutString(10, 0, "", 0x4F);
  EXPECT_EQ(con::MemoryConsole::colourAt(10, 0), 0x07);
}

}  // namespace
