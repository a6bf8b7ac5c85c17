#include "console/unix/frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/cp437.h"

namespace {

// A small terminal that runs what the writer sends: cursor placement,
// erase, SGR colours, DECSCUSR, cursor visibility and UTF-8 glyphs. Any
// other control code or sequence, and any write that would wrap or scroll,
// is a fault the test reports.
class FakeTerminal {
 public:
  struct Cell {
    std::string glyph = " ";
    std::string sgr;  // the SGR parameters the glyph was drawn with
  };

  // With backColourErase an erase fills the cells with the current colours,
  // as terminals with terminfo's bce do; without, with the terminal's own.
  FakeTerminal(int columns, int rows, bool backColourErase = false)
      : columns_(columns), rows_(rows), backColourErase_(backColourErase), cells_(columns * rows) {}

  static constexpr char kCancel = 0x18;  // CAN

  void run(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1B) {
        i = sequence(bytes, i);
      } else if (byte == kCancel) {
        ++i;  // cancels a sequence; nothing on its own
      } else if (byte == '\r') {
        column_ = 0;
        ++i;
      } else if (byte == '\n') {
        if (row_ == rows_ - 1) ++scrolls;
        else ++row_;
        ++i;
      } else if (byte < 0x20 || byte == 0x7F) {
        faults.push_back("control byte " + std::to_string(byte));
        ++i;
      } else {
        std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        // A character cut short by a control byte is dropped, as terminals do.
        std::size_t whole = 1;
        while (whole < length && i + whole < bytes.size() &&
               (static_cast<unsigned char>(bytes[i + whole]) & 0xC0) == 0x80) {
          ++whole;
        }
        if (whole == length) put(std::string(bytes.substr(i, length)));
        i += whole;
      }
    }
  }

  const Cell& at(int column, int row) const { return cells_[row * columns_ + column]; }
  int column() const { return column_; }
  int row() const { return row_; }

  std::vector<std::string> faults;
  int scrolls = 0;
  int erases = 0;
  int cursorStyle = -1;  // the last DECSCUSR number
  int cursorSize = -1;   // the last Linux console cursor size (CSI ? n c)
  bool cursorVisible = true;

 private:
  void put(const std::string& glyph) {
    if (column_ >= columns_) {
      faults.push_back("a glyph past the last column wraps");
      return;
    }
    if (column_ == columns_ - 1 && row_ == rows_ - 1) faults.push_back("the bottom-right cell written");
    cells_[row_ * columns_ + column_] = Cell{glyph, sgr_};
    ++column_;
  }

  std::size_t sequence(std::string_view bytes, std::size_t start) {
    if (start + 1 < bytes.size() && bytes[start + 1] == kCancel) return start + 2;
    if (start + 1 >= bytes.size() || bytes[start + 1] != '[') {
      faults.push_back("an ESC that does not start a CSI");
      return start + 1;
    }
    std::size_t end = start + 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) {
      if (bytes[end] == kCancel) return end + 1;
      ++end;
    }
    if (end >= bytes.size()) {
      faults.push_back("an unfinished sequence");
      return end;
    }
    std::string parameters(bytes.substr(start + 2, end - start - 2));
    control(parameters, bytes[end]);
    return end + 1;
  }

  void control(const std::string& parameters, char final) {
    if (final == 'H') {
      int row = 1, column = 1;
      std::sscanf(parameters.c_str(), "%d;%d", &row, &column);
      if (row < 1 || row > rows_ || column < 1 || column > columns_) faults.push_back("cursor off the terminal");
      row_ = row - 1;
      column_ = column - 1;
    } else if (final == 'J' && parameters == "2") {
      for (Cell& cell : cells_) cell = backColourErase_ ? Cell{" ", sgr_} : Cell{};
      ++erases;
    } else if (final == 'm') {
      sgr_ = parameters;
    } else if (final == 'q' && !parameters.empty() && parameters.back() == ' ') {
      cursorStyle = std::atoi(parameters.c_str());
    } else if (final == 'c' && !parameters.empty() && parameters[0] == '?') {
      cursorSize = std::atoi(parameters.c_str() + 1);
    } else if (final == 'l' && parameters == "?25") {
      cursorVisible = false;
    } else if (final == 'h' && parameters == "?25") {
      cursorVisible = true;
    } else {
      faults.push_back("an unknown sequence ending in " + std::string(1, final));
    }
  }

  int columns_, rows_;
  bool backColourErase_;
  std::vector<Cell> cells_;
  int column_ = 0, row_ = 0;
  std::string sgr_;
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { blank(0x07); }

  void blank(std::uint8_t colour) {
    for (int i = 0; i < con::kColumns * con::kRows; ++i) {
      cells[i * 2] = ' ';
      cells[i * 2 + 1] = colour;
    }
  }

  void set(int x, int y, std::uint8_t character, std::uint8_t colour) {
    cells[(y * con::kColumns + x) * 2] = character;
    cells[(y * con::kColumns + x) * 2 + 1] = colour;
  }

  // A screen like the first form's: a heading, prompts, and fields of
  // blanks in their own colour.
  void drawForm() {
    auto text = [this](int x, int y, const char* s, std::uint8_t colour) {
      for (int i = 0; s[i] != '\0'; ++i) set(x + i, y, static_cast<std::uint8_t>(s[i]), colour);
    };
    text(27, 2, "Vorlan V1.0", 0x2F);
    text(28, 3, "Written By Merrowick", 0x2F);
    const char* prompts[] = {"Enter Wad File Name", "Enter Wad Additon 1", "Enter Wad Additon 2",
                             "Enter Wad Additon 3"};
    for (int row = 0; row < 4; ++row) {
      text(0, 5 + row, prompts[row], 0x1F);
      for (int x = 35; x < 75; ++x) set(x, 5 + row, ' ', 0x4F);
    }
    text(35, 5, "SAMPLE.WAD", 0x4F);
  }

  // Builds a frame and runs it on the fake terminal; its length in bytes.
  std::size_t show(con::FrameWriter& writer, FakeTerminal& terminal, int column = 1, int row = 1,
                   int shape = con::kNormalCursor) {
    std::string_view update = writer.frame(cells, column, row, shape);
    terminal.run(update);
    return update.size();
  }

  std::uint8_t cells[con::kBufferBytes];
};

