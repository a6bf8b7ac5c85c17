/*
 * Draws single titles on the memory console and compares the characters and colour bytes in its
 * cells with what the title was given. A title is set up by its constructor or setUp, and show
 * then writes its text; the getters are checked beside the drawing because they report the stored
 * values, which can differ from the cells used. The edge cases are a title without text and places
 * partly or wholly off the 80 by 25 screen.
 */
#include "toolkit/scrntitl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/console.h"
#include "tests/support/memory_console.h"

namespace {

using con::MemoryConsole;

class ScreenTitleTest : public MemoryConsoleTest {
 protected:
  // Every cell of row y from column x, count cells long, has this colour.
  static void expectColour(int x, int y, int count, std::uint8_t colour) {
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(MemoryConsole::colourAt(x + i, y), colour) << "column " << x + i;
    }
  }
};

TEST_F(ScreenTitleTest, ADefaultTitleHasNoTextAndIsWhiteOnBlackAtTheOrigin) {
  ScreenTitle title;
  EXPECT_EQ(title.returnTitle(), nullptr);
  EXPECT_EQ(title.returnColBits(2), 15);
  EXPECT_EQ(title.returnColBits(3), 0);
  EXPECT_EQ(title.returnColBits(1), 0);
  // Starting from 99 shows that both zeros were written by the call.
  unsigned char x = 99, y = 99;
  title.returnPosition(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(ScreenTitleTest, ShowWithoutTextDrawsNothing) {
  std::uint8_t before[con::kBufferBytes];
  std::memcpy(before, con::TextBuffer, sizeof before);
  ScreenTitle title;
  title.show();
  EXPECT_EQ(std::memcmp(before, con::TextBuffer, sizeof before), 0);
}

TEST_F(ScreenTitleTest, ShowFillsTheTitlesCellsInItsColour) {
  const char* text = "Enter Wad File Name";
  ScreenTitle title(text, 0, 5, 15, 1);
  // Both sides are char pointers, so this compares addresses and not characters. The text must
  // therefore outlive the title.
  EXPECT_EQ(title.returnTitle(), text) << "the title points at the caller's text";
  EXPECT_EQ(title.returnColBits(2), 15);
  EXPECT_EQ(title.returnColBits(3), 1);
  title.show();
  EXPECT_EQ(rowText(0, 5, 19), text);
  expectColour(0, 5, 19, 0x1F);
  EXPECT_EQ(MemoryConsole::charAt(19, 5), ' ') << "nothing past the text";
  EXPECT_NE(MemoryConsole::colourAt(19, 5), 0x1F);
}

// Background 7 gives 7 * 16 + 15 = 0x7F, the highest byte reached, so bit 7, which means blinking,
// stays clear.
TEST_F(ScreenTitleTest, TheColourByteNeverBlinks) {
  for (unsigned char background = 0; background < 8; ++background) {
    SCOPED_TRACE("background " + std::to_string(background));
    ScreenTitle title("x", 0, 0, 15, background);
    title.show();
    const std::uint8_t colour = MemoryConsole::colourAt(0, 0);
    EXPECT_EQ(colour, static_cast<std::uint8_t>(background << 4 | 15));
    EXPECT_EQ(colour & 0x80, 0);
    EXPECT_EQ(title.returnColBits(1), 0);
  }
}

// setUp does not draw or erase; the new values reach the screen with the next show.
TEST_F(ScreenTitleTest, SetUpAgainChangesTextColourAndPlace) {
  ScreenTitle title("old", 1, 1, 15, 0);
  title.setUp("new", 10, 3, 14, 4);
  title.show();
  EXPECT_EQ(rowText(10, 3, 3), "new");
  expectColour(10, 3, 3, 0x4E);
  EXPECT_EQ(rowText(1, 1, 3), "   ") << "the old place is not drawn";
  unsigned char x = 0, y = 0;
  title.returnPosition(x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 3);
}

TEST_F(ScreenTitleTest, ATitleIsClippedAtTheLastColumnAndRow) {
  struct Case {
    const char* name;
    int x, y;
    const char* text;
    int drawnFrom, drawnRow;
    const char* drawn;  // cells from drawnFrom to column 79
    unsigned char reportedX, reportedY;
  };
  const Case cases[] = {
      // The last column keeps the last character written over it.
      {"19 characters at column 70", 70, 2, "ABCDEFGHIJKLMNOPQRS", 70, 2, "ABCDEFGHIS", 70, 2},
      {"column 300", 300, 4, "xyz", 79, 4, "z", 44, 4},
      {"row 30", 0, 30, "row", 0, 24, "row", 0, 30},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    con::clrscr();
    ScreenTitle title(row.text, row.x, row.y, 15, 1);
    title.show();
    const int count = static_cast<int>(std::strlen(row.drawn));
    EXPECT_EQ(rowText(row.drawnFrom, row.drawnRow, count), row.drawn);
    expectColour(row.drawnFrom, row.drawnRow, count, 0x1F);
    unsigned char x = 0, y = 0;
    title.returnPosition(x, y);
    EXPECT_EQ(x, row.reportedX);
    EXPECT_EQ(y, row.reportedY);
  }
}

// From column -2 the letters a and b fall on -2 and -1 and are skipped, not moved to column 0 as
// the clipping at the right edge would suggest.
TEST_F(ScreenTitleTest, ANegativeColumnDropsTheCellsLeftOfTheScreen) {
  ScreenTitle title("abcdef", -2, 0, 15, 1);
  title.show();
  EXPECT_EQ(rowText(0, 0, 4), "cdef");
  expectColour(0, 0, 4, 0x1F);
}

// Selector 1 is the blink bit, 2 the foreground and 3 the background. The 0 for an unknown
// selector looks the same as black or no blinking, so a caller cannot detect the mistake from the
// result.
TEST_F(ScreenTitleTest, ReturnColBitsGivesZeroForAnUnknownSelector) {
  ScreenTitle title("x", 0, 0, 14, 2);
  EXPECT_EQ(title.returnColBits(0), 0);
  EXPECT_EQ(title.returnColBits(4), 0);
  EXPECT_EQ(title.returnColBits(2), 14);
  EXPECT_EQ(title.returnColBits(3), 2);
}

}  // namespace
