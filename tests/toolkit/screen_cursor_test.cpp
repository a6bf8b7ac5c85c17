// The cursor carried from the field left into the field entered.
#include "toolkit/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/toolkit/screen_fixture.h"

namespace {

using con::MemoryConsole;
using namespace screen_test;

// Checking the cursor carry on two real fields: the one left has its cursor
// in a chosen cell, the one entered has a width, a text and a cursor cell.
class CursorCarryTest : public ScreenTest {
 protected:
  // A string field on row y showing text, its cursor moved to cell.
  static Field* makeField(char* text, std::int16_t y, std::int16_t width, int cell) {
    // The new field has no validator and belongs to the caller, which must delete it.
    auto* field = new Field(text, 0, y, width, 30, 15, 1, FT_STRING, nullptr);
    field->show();
    // A field starts with its cursor in cell 1, so cell 10 takes nine steps and cell 1 none. A
    // step that cannot move returns 0, so asking for a cell past the end of the text fails here.
    for (int i = 1; i < cell; ++i) EXPECT_NE(field->manipulateField(0, MF_RIGHT), 0);
    EXPECT_EQ(field->cursorCol, cell);
    return field;
  }
};

// The expected cell is the smallest of three numbers: the left cell 10, the entered field's width,
// and its text length plus one. For "ab" in width 5 that is min(10, 5, 3) = 3, the cell just after
// the text. The carry also works leftwards, from 12 back to 10.
TEST_F(CursorCarryTest, TheCursorKeepsItsCellAsFarAsTheEnteredFieldAllows) {
  struct Case {
    const char* name;
    std::int16_t width;
    const char* text;
    int startCell;
    int expectedCell;
  };
  // The left field's cursor stands in cell 10.
  const Case cases[] = {
      {"narrow field with a long text", 5, "abcdefgh", 1, 5},
      {"text of two characters", 5, "ab", 1, 3},
      {"cursor right of the cell", 20, "abcdefghijklmnop", 12, 10},
      {"cursor already on the last cell", 5, "abcdefgh", 5, 5},
      {"cursor already on the cell", 20, "abcdefghijklmnop", 10, 10},
      {"wide field, long text", 20, "abcdefghijklmnop", 1, 10},
  };
  char leftText[32] = "abcdefghijklmnop";
  Screen form;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    char enteredText[32];
    std::strcpy(enteredText, row.text);
    Field* left = makeField(leftText, 1, 20, 10);
    Field* entered = makeField(enteredText, 3, row.width, row.startCell);
    // This is the number of characters scrolled off to the left. A carry that ran past the last
    // cell of the narrow field would raise it.
    const int firstShown = entered->editPos - entered->cursorCol;
    const std::string window = rowText(0, 3, row.width);

    form.checkCursor(CC_COLUMN, left, entered);
    EXPECT_EQ(entered->cursorCol, row.expectedCell);
    EXPECT_EQ(entered->editPos - entered->cursorCol, firstShown) << "the text never scrolls";
    EXPECT_EQ(rowText(0, 3, row.width), window);
    EXPECT_EQ(left->cursorCol, 10);
    // Neither field was put into the form's list, so the test still owns both.
    delete left;
    delete entered;
  }
}

// The flags are separate bits. CC_COLUMN changes the entered field's cursor, while CC_INSERT puts
// the left field back to insert mode, -1, and leaves the entered field's mode alone.
TEST_F(CursorCarryTest, EachFlagDoesItsOwnPart) {
  struct Case {
    const char* name;
    std::uint8_t flags;
    int enteredCell;
    std::int16_t leftInsertMode;
  };
  const Case cases[] = {
      {"no flag", 0, 1, 0},
      {"CC_COLUMN alone", CC_COLUMN, 4, 0},
      {"CC_INSERT alone", CC_INSERT, 1, -1},
      {"both", CC_COLUMN | CC_INSERT, 4, -1},
  };
  Screen form;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    char leftText[32] = "abcdefgh";
    char enteredText[32] = "abcdefgh";
    Field* left = makeField(leftText, 1, 10, 4);
    Field* entered = makeField(enteredText, 3, 10, 1);
    // Both fields start in overwrite mode, so a -1 afterwards can come only from checkCursor.
    left->insertMode = 0;
    entered->insertMode = 0;
    form.checkCursor(row.flags, left, entered);
    EXPECT_EQ(entered->cursorCol, row.enteredCell);
    EXPECT_EQ(left->insertMode, row.leftInsertMode);
    EXPECT_EQ(entered->insertMode, 0);
    delete left;
    delete entered;
  }
}

// This is what Tab does in a form of one field, where the next field is the same one. The column
// is already right, but insert mode is still restored.
TEST_F(CursorCarryTest, LeavingAndEnteringTheSameFieldMovesNothing) {
  char text[32] = "abcdefgh";
  Field* field = makeField(text, 1, 10, 6);
  field->insertMode = 0;
  Screen form;
  form.checkCursor(CC_COLUMN | CC_INSERT, field, field);
  EXPECT_EQ(field->cursorCol, 6);
  EXPECT_EQ(field->insertMode, -1);
  delete field;
}

}  // namespace