TEST_F(FrameTest, TheFirstFrameClearsTheTerminalAndShowsEveryCell) {
  for (int byte = 0; byte < 256; ++byte) set(byte % 80, byte / 80, static_cast<std::uint8_t>(byte), 0x1F);
  con::FrameWriter writer({16, true});
  FakeTerminal terminal(100, 30);
  show(writer, terminal);
  EXPECT_EQ(terminal.erases, 1);
  EXPECT_EQ(terminal.faults, std::vector<std::string>{});
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(terminal.at(byte % 80, byte / 80).glyph, con::kCp437Glyphs[byte]) << "byte " << byte;
    EXPECT_EQ(terminal.at(byte % 80, byte / 80).sgr, "0;97;44") << "byte " << byte;
  }
  EXPECT_EQ(terminal.at(80, 0).glyph, " ") << "nothing right of the buffer";
}

// Whatever the buffer holds, the terminal only ever sees glyphs and the
// writer's own sequences: a text of escape sequences cannot act.
TEST_F(FrameTest, NoByteOfTheBufferReachesTheTerminalAsAControlCode) {
  const char* hostile = "\x1b[2J\x1b]0;title\x07\r\n\x9b" "31m\x08\x7f";
  for (int i = 0; i < con::kColumns * con::kRows; ++i) {
    set(i % 80, i / 80, static_cast<std::uint8_t>(hostile[i % std::strlen(hostile)]), 0x07);
  }
  con::FrameWriter writer({16, true});
  FakeTerminal terminal(80, 25);
  show(writer, terminal);
  EXPECT_EQ(terminal.faults, std::vector<std::string>{});
  EXPECT_EQ(terminal.erases, 1) << "the buffer's ESC [ 2 J erased the terminal";
  EXPECT_EQ(terminal.at(0, 0).glyph, "←");
  EXPECT_EQ(terminal.at(1, 0).glyph, "[");
}

