/*
 * Checks the text console layer against an in-memory backend: output, colours, cursor, rectangle
 * copies, scrolling, keys and what is left on the screen at exit. A test drives the con::
 * functions, which keep the cursor, the current attribute and an 80 x 25 buffer of character and
 * colour pairs, then reads the cells back through MemoryConsole. Keys go the other way, scripted
 * on the backend and taken with getch. The con:: calls count columns and rows from 1, while
 * charAt, colourAt and rowText count from 0. Console state is global, so a test that needs a fresh
 * screen midway installs the backend again.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <cstring>

#include "console/memory/memory.h"
#include "tests/support/memory_console.h"

namespace {

using con::MemoryConsole;

class Console : public MemoryConsoleTest {};

TEST_F(Console, StartsBlankInLightGreyWithTheCursorHome) {
  for (int y = 0; y < con::kRows; ++y) {
    for (int x = 0; x < con::kColumns; ++x) {
      ASSERT_EQ(MemoryConsole::charAt(x, y), ' ');
      ASSERT_EQ(MemoryConsole::colourAt(x, y), 0x07);
    }
  }
  EXPECT_EQ(con::wherex(), 1);
  EXPECT_EQ(con::wherey(), 1);
  EXPECT_EQ(con::currentAttribute(), 0x07);
  EXPECT_EQ(con::cursorShape(), con::kNormalCursor);
}

TEST_F(Console, ClrscrBlanksInTheCurrentAttributeAndHomesTheCursor) {
  con::gotoxy(30, 12);
  con::cprintf("text");
  // Only the background changes here, so the light grey foreground stays: background 1 in the high
  // half and foreground 7 in the low half give the 0x17 expected in every cell.
  con::textbackground(1);
  con::clrscr();
  EXPECT_EQ(con::wherex(), 1);
  EXPECT_EQ(con::wherey(), 1);
  for (int y = 0; y < con::kRows; ++y) {
    for (int x = 0; x < con::kColumns; ++x) {
      ASSERT_EQ(MemoryConsole::charAt(x, y), ' ');
      ASSERT_EQ(MemoryConsole::colourAt(x, y), 0x17);
    }
  }
}

TEST_F(Console, GotoxyCountsFromOneAndIgnoresPlacesOffTheScreen) {
  con::gotoxy(1, 21);
  con::cprintf("A");
  EXPECT_EQ(MemoryConsole::charAt(0, 20), 'A');
  // The first four places each have one coordinate just outside 1-80 or 1-25, so each bound is
  // tested alone; the last has both outside.
  const struct {
    int column, row;
  } offScreen[] = {{0, 5}, {5, 0}, {81, 5}, {5, 26}, {-1, -1}};
  for (const auto& place : offScreen) {
    // Starting from a known place shows that a bad call is ignored as a whole: clamping, or taking
    // only the valid coordinate, would move the cursor away from 10,10.
    con::gotoxy(10, 10);
    con::gotoxy(place.column, place.row);
    EXPECT_EQ(con::wherex(), 10) << place.column << "," << place.row;
    EXPECT_EQ(con::wherey(), 10) << place.column << "," << place.row;
  }
  con::gotoxy(80, 25);
  EXPECT_EQ(con::wherex(), 80);
  EXPECT_EQ(con::wherey(), 25);
}

TEST_F(Console, TextcolorAndTextbackgroundComposeTheAttribute) {
  con::textcolor(15);
  con::textbackground(4);
  EXPECT_EQ(con::currentAttribute(), 0x4F) << "the launcher's white on red";
  // 14 + 128 is 0x8E: the low four bits give yellow and the top bit gives blink. The background 4
  // set before stays, so 0x80 + 0x40 + 0x0E makes 0xCE.
  con::textcolor(14 + 128);
  EXPECT_EQ(con::currentAttribute(), 0xCE) << "a colour above 127 blinks";
  // Only the low three bits of the background count: 9 becomes 1, and blink and foreground are
  // kept, so 0x80 + 0x10 + 0x0E makes 0x9E. A 9 let through whole would spill into the blink bit.
  con::textbackground(9);
  EXPECT_EQ(con::currentAttribute(), 0x9E) << "the background keeps to 0-7";
  con::normvideo();
  EXPECT_EQ(con::currentAttribute(), 0x07);
}

TEST_F(Console, ClreolBlanksToTheRowsEndAndLeavesTheCursor) {
  con::gotoxy(1, 21);
  con::cprintf("%s", std::string(80, 'x').c_str());
  // Column 11 is cell 10 when read back, and the cursor's own cell is blanked too: cells 0-9 keep
  // their x and their old colour, cells 10-79 become blanks in 0x4F.
  con::gotoxy(11, 21);
  con::textcolor(15);
  con::textbackground(4);
  con::clreol();
  EXPECT_EQ(con::wherex(), 11);
  EXPECT_EQ(con::wherey(), 21);
  EXPECT_EQ(rowText(0, 20, 10), "xxxxxxxxxx");
  EXPECT_EQ(MemoryConsole::colourAt(9, 20), 0x07);
  EXPECT_EQ(rowText(10, 20, 70), std::string(70, ' '));
  EXPECT_EQ(MemoryConsole::colourAt(10, 20), 0x4F);
  EXPECT_EQ(MemoryConsole::colourAt(79, 20), 0x4F);
  EXPECT_EQ(MemoryConsole::charAt(0, 21), ' ') << "the next row is left alone";
}

TEST_F(Console, CprintfWritesAtTheCursorInTheAttributeAndAdvances) {
  con::gotoxy(5, 3);
  con::textcolor(15);
  con::textbackground(4);
  // The result is the number of characters written. The 13 characters fill columns 5-17, which are
  // cells 4-16, and leave the cursor at column 18; cell 17 keeps its old colour.
  EXPECT_EQ(con::cprintf("File %s: %d", "E1M1", 42), 13);
  EXPECT_EQ(rowText(4, 2, 13), "File E1M1: 42");
  EXPECT_EQ(MemoryConsole::colourAt(4, 2), 0x4F);
  EXPECT_EQ(MemoryConsole::colourAt(16, 2), 0x4F);
  EXPECT_EQ(MemoryConsole::colourAt(17, 2), 0x07);
  EXPECT_EQ(con::wherex(), 18);
  EXPECT_EQ(con::wherey(), 3);
}

TEST_F(Console, CprintfGoesOnToTheNextRowAfterTheLastColumn) {
  con::gotoxy(78, 4);
  con::cprintf("abcd");
  EXPECT_EQ(rowText(77, 3, 3), "abc");
  EXPECT_EQ(MemoryConsole::charAt(0, 4), 'd');
  EXPECT_EQ(con::wherex(), 2);
  EXPECT_EQ(con::wherey(), 5);
}

TEST_F(Console, OutputPastTheLastRowScrollsTheScreenUp) {
  con::gotoxy(1, 1);
  con::cprintf("top");
  con::gotoxy(1, 25);
  // The newline on row 25 has no row to go to, so everything moves up one row: "bottom" ends on
  // row 24, row 25 is blank and the cursor stays on row 25.
  con::cprintf("bottom\n");
  EXPECT_EQ(rowText(0, 23, 6), "bottom");
  EXPECT_EQ(rowText(0, 24, 6), "      ");
  EXPECT_EQ(rowText(0, 0, 3), "   ") << "the top row went out of sight";
  EXPECT_EQ(con::wherey(), 25);
}

// The settings file's messages keep the colours of the cells they cover.
TEST_F(Console, PrintKeepingColoursWritesAtTheCursorKeepingTheColours) {
  con::gotoxy(1, 24);
  con::textbackground(4);
  con::clreol();
  // Row 24 now holds 0x47 while the current attribute is back to 0x07, so finding 0x47 under the
  // message proves that the colour came from the cell.
  con::normvideo();
  EXPECT_EQ(con::printKeepingColours("Can't open %s", "Pelvorn.CFG"), 22);
  EXPECT_EQ(rowText(0, 23, 22), "Can't open Pelvorn.CFG");
  EXPECT_EQ(MemoryConsole::colourAt(0, 23), 0x47);
  EXPECT_EQ(con::wherex(), 23);
}

TEST_F(Console, TheCursorShapeIsKeptUntilChanged) {
  con::_setcursortype(con::kSolidCursor);
  con::gotoxy(3, 3);
  con::cprintf("x");
  EXPECT_EQ(con::cursorShape(), con::kSolidCursor);
  con::_setcursortype(con::kNormalCursor);
  EXPECT_EQ(con::cursorShape(), con::kNormalCursor);
}

TEST_F(Console, GettextAndPuttextCopyARectangleRowByRow) {
  con::gotoxy(3, 2);
  con::textcolor(14);
  con::cprintf("ab");
  con::gotoxy(3, 3);
  con::cprintf("cd");
  std::uint8_t saved[2 * 2 * 2];
  // Both corners are inclusive, so columns 3-4 of rows 2-3 are four cells of two bytes each, the
  // character before its colour.
  EXPECT_EQ(con::gettext(3, 2, 4, 3, saved), 1);
  const std::uint8_t expected[] = {'a', 0x0E, 'b', 0x0E, 'c', 0x0E, 'd', 0x0E};
  EXPECT_EQ(std::memcmp(saved, expected, sizeof saved), 0);
  con::clrscr();
  EXPECT_EQ(con::puttext(79, 24, 80, 25, saved), 1);
  EXPECT_EQ(rowText(78, 23, 2), "ab");
  EXPECT_EQ(rowText(78, 24, 2), "cd");
  EXPECT_EQ(MemoryConsole::colourAt(79, 24), 0x0E);
}

TEST_F(Console, TheWholeScreenRoundTrips) {
  // The values wrap at 256, and a row of 160 bytes shifts the pattern by 96 (1120 modulo 256), so
  // neighbouring rows differ and a copy that is off by a row would show.
  for (int i = 0; i < con::kBufferBytes; ++i) con::TextBuffer[i] = static_cast<std::uint8_t>(i * 7);
  static std::uint8_t saved[con::kBufferBytes];
  EXPECT_EQ(con::gettext(1, 1, 80, 25, saved), 1);
  EXPECT_EQ(std::memcmp(saved, con::TextBuffer, sizeof saved), 0);
  con::clrscr();
  EXPECT_EQ(con::puttext(1, 1, 80, 25, saved), 1);
  EXPECT_EQ(std::memcmp(saved, con::TextBuffer, sizeof saved), 0);
}

struct RectangleCase {
  const char* name;
  int left, top, right, bottom;
};

TEST_F(Console, ARectangleNotInsideTheScreenCopiesNothing) {
  const RectangleCase cases[] = {
      {"left of the screen", 0, 1, 5, 5},   {"above the screen", 1, 0, 5, 5},
      {"right of the screen", 75, 1, 81, 5}, {"below the screen", 1, 20, 5, 26},
      {"right before left", 10, 1, 9, 5},   {"bottom above top", 1, 10, 5, 9},
      {"all negative", -3, -3, -1, -1},
  };
  for (const RectangleCase& c : cases) {
    // Sixteen bytes are enough only because a refused rectangle must not touch the buffer: the
    // first case, if copied with its left edge moved to 1, would need 50.
    std::uint8_t guard[16];
    std::memset(guard, 0xAA, sizeof guard);
    EXPECT_EQ(con::gettext(c.left, c.top, c.right, c.bottom, guard), 0) << c.name;
    for (std::uint8_t byte : guard) ASSERT_EQ(byte, 0xAA) << c.name;
    std::uint8_t before[con::kBufferBytes];
    std::memcpy(before, con::TextBuffer, sizeof before);
    EXPECT_EQ(con::puttext(c.left, c.top, c.right, c.bottom, guard), 0) << c.name;
    EXPECT_EQ(std::memcmp(before, con::TextBuffer, sizeof before), 0) << c.name;
  }
}

TEST_F(Console, KbhitTellsOfAWaitingKeyWithoutTakingIt) {
  EXPECT_EQ(con::kbhit(), 0);
  // A negative number in the script stands for an extended key: -72 reaches the program as two
  // codes, 0 and then 72.
  console.pushKeys({'a', -72});
  EXPECT_NE(con::kbhit(), 0);
  EXPECT_NE(con::kbhit(), 0);
  EXPECT_EQ(con::getch(), 'a');
  EXPECT_NE(con::kbhit(), 0);
  EXPECT_EQ(con::getch(), 0) << "an extended key gives 0 first";
  EXPECT_NE(con::kbhit(), 0) << "and its scan code still waits";
  EXPECT_EQ(con::getch(), 72);
  EXPECT_EQ(con::kbhit(), 0);
}

// An Esc is seen among the keys typed while the code was busy, whether
// kbhit already took it from the backend or not; no key is taken, and
// getch then gives them all in their order. An extended key whose scan
// code is 27 is no Esc.
TEST_F(Console, EscapeWaitingSeesAnEscAmongTheTypedKeysAndTakesNone) {
  EXPECT_FALSE(con::escapeWaiting());
  console.typeWhileBusy({-27, 'a', 27});
  // One look need not reach every typed key: with three keys waiting, the first two looks still
  // answer no and the third finds the Esc.
  EXPECT_FALSE(con::escapeWaiting());
  EXPECT_FALSE(con::escapeWaiting());
  EXPECT_TRUE(con::escapeWaiting());
  // The first 27 is the scan code of the extended key and follows its 0; only the last one is the
  // Esc seen above.
  const int expected[] = {0, 27, 'a', 27};
  for (int code : expected) EXPECT_EQ(con::getch(), code);
  EXPECT_FALSE(con::escapeWaiting());
  console.typeWhileBusy({27});
  EXPECT_TRUE(con::escapeWaiting());
  EXPECT_NE(con::kbhit(), 0);
  EXPECT_TRUE(con::escapeWaiting()) << "the Esc kbhit took still waits";
  EXPECT_EQ(con::getch(), 27);
  EXPECT_FALSE(con::escapeWaiting());
}

TEST_F(Console, GetchGivesEveryKeyInTurn) {
  console.pushKeys({8, 9, 13, 27, -15, -71, -83});
  const int expected[] = {8, 9, 13, 27, 0, 15, 0, 71, 0, 83};
  for (int code : expected) EXPECT_EQ(con::getch(), code);
  EXPECT_EQ(console.keysLeft(), 0u);
}

TEST_F(Console, FlushShowsTheBuffer) {
  int before = console.presentCount();
  con::flush();
  EXPECT_EQ(console.presentCount(), before + 1);
}

// What was written is shown before the program waits for a key, and not
// while keys are waiting.
TEST(ConsoleWait, TheBufferIsShownBeforeEveryWait) {
  MemoryConsole console;
  console.setDryHandler([] {});
  con::installBackend(&console);
  console.pushKey('x');
  EXPECT_EQ(con::getch(), 'x');
  EXPECT_EQ(console.presentCount(), 0) << "no wait, nothing shown";
  EXPECT_EQ(con::getch(), 27) << "the dry script ends the wait with Esc";
  EXPECT_EQ(console.presentCount(), 1);
  EXPECT_TRUE(console.ranDry());
  // The backend is a local object, so it is taken out before it is destroyed; the console must not
  // be left pointing at it for the next test.
  con::installBackend(nullptr);
}

TEST(ConsoleWithoutBackend, OutputStaysInTheBufferAndNoKeyWaits) {
  // With no backend, getch must return 0 at once, since nothing could ever end a wait, and flush
  // must simply return.
  con::installBackend(nullptr);
  con::gotoxy(2, 2);
  con::cprintf("kept");
  EXPECT_EQ(MemoryConsole::charAt(1, 1), 'k');
  EXPECT_EQ(con::kbhit(), 0);
  EXPECT_EQ(con::getch(), 0);
  con::flush();
}

// On DOS the console starts in the colour under the cursor (blink
// cleared): the screen blanks in it, normvideo returns to it, and blanks on
// its background count as nothing shown when the program leaves.
TEST_F(Console, StartsInTheBackendsColourAndReturnsToIt) {
  // 0x97 is blink (0x80), background 1 and foreground 7; without blink it is 0x17. The colour is
  // set before the backend is installed again because the console takes it over at that point.
  console.setStartAttribute(0x97);
  con::installBackend(&console);
  EXPECT_EQ(con::currentAttribute(), 0x17);
  con::textcolor(15);
  con::textbackground(4);
  con::normvideo();
  EXPECT_EQ(con::currentAttribute(), 0x17);
  con::clrscr();
  EXPECT_EQ(MemoryConsole::colourAt(79, 24), 0x17);
  EXPECT_EQ(con::lastUsedRow(), 0) << "a screen blank in the start colour shows nothing";
  con::gotoxy(1, 25);
  con::cprintf("X");
  // Something on row 25 leaves no free row for the cursor, so leaving scrolls the screen by one
  // and the X moves to row 24.
  con::leaveScreen();
  EXPECT_EQ(MemoryConsole::charAt(0, 23), 'X');
  EXPECT_EQ(MemoryConsole::colourAt(0, 24), 0x17) << "the row scrolled in takes the start colour";
}

// Where a program leaves the cursor at its end: the normal shape at the
// start of the first row below everything shown.
TEST_F(Console, LeavingPutsTheNormalCursorBelowWhatIsShown) {
  struct Row {
    const char* name;
    int column;      // where something is written, 1-based
    int row;
    std::uint8_t character;
    std::uint8_t colour;
    int lastUsed;    // lastUsedRow() then
    int cursorRow;   // where leaveScreen puts the cursor
  };
  // Row 0 means that nothing is written. A cell counts as shown when it has a visible glyph or a
  // background other than the start colour's, so the space in 0x10 counts, while glyph 0xFF on
  // black does not, whatever its foreground. LastRowScrollsUp must stay last, because the checks
  // after the loop read the screen it leaves.
  const Row rows[] = {
      {"BlankScreen", 0, 0, ' ', 0x07, 0, 1},
      {"TextOnRow21", 10, 21, 'C', 0x4F, 21, 22},
      {"BlankOnAColouredBackground", 80, 24, ' ', 0x10, 24, 25},
      {"BlankGlyphsOnBlack", 5, 23, 0xFF, 0x0F, 0, 1},
      {"LastRowScrollsUp", 1, 25, 'X', 0x07, 25, 25},
  };
  for (const Row& row : rows) {
    // Installing the backend again blanks the screen, so that what an earlier row wrote does not
    // count in lastUsedRow for this one.
    con::installBackend(&console);
    con::_setcursortype(con::kSolidCursor);
    if (row.row > 0) {
      // A row is 160 bytes, two for each of 80 cells. Row 21, column 10 is 20 * 160 + 9 * 2 = 3218
      // for the character and 3219 for its colour.
      con::TextBuffer[(row.row - 1) * 160 + (row.column - 1) * 2] = row.character;
      con::TextBuffer[(row.row - 1) * 160 + (row.column - 1) * 2 + 1] = row.colour;
    }
    EXPECT_EQ(con::lastUsedRow(), row.lastUsed) << row.name;
    con::leaveScreen();
    EXPECT_EQ(con::wherex(), 1) << row.name;
    EXPECT_EQ(con::wherey(), row.cursorRow) << row.name;
    EXPECT_EQ(con::cursorShape(), con::kNormalCursor) << row.name;
  }
  // The scrolled screen moved the last row up one and blanked the last.
  EXPECT_EQ(con::MemoryConsole::charAt(0, 23), 'X');
  EXPECT_EQ(con::MemoryConsole::charAt(0, 24), ' ');
  EXPECT_EQ(con::MemoryConsole::colourAt(0, 24), 0x07);
}

}  // namespace