TEST_F(FrameTest, OnlyChangedCellsAreSent) {
  con::FrameWriter writer({16, true});
  FakeTerminal terminal(80, 25);
  std::size_t full = show(writer, terminal, 10, 5);
  EXPECT_GT(full, 2000u);
  EXPECT_LT(show(writer, terminal, 10, 5), 10u) << "an unchanged screen sends next to nothing";
  set(9, 4, 'x', 0x1F);  // a character typed into a field
  std::size_t typed = show(writer, terminal, 11, 5);
  EXPECT_LT(typed, 40u);
  EXPECT_EQ(terminal.at(9, 4).glyph, "x");
  EXPECT_EQ(terminal.erases, 1);
  EXPECT_EQ(terminal.faults, std::vector<std::string>{});
}

struct BlankCase {
  const char* name;
  std::uint8_t screen;  // the colour of the blank screen
  bool form;            // a form on it, or the screen alone
};

// Where the terminal erases in the current colours, the first frame erases
// in the commonest blank's colours and sends only the cells that differ:
// what the terminal shows is the same, cell for cell, as the full frame
// shows on a terminal without, inside the buffer and beyond it.
TEST_F(FrameTest, WithBackColourEraseTheFirstFrameSendsOnlyCellsThatDifferFromTheBlank) {
  const BlankCase cases[] = {
      {"a form on grey on black", 0x07, true},
      {"a form on white on blue", 0x1F, true},
      {"blinking yellow on blue blanks alone", 0x9E, false},
      {"black on black alone", 0x00, false},
  };
  for (const BlankCase& c : cases) {
    SCOPED_TRACE(c.name);
    blank(c.screen);
    if (c.form) drawForm();
    con::FrameWriter full({16, true, false});
    FakeTerminal plain(80, 25);
    const std::size_t fullBytes = show(full, plain, 36, 7);
    con::FrameWriter erasing({16, true, true});
    FakeTerminal bce(80, 25, true);
    const std::size_t erasingBytes = show(erasing, bce, 36, 7);
    EXPECT_EQ(bce.faults, std::vector<std::string>{});
    EXPECT_EQ(bce.erases, 1);
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 80; ++x) {
        if (x == 79 && y == 24) continue;  // never written
        ASSERT_EQ(bce.at(x, y).glyph, plain.at(x, y).glyph) << x << ", " << y;
        ASSERT_EQ(bce.at(x, y).sgr, plain.at(x, y).sgr) << x << ", " << y;
      }
    }
    EXPECT_GT(fullBytes, 1900u);
    EXPECT_LT(erasingBytes, c.form ? 700u : 40u);
    EXPECT_LT(show(erasing, bce, 36, 7), 10u) << "the next frame knows every cell";
    // A terminal given back and taken again is erased the same way.
    erasing.forgetTerminal();
    FakeTerminal again(80, 25, true);
    EXPECT_EQ(show(erasing, again, 36, 7), erasingBytes);
    EXPECT_EQ(again.at(40, 12).sgr, plain.at(40, 12).sgr);
  }
}

TEST_F(FrameTest, BackColourEraseFillsALargerTerminalWithTheBlankToo) {
  blank(0x1F);
  con::FrameWriter writer({16, true, true});
  FakeTerminal terminal(100, 30, true);
  show(writer, terminal);
  EXPECT_EQ(terminal.at(90, 27).glyph, " ");
  EXPECT_EQ(terminal.at(90, 27).sgr, "0;97;44") << "the blank's colours beyond the buffer";
}

TEST_F(FrameTest, WithoutBlankCellsOrColoursTheEraseIsInTheTerminalsOwnColours) {
  struct {
    const char* name;
    int colours;
    std::uint8_t character;
  } cases[] = {{"no space anywhere", 16, 'A'}, {"a terminal without colours", 0, ' '}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < con::kColumns * con::kRows; ++i) set(i % 80, i / 80, c.character, 0x1F);
    con::FrameWriter writer({c.colours, true, true});
    FakeTerminal terminal(100, 30, true);
    const std::size_t bytes = show(writer, terminal);
    EXPECT_EQ(terminal.at(90, 27).sgr, "0") << "erased after the colours were reset";
    EXPECT_GT(bytes, 1990u) << "every cell sent";
  }
}

// Glyph 0xFF (a no-break space) is a cell like any other in every colour,
// colour 0xFF too: after a clear it reaches the terminal whether the erase
// leaves the cells in the blank's colours (bce) or in the terminal's own,
// and whether or not a blank row gives the erase a colour.
TEST_F(FrameTest, GlyphFfInEveryColourIsSentAfterAClear) {
  for (const bool backColourErase : {false, true}) {
    for (const bool blankRow : {false, true}) {
      for (int colour = 0; colour < 256; ++colour) {
        SCOPED_TRACE(std::string(backColourErase ? "bce, " : "no bce, ") +
                     (blankRow ? "a blank row, " : "no blank, ") + "colour " + std::to_string(colour));
        for (int i = 0; i < con::kColumns * con::kRows; ++i) {
          set(i % 80, i / 80, 0xFF, static_cast<std::uint8_t>(colour));
        }
        if (blankRow) {
          for (int x = 0; x < 80; ++x) set(x, 0, ' ', 0x07);
        }
        set(0, 1, 'A', static_cast<std::uint8_t>(colour));  // the colour's own SGR, to compare with
        con::FrameWriter writer({16, true, backColourErase});
        FakeTerminal terminal(80, 25, backColourErase);
        show(writer, terminal);
        ASSERT_EQ(terminal.faults, std::vector<std::string>{});
        const std::string& sgr = terminal.at(0, 1).sgr;
        for (int i = 81; i < con::kColumns * con::kRows - 1; ++i) {
          ASSERT_EQ(terminal.at(i % 80, i / 80).glyph, con::kCp437Glyphs[0xFF]) << "cell " << i;
          ASSERT_EQ(terminal.at(i % 80, i / 80).sgr, sgr) << "cell " << i;
        }
      }
    }
  }
}

struct ColourCase {
  const char* name;
  int colours;  // what the terminal has
  std::uint8_t colour;
  const char* sgr;
};

TEST_F(FrameTest, ColourBytesBecomeTheTerminalsColoursInPcOrder) {
  const ColourCase cases[] = {
      {"light grey on black", 16, 0x07, "0;37;40"},
      {"blue", 16, 0x01, "0;34;40"},
      {"red", 16, 0x04, "0;31;40"},
      {"brown as yellow", 16, 0x06, "0;33;40"},
      {"white on red", 16, 0x4F, "0;97;41"},
      {"bright blue on cyan", 16, 0x39, "0;94;46"},
      {"dark grey", 256, 0x08, "0;90;40"},
      {"yellow on blue, blinking", 16, 0x9E, "0;93;44;5"},
      {"bright shown bold with 8 colours", 8, 0x0E, "0;1;33;40"},
      {"dark on 8 colours", 8, 0x16, "0;33;44"},
      {"monochrome bright", 0, 0x0F, "0;1"},
      {"monochrome blinking", 0, 0x87, "0;5"},
      {"monochrome field in reverse video", 0, 0x4F, "0;1;7"},
      {"monochrome dark on a background", 0, 0x70, "0;7"},
      {"monochrome blinking notice", 0, 0x9E, "0;1;7;5"},
      {"monochrome black on black stays plain", 0, 0x00, "0"},
  };
  for (const ColourCase& c : cases) {
    set(3, 2, 'A', c.colour);
    con::FrameWriter writer({c.colours, false});
    FakeTerminal terminal(80, 25);
    show(writer, terminal);
    EXPECT_EQ(terminal.at(3, 2).sgr, c.sgr) << c.name;
  }
}

TEST_F(FrameTest, ASmallTerminalShowsWhatFitsAndNeverItsBottomRightCell) {
  for (int y = 0; y < con::kRows; ++y) {
    for (int x = 0; x < con::kColumns; ++x) set(x, y, static_cast<std::uint8_t>('A' + (x + y) % 26), 0x07);
  }
  const struct {
    int columns, rows;
  } sizes[] = {{80, 25}, {80, 24}, {40, 10}, {1, 1}, {120, 50}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    con::FrameWriter writer({16, true});
    writer.setSize(size.columns, size.rows);
    FakeTerminal terminal(size.columns, size.rows);
    show(writer, terminal, 80, 25);
    EXPECT_EQ(terminal.faults, std::vector<std::string>{});
    EXPECT_EQ(terminal.scrolls, 0);
    int lastColumn = std::min(size.columns, 80) - 1;
    int lastRow = std::min(size.rows, 25) - 1;
    if (lastColumn > 0) {
      EXPECT_EQ(terminal.at(lastColumn - 1, lastRow).glyph,
                std::string(1, static_cast<char>('A' + (lastColumn - 1 + lastRow) % 26)));
    }
    EXPECT_EQ(terminal.column(), std::min(size.columns, 80) - 1) << "the cursor kept inside";
    EXPECT_EQ(terminal.row(), std::min(size.rows, 25) - 1);
  }
}

TEST_F(FrameTest, AResizeRedrawsEverything) {
  con::FrameWriter writer({16, true});
  FakeTerminal small(40, 10);
  writer.setSize(40, 10);
  show(writer, small);
  writer.setSize(80, 25);
  FakeTerminal large(80, 25);
  set(70, 20, '#', 0x07);
  show(writer, large);
  EXPECT_EQ(large.erases, 1);
  EXPECT_EQ(large.at(70, 20).glyph, "#");
  EXPECT_EQ(large.at(0, 24).sgr, "0;37;40") << "cells once out of sight are sent";
}

TEST_F(FrameTest, TheCursorStandsWhereAskedInItsShape) {
  con::FrameWriter writer({16, true});
  FakeTerminal terminal(80, 25);
  show(writer, terminal, 12, 7, con::kNormalCursor);
  EXPECT_EQ(terminal.column(), 11);
  EXPECT_EQ(terminal.row(), 6);
  EXPECT_EQ(terminal.cursorStyle, 3) << "underline";
  show(writer, terminal, 12, 7, con::kSolidCursor);
  EXPECT_EQ(terminal.cursorStyle, 1) << "block";
  show(writer, terminal, 12, 7, con::kNoCursor);
  EXPECT_FALSE(terminal.cursorVisible);
  show(writer, terminal, 12, 7, con::kNormalCursor);
  EXPECT_TRUE(terminal.cursorVisible);
  EXPECT_EQ(terminal.cursorStyle, 3);
}

TEST_F(FrameTest, NoCursorShapeIsSentToATerminalWithout) {
  con::FrameWriter writer({16, false});
  FakeTerminal terminal(80, 25);
  show(writer, terminal, 1, 1, con::kSolidCursor);
  EXPECT_EQ(terminal.cursorStyle, -1);
  EXPECT_EQ(writer.restoreSequence().find(" q"), std::string_view::npos);
}

TEST_F(FrameTest, WithoutDecscusrTheOverwriteCursorIsTheVeryVisibleOne) {
  // The Linux console's cvvis and cnorm: a block, and its normal cursor.
  con::TerminalTraits traits{16, false};
  std::strcpy(traits.veryVisibleCursor, "\x1b[?25h\x1b[?8c");
  std::strcpy(traits.normalCursor, "\x1b[?25h\x1b[?0c");
  con::FrameWriter writer(traits);
  FakeTerminal terminal(80, 25);
  show(writer, terminal, 1, 1, con::kNormalCursor);
  EXPECT_EQ(terminal.cursorSize, 0);
  show(writer, terminal, 1, 1, con::kSolidCursor);
  EXPECT_EQ(terminal.cursorSize, 8) << "the block";
  std::size_t same = show(writer, terminal, 1, 1, con::kSolidCursor);
  EXPECT_EQ(same, 0u) << "nothing changed, nothing sent";
  terminal.run(writer.restoreSequence());
  EXPECT_EQ(terminal.cursorSize, 0) << "the normal cursor again";
  EXPECT_EQ(terminal.cursorStyle, -1) << "no DECSCUSR";
  EXPECT_EQ(terminal.faults, std::vector<std::string>{});
}

struct RestoreCase {
  const char* name;
  int lastRow;          // the last row that shows something, -1 for none
  std::uint8_t colour;  // what it shows: a letter in this colour
  int terminalRows;
  int promptRow;        // where the cursor must end up
  int scrolls;          // fresh lines made below a full screen
};

TEST_F(FrameTest, TheRestoreLeavesTheScreenWithTheCursorBelowIt) {
  const RestoreCase cases[] = {
      {"the forms end on row 21", 21, 0x07, 25, 22, 0},
      {"a blank screen", -1, 0x07, 25, 0, 0},
      {"a red row of blanks counts", 23, 0x40, 25, 24, 0},
      {"the last row in use", 24, 0x07, 25, 24, 1},
      {"a taller terminal", 24, 0x07, 40, 25, 0},
      {"a terminal of 24 rows", 23, 0x07, 24, 23, 1},
  };
  for (const RestoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    blank(0x07);
    if (c.lastRow >= 0) set(0, c.lastRow, c.colour == 0x40 ? ' ' : 'X', c.colour);
    con::FrameWriter writer({16, true});
    writer.setSize(80, c.terminalRows);
    FakeTerminal terminal(80, c.terminalRows);
    show(writer, terminal, 40, 10, con::kSolidCursor);
    terminal.run(writer.restoreSequence());
    EXPECT_EQ(terminal.row(), c.promptRow);
    EXPECT_EQ(terminal.column(), 0);
    EXPECT_EQ(terminal.scrolls, c.scrolls);
    EXPECT_EQ(terminal.cursorStyle, 0) << "the user's own cursor shape";
    EXPECT_TRUE(terminal.cursorVisible);
    EXPECT_EQ(terminal.faults, std::vector<std::string>{});
  }
}

TEST_F(FrameTest, TheRestoreResetsColoursAndChangesNothingOfTheNextFrame) {
  con::FrameWriter writer({16, true});
  FakeTerminal terminal(80, 25);
  set(0, 0, 'A', 0x4F);
  show(writer, terminal);
  std::string restore(writer.restoreSequence());
  EXPECT_EQ(restore.rfind("\x1b[0m", 0), 0u);
  set(1, 0, 'B', 0x4F);
  std::size_t next = show(writer, terminal);
  EXPECT_LT(next, 30u) << "one cell and the cursor, not a screen";
  EXPECT_EQ(terminal.erases, 1);
  EXPECT_EQ(terminal.at(1, 0).glyph, "B");
}

// An ending signal may cut a frame's write short anywhere, even inside a
// control sequence or a character; the restore for it still leaves the
// terminal as the user had it, the cursor below all that frame shows, even
// where the writer thought the cursor stood there already.
TEST_F(FrameTest, TheRestoreForAFrameCutShortLeavesTheTerminalAsAnyRestore) {
  set(0, 0, 'A', 0x4F);
  set(79, 20, static_cast<std::uint8_t>(0xDB), 0x1E);
  con::FrameWriter writer({16, true});
  const std::string frame(writer.frame(cells, 1, 22, con::kSolidCursor));
  const std::string restore(writer.restoreSequenceMidFrame());
  EXPECT_EQ(writer.frame(cells, 1, 22, con::kSolidCursor), "") << "the writer's knowledge changed";
  for (std::size_t cut = 0; cut <= frame.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " of " + std::to_string(frame.size()));
    FakeTerminal terminal(80, 25);
    terminal.run(frame.substr(0, cut) + restore);
    EXPECT_EQ(terminal.row(), 21);
    EXPECT_EQ(terminal.column(), 0);
    EXPECT_TRUE(terminal.cursorVisible);
    EXPECT_NE(terminal.cursorStyle, 1) << "the frame's block cursor stays";
    ASSERT_EQ(terminal.faults, std::vector<std::string>{}) << "a restore cut into a sequence";
  }
}

// Building the restore sequences leaves the frame's bytes as they are: the
// frame is written after the restore for it is kept.
TEST_F(FrameTest, TheRestoreSequencesLeaveTheFrameBytesAlone) {
  set(3, 3, 'Z', 0x1F);
  con::FrameWriter writer({16, true});
  const std::string_view frame = writer.frame(cells, 10, 10, con::kNormalCursor);
  const std::string copy(frame);
  writer.restoreSequenceMidFrame();
  writer.restoreSequence();
  EXPECT_EQ(frame, copy);
}

TEST_F(FrameTest, BeforeAnyFrameTheRestoreLeavesTheCursorAlone) {
  con::FrameWriter writer({16, true});
  EXPECT_EQ(writer.restoreSequence(), "\x1b[0m\x1b[?25h");
}

TEST_F(FrameTest, AResumedTerminalGetsEverythingAgain) {
  con::FrameWriter writer({16, true});
  FakeTerminal terminal(80, 25);
  set(5, 5, 'R', 0x07);
  show(writer, terminal, 1, 1, con::kSolidCursor);
  writer.forgetTerminal();
  FakeTerminal fresh(80, 25);
  show(writer, fresh, 1, 1, con::kSolidCursor);
  EXPECT_EQ(fresh.at(5, 5).glyph, "R");
  EXPECT_EQ(fresh.cursorStyle, 1) << "the shape is sent again";
}

// The longest cells everywhere still fit in one frame.
TEST_F(FrameTest, AWholeScreenOfTheLongestCellsFits) {
  for (int i = 0; i < con::kColumns * con::kRows; ++i) {
    set(i % 80, i / 80, 0xDB, static_cast<std::uint8_t>(i % 2 == 0 ? 0xFE : 0x8F));
  }
  con::FrameWriter writer({8, true});
  FakeTerminal terminal(80, 25);
  show(writer, terminal);
  EXPECT_EQ(terminal.faults, std::vector<std::string>{});
  EXPECT_EQ(terminal.at(78, 24).glyph, "█");
  EXPECT_EQ(terminal.at(78, 24).sgr, "0;1;33;47;5");
}

}  // namespace

namespace {

struct NoticeCase {
  int columns, rows;
  const char* row;  // the terminal's middle row afterwards
};

// The size notice is centred, shortened or cut to fit, and never wraps or
// scrolls however small the terminal is.
TEST(FrameSizeNotice, FitsEveryTerminalTooSmallForTheForms) {
  const NoticeCase cases[] = {
      {59, 5, "         Terminal Is 59 x 5: Vorlan Needs 80 x 24"},
      {80, 23, "                   Terminal Is 80 x 23: Vorlan Needs 80 x 24"},
      {30, 10, "      30x10: Needs 80x24"},
      {10, 3, "10x3: Need"},
      {5, 1, "5x1:"},
  };
  for (const NoticeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    con::FrameWriter writer({16, false});
    writer.setSize(c.columns, c.rows);
    EXPECT_FALSE(writer.largeEnough());
    FakeTerminal terminal(c.columns, c.rows);
    terminal.run(writer.sizeNotice());
    std::string row;
    for (int x = 0; x < c.columns; ++x) row += terminal.at(x, c.rows / 2).glyph;
    EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), c.row);
    EXPECT_TRUE(terminal.faults.empty()) << terminal.faults.front();
    EXPECT_EQ(terminal.scrolls, 0);
  }
  con::FrameWriter writer({16, false});
  writer.setSize(80, 24);
  EXPECT_TRUE(writer.largeEnough()) << "the 25th row is not needed";
}

}  // namespace
