/*
 * Drives a text-mode form, with its list of fields and its list of titles, on an in-memory
 * console. The tests build a form, queue keys, call activate, which runs until Esc or a successful
 * Enter, and then look at the list position, the screen cells and the bound variables. The fixture
 * refills the texts and clears the validator counters first, since those counters are globals.
 * Further fixtures check the cursor carried between two fields and the saved rectangle behind a
 * form, while scripted fields log the calls the form makes. The last test repeats one whole form
 * run with a failure planned at a different allocation each time.
 */
#include "toolkit/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/alloc_failure.h"
#include "tests/support/memory_console.h"
#include "toolkit/scrntitl.h"

namespace {

using con::MemoryConsole;

// The nodes of a list from the first to the last, found by following the
// links, so the list's current node does not move.
std::vector<DYNSTRUCT*> nodesOf(TWOWAYLL* list) {
  std::vector<DYNSTRUCT*> nodes;
  DYNSTRUCT* node = list->getcurrentpos();
  // An empty list has no current node, so this must come before the walk back, which follows prev
  // from that node.
  if (node == nullptr) return nodes;
  while (node->prev != nullptr) node = node->prev;
  for (; node != nullptr; node = node->next) nodes.push_back(node);
  return nodes;
}

// The place of the current node in the list, from 0; -1 for an empty list.
int currentIndex(TWOWAYLL* list) {
  // Compares node addresses, so a test can tell which place is current even if two nodes held
  // equal objects. An empty list skips the loop and gives -1.
  const std::vector<DYNSTRUCT*> nodes = nodesOf(list);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i] == list->getcurrentpos()) return static_cast<int>(i);
  }
  return -1;
}

// An index past the last field makes at() throw, which fails the test rather than reading beyond
// the vector. The cast is unchecked, so the list must hold nothing but fields.
Field* fieldAt(Screen& form, int index) {
  return static_cast<Field*>(nodesOf(form.returnFContain()).at(static_cast<std::size_t>(index))->obj);
}

// The bound variables of the form's fields, in tab order.
std::vector<void*> variablesOf(Screen& form) {
  std::vector<void*> variables;
  for (DYNSTRUCT* node : nodesOf(form.returnFContain())) {
    // The address identifies the field: comparing addresses shows the tab order even where the
    // bound texts are equal.
    variables.push_back(static_cast<Field*>(node->obj)->variable);
  }
  return variables;
}

// Validators that note how often they ran; reset by the fixture.
int acceptedCalls = 0;
int refusedCalls = 0;
// Counts across both passes, so it must start at 0 for the second call to be the one in the write
// pass.
int secondTimeCalls = 0;

// Returns 0, which the form takes as acceptance. The count grows in the check pass and again in
// the write pass.
std::int16_t acceptCounting(char*) {
  ++acceptedCalls;
  return 0;
}

// A nonzero answer is a refusal; the form does not pass the 9 on through activate.
std::int16_t refuseAlways(char*) {
  ++refusedCalls;
  return 9;
}

// Accepts in the check pass and refuses in the write pass.
std::int16_t refuseSecondTime(char*) { return ++secondTimeCalls == 2 ? 4 : 0; }

// Keeps the bound texts as members, so they outlive the forms that the tests make as locals.
class ScreenTest : public MemoryConsoleTest {
 protected:
  void SetUp() override {
    MemoryConsoleTest::SetUp();
    // Googletest makes a new fixture object for each test, but these globals would keep their
    // counts from the test before.
    acceptedCalls = refusedCalls = secondTimeCalls = 0;
    for (char* text : texts) std::strcpy(text, "abcdefgh");
  }

  void TearDown() override {
    // A test may leave a planned failure that never fell, as the last whole-form run does, so the
    // allocation hook is reset before the base class tears down.
    AllocFailure::reset();
    MemoryConsoleTest::TearDown();
  }

  // Four string fields, ten cells wide at column 10 of rows 2 to 5, bound
  // to texts; the third gets the given validator, the others count calls.
  void addFourTextFields(Screen& form, FieldValidator third = acceptCounting) {
    // A failed ASSERT here leaves this helper alone, not the calling test, and that form of the
    // macro needs a function returning void.
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(form.addField(texts[i], 10, static_cast<std::int16_t>(2 + i), 10, 15, 15, 1,
                              FT_STRING, i == 2 ? third : acceptCounting),
                0);
    }
  }

  void pushKeys(std::initializer_list<std::int16_t> keys) { console.pushKeys(keys); }

  char texts[4][16] = {};
};

// restoreBG answers 0 when it holds no rectangle and -1 when it does, so 0 here means that a new
// form has nothing saved.
TEST_F(ScreenTest, ANewFormHasEmptyListsAndNothingSaved) {
  Screen form;
  EXPECT_EQ(form.returnFContain()->getnum(), 0);
  EXPECT_EQ(form.returnTContain()->getnum(), 0);
  EXPECT_NE(form.returnFContain(), form.returnTContain());
  EXPECT_EQ(form.restoreBG(), 0);
}

// The codes tell the stages apart: 1 for a null variable or no field object, 2 for a field that
// could not be set up, 3 for no list node. Whichever stage fails, the list and its current node
// must be as they were.
TEST_F(ScreenTest, AddFieldReportsEveryRefusalAndLeavesTheFormUnchanged) {
  struct Case {
    const char* name;
    long failingAllocation;  // 0 for none
    bool nullVariable;
    std::int16_t width;
    std::int16_t expected;
  };
  // Adding a field allocates the field, its edit buffer and its node in that order, so a failure
  // at allocation 1, 2 or 3 gives the code of the same number. Width 0 shares code 2 with the
  // missing edit buffer.
  const Case cases[] = {
      {"added", 0, false, 10, 0},
      {"null variable", 0, true, 10, 1},
      {"width 0, refused by set-up", 0, false, 0, 2},
      {"no memory for the field", 1, false, 10, 1},
      {"no memory for the edit buffer", 2, false, 10, 2},
      {"no memory for the list node", 3, false, 10, 3},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Screen form;
    ASSERT_EQ(form.addField(texts[0], 0, 0, 10, 15, 15, 1, FT_STRING, nullptr), 0);
    ASSERT_EQ(form.addField(texts[1], 0, 1, 10, 15, 15, 1, FT_STRING, nullptr), 0);
    TWOWAYLL* fields = form.returnFContain();
    // With two fields present and the first current, a new one belongs between them. That tells
    // insertion after the current field from appending at the end.
    DYNSTRUCT* first = fields->settostart();
    std::int16_t code;
    {
      // The plan covers addField alone: the two fields above are made before it, so the count
      // starts at the tested call, and the scope closes before the checks.
      ScopedAllocFailure failure(row.failingAllocation);
      code = form.addField(row.nullVariable ? nullptr : texts[2], 0, 2, row.width, 15, 15, 1,
                           FT_STRING, nullptr);
    }
    EXPECT_EQ(code, row.expected);
    if (row.expected == 0) {
      EXPECT_EQ(fields->getnum(), 3);
      EXPECT_EQ(currentIndex(fields), 1) << "placed after the current field and made current";
      EXPECT_EQ(variablesOf(form), (std::vector<void*>{texts[0], texts[2], texts[1]}));
      EXPECT_NE(fieldAt(form, 1)->returnEditBuffer(), nullptr);
    } else {
      EXPECT_EQ(fields->getnum(), 2);
      // The same node must still be current, not merely one at the same index.
      EXPECT_EQ(fields->getcurrentpos(), first);
      EXPECT_EQ(variablesOf(form), (std::vector<void*>{texts[0], texts[1]}));
    }
  }
}

TEST_F(ScreenTest, AddTitleReportsEveryRefusal) {
  struct Case {
    const char* name;
    long failingAllocation;
    std::int16_t expected;
  };
  // A title makes two allocations, itself and its node. Unlike addField, addTitle reports the
  // first one failing as -1, while a missing node is 3 in both.
  const Case cases[] = {
      {"added", 0, 0},
      {"no memory for the title", 1, -1},
      {"no memory for the list node", 2, 3},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Screen form;
    ASSERT_EQ(form.addTitle("first", 0, 0, 15, 1), 0);
    std::int16_t code;
    {
      ScopedAllocFailure failure(row.failingAllocation);
      code = form.addTitle("second", 0, 1, 15, 1);
    }
    EXPECT_EQ(code, row.expected);
    EXPECT_EQ(form.returnTContain()->getnum(), row.expected == 0 ? 2 : 1);
  }
}

TEST_F(ScreenTest, ShowDrawsEveryFieldAndThenEveryTitleOverThem) {
  Screen form;
  std::int16_t first = 7;
  std::int16_t second = -42;
  ASSERT_EQ(form.addField(&first, 0, 3, 5, 6, 15, 1, FT_INT, nullptr), 0);
  ASSERT_EQ(form.addField(&second, 10, 3, 5, 6, 14, 4, FT_INT, nullptr), 0);
  // The first field covers columns 0 to 4, so this title at columns 2 and 3 lies over it. A colour
  // byte is background times 16 plus foreground: 0 on 7 gives 0x70, 15 on 1 gives 0x1F and 14 on 4
  // gives 0x4E.
  ASSERT_EQ(form.addTitle("TT", 2, 3, 0, 7), 0);
  ASSERT_EQ(form.addTitle("Prompt", 20, 3, 15, 0), 0);
  // Both lists start at their first entry, so the index 1 checked below shows that drawing leaves
  // the last entry of each current.
  form.returnFContain()->settostart();
  form.returnTContain()->settostart();

  form.show();
  EXPECT_EQ(rowText(0, 3, 5), "7 TT ");
  EXPECT_EQ(MemoryConsole::colourAt(0, 3), 0x1F);
  EXPECT_EQ(MemoryConsole::colourAt(2, 3), 0x70) << "the title shows over the field";
  EXPECT_EQ(MemoryConsole::colourAt(4, 3), 0x1F);
  EXPECT_EQ(rowText(10, 3, 5), "-42  ");
  EXPECT_EQ(MemoryConsole::colourAt(14, 3), 0x4E);
  EXPECT_EQ(rowText(20, 3, 6), "Prompt");
  EXPECT_EQ(currentIndex(form.returnFContain()), 1);
  EXPECT_EQ(currentIndex(form.returnTContain()), 1);

  first = 8;
  form.show();
  EXPECT_EQ(MemoryConsole::charAt(0, 3), '8') << "each show reads the bound variable again";
}

TEST_F(ScreenTest, BlankEmptiesEveryFieldAndKeepsTheCurrentField) {
  Screen form;
  addFourTextFields(form);
  ASSERT_EQ(form.addTitle("Name", 0, 2, 15, 0), 0);
  form.show();
  // The second of four is made current because blanking that ended on the first or last field
  // would then show up as a changed index.
  form.returnFContain()->setbypointer(nodesOf(form.returnFContain())[1]);
  // Moves the last field's cursor to cell 2; without this, the check for cell 1 after blanking
  // would hold even if the cursor were never reset.
  fieldAt(form, 3)->manipulateField(0, MF_RIGHT);

  form.blank();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("field " + std::to_string(i));
    EXPECT_EQ(rowText(10, 2 + i, 10), "          ");
    EXPECT_EQ(MemoryConsole::colourAt(10, 2 + i), 0x1F);
    EXPECT_STREQ(fieldAt(form, i)->returnEditBuffer(), "");
    EXPECT_EQ(fieldAt(form, i)->cursorCol, 1);
  }
  EXPECT_EQ(rowText(0, 2, 4), "Name") << "titles are not touched";
  EXPECT_EQ(currentIndex(form.returnFContain()), 1);
  EXPECT_STREQ(texts[0], "abcdefgh") << "blank writes nothing back";
}

TEST_F(ScreenTest, AFormWithoutFieldsReturnsAtOnceReadingNoKey) {
  Screen form;
  ASSERT_EQ(form.addTitle("Only a title", 0, 0, 15, 1), 0);
  // The copy has to be taken after addTitle and before activate, so that any difference found
  // comes from activate.
  std::uint8_t before[con::kBufferBytes];
  std::memcpy(before, con::TextBuffer, sizeof before);
  pushKeys({FK_ENTER});
  EXPECT_EQ(form.activate(), -1);
  EXPECT_EQ(console.keysLeft(), 1u);
  EXPECT_EQ(std::memcmp(before, con::TextBuffer, sizeof before), 0) << "nothing is drawn";
}

// With one field, Tab, Shift-Tab, Up and Down leave the field and enter it again. The cell stays
// 4, but leaving turns overwrite mode (0) back into insert mode (-1). Left moves within the field,
// so the mode stays 0.
TEST_F(ScreenTest, InAFormOfOneFieldTheMovingKeysStayAndRestoreInsertMode) {
  struct Case {
    const char* name;
    std::int16_t key;  // pressed in overwrite mode with the cursor in cell 4, before Esc
    std::int16_t cursorCol;
    std::int16_t insertMode;
  };
  const Case cases[] = {
      {"Tab", FK_TAB, 4, -1},
      {"Shift-Tab", FK_SHIFT_TAB, 4, -1},
      {"Up", FK_UP, 4, -1},
      {"Down", FK_DOWN, 4, -1},
      {"Left does not leave the field", FK_LEFT, 3, 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Screen form;
    ASSERT_EQ(form.addField(texts[0], 10, 2, 10, 15, 15, 1, FT_STRING, nullptr), 0);
    form.show();
    // The cursor starts in cell 1, so three steps right reach cell 4, and Insert switches to
    // overwrite before the tested key. Esc ends the activation.
    pushKeys({FK_RIGHT, FK_RIGHT, FK_RIGHT, FK_INSERT, row.key, FK_ESC});
    EXPECT_EQ(form.activate(), FK_ESC);
    Field* field = fieldAt(form, 0);
    EXPECT_EQ(field->cursorCol, row.cursorCol);
    // The text has not scrolled, so the position in the text and the cell on the screen are the
    // same number.
    EXPECT_EQ(field->editPos, row.cursorCol);
    EXPECT_EQ(field->insertMode, row.insertMode);
    // The field starts at column 10 counted from 0, while wherex counts from 1: cell 1 reads as 11
    // and cell 4 as 14.
    EXPECT_EQ(con::wherex(), 10 + row.cursorCol);
  }
}

TEST_F(ScreenTest, MovingKeysWrapAroundFourFields) {
  struct Case {
    const char* name;
    std::vector<std::int16_t> keys;  // Esc follows
    int current;
  };
  // Up then Down goes from place 0 to 3 and back to 0, which crosses the wrap in both directions.
  const Case cases[] = {
      {"Tab steps down", {FK_TAB}, 1},
      {"Down behaves as Tab", {FK_DOWN, FK_DOWN}, 2},
      {"Tab on the fourth goes to the first", {FK_TAB, FK_TAB, FK_TAB, FK_TAB}, 0},
      {"Shift-Tab on the first goes to the fourth", {FK_SHIFT_TAB}, 3},
      {"Up on the first goes to the fourth", {FK_UP}, 3},
      {"Up steps back", {FK_TAB, FK_TAB, FK_UP}, 1},
      {"Down on the fourth goes to the first", {FK_UP, FK_DOWN}, 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Screen form;
    addFourTextFields(form);
    form.show();
    for (std::int16_t key : row.keys) console.pushKey(key);
    console.pushKey(FK_ESC);
    EXPECT_EQ(form.activate(), FK_ESC);
    EXPECT_EQ(currentIndex(form.returnFContain()), row.current);
    // Field rows count from 0 and start at 2, whereas wherey counts from 1, so the field at place
    // 3 gives 6.
    EXPECT_EQ(con::wherey(), 2 + row.current + 1) << "the cursor stands in the current field";
  }
}

TEST_F(ScreenTest, EachActivationStartsOnTheFirstField) {
  Screen form;
  addFourTextFields(form);
  form.show();
  // One queue serves both activations. The first takes Tab, Tab and Esc and ends at place 2; the
  // second finds just the other Esc, so place 0 comes from its own start.
  pushKeys({FK_TAB, FK_TAB, FK_ESC, FK_ESC});
  EXPECT_EQ(form.activate(), FK_ESC);
  EXPECT_EQ(currentIndex(form.returnFContain()), 2);
  EXPECT_EQ(form.activate(), FK_ESC);
  EXPECT_EQ(currentIndex(form.returnFContain()), 0);
}

TEST_F(ScreenTest, EnterWritesEveryFieldBackAfterEveryCheckPassed) {
  Screen form;
  std::int16_t count = 5;
  double ratio = 2.5;
  // The members are year, day and month in that order, as the checks after Enter show.
  date when{94, 7, 3};
  ASSERT_EQ(form.addField(&count, 10, 2, 6, 6, 15, 1, FT_INT, acceptCounting), 0);
  ASSERT_EQ(form.addField(texts[0], 10, 3, 10, 15, 15, 1, FT_STRING, acceptCounting), 0);
  ASSERT_EQ(form.addField(&ratio, 10, 4, 10, 12, 15, 1, FT_DOUBLE, acceptCounting), 0);
  ASSERT_EQ(form.addField(&when, 10, 5, 10, 10, 15, 1, FT_DATE, acceptCounting), 0);
  form.show();
  // Whatever the variables now hold, the fields' texts are what is written.
  std::strcpy(texts[0], "changed");
  ratio = 0;
  when = date{1, 1, 1};
  // The cursor stands before the 5 in insert mode, so typing 1 makes the text 15.
  pushKeys({'1', FK_ENTER});

  EXPECT_EQ(form.activate(), FK_ENTER);
  EXPECT_EQ(count, 15);
  EXPECT_STREQ(texts[0], "abcdefgh");
  EXPECT_EQ(ratio, 2.5);
  EXPECT_EQ(when.year, 94);
  EXPECT_EQ(when.day, 7);
  EXPECT_EQ(when.month, 3);
  // Four validators run in the check pass and again in the write pass, giving 8.
  EXPECT_EQ(acceptedCalls, 8) << "each validator runs once in each pass";
  // The write pass moves the current place along the list and leaves it on the last field.
  EXPECT_EQ(currentIndex(form.returnFContain()), 3);
}

// A refusal in the check pass does not end activate: the refused field takes over the editing, and
// the Esc queued after Enter is read there.
TEST_F(ScreenTest, ARefusedFieldBecomesCurrentWithTheCursorCarriedAndNothingWritten) {
  Screen form;
  addFourTextFields(form, refuseAlways);
  form.show();
  for (char* text : texts) std::strcpy(text, "old");
  // "X" and three steps right put the cursor in cell 5 of the first field.
  pushKeys({'X', FK_RIGHT, FK_RIGHT, FK_RIGHT, FK_ENTER, FK_ESC});

  EXPECT_EQ(form.activate(), FK_ESC);
  for (char* text : texts) EXPECT_STREQ(text, "old") << "no field is written";
  EXPECT_EQ(currentIndex(form.returnFContain()), 2);
  Field* refused = fieldAt(form, 2);
  EXPECT_EQ(refused->cursorCol, 5);
  EXPECT_EQ(refused->editPos, 5);
  EXPECT_EQ(con::wherex(), 10 + 5) << "editing went on in the refused field";
  EXPECT_EQ(con::wherey(), 2 + 2 + 1);
  EXPECT_STREQ(fieldAt(form, 0)->returnEditBuffer(), "Xabcdefgh") << "edited text is kept";
  EXPECT_EQ(refusedCalls, 1);
  // The two fields before the refused one were asked once each; the fourth was not reached.
  EXPECT_EQ(acceptedCalls, 2) << "the check pass stops at the refusal";
}

// Fields are written one after another with no way back. The third accepts its first call in the
// check pass and refuses its second with 4, so the first two keep their new values and the last
// two their old ones.
TEST_F(ScreenTest, ARefusalInTheWritePassLeavesTheFieldsBeforeItWritten) {
  Screen form;
  addFourTextFields(form, refuseSecondTime);
  form.show();
  for (char* text : texts) std::strcpy(text, "old");
  pushKeys({FK_ENTER, FK_ESC});

  EXPECT_EQ(form.activate(), FK_ESC);
  EXPECT_STREQ(texts[0], "abcdefgh");
  EXPECT_STREQ(texts[1], "abcdefgh");
  EXPECT_STREQ(texts[2], "old");
  EXPECT_STREQ(texts[3], "old");
  EXPECT_EQ(currentIndex(form.returnFContain()), 2);
  EXPECT_EQ(secondTimeCalls, 2);
}

TEST_F(ScreenTest, EscWritesNothing) {
  Screen form;
  addFourTextFields(form);
  form.show();
  // Three fields get an edit before Esc. The edits live in the fields' edit buffers, so the bound
  // texts stay unchanged and no validator is asked.
  pushKeys({'A', FK_TAB, 'B', FK_TAB, 'C', FK_ESC});
  EXPECT_EQ(form.activate(), FK_ESC);
  for (char* text : texts) EXPECT_STREQ(text, "abcdefgh");
  EXPECT_EQ(acceptedCalls, 0);
}

// Esc leaves place 1 current, and addField inserts after the current field, so the extra one lands
// at place 2 and the old third and fourth move down.
TEST_F(ScreenTest, AFieldAddedAfterEscGoesAfterTheFieldThatWasCurrent) {
  Screen form;
  addFourTextFields(form);
  form.show();
  pushKeys({FK_TAB, FK_ESC});
  EXPECT_EQ(form.activate(), FK_ESC);
  EXPECT_EQ(currentIndex(form.returnFContain()), 1);

  char extra[16] = "extra";
  ASSERT_EQ(form.addField(extra, 10, 6, 10, 15, 15, 1, FT_STRING, nullptr), 0);
  EXPECT_EQ(variablesOf(form),
            (std::vector<void*>{texts[0], texts[1], extra, texts[2], texts[3]}));
}

// Checking the cursor carry on two real fields: the one left has its cursor
// in a chosen cell, the one entered has a width, a text and a cursor cell.
class CursorCarryTest : public ScreenTest {
 protected:
  // A string field on row y showing text, its cursor moved to cell.
  static Field* makeField(char* text, std::int16_t y, std::int16_t width, int cell) {
    // The field belongs to no form, so the caller must delete it. The cursor starts in cell 1 and
    // takes cell - 1 steps, which needs a text of at least that many characters; a step that could
    // not move would return 0.
    auto* field = new Field(text, 0, y, width, 30, 15, 1, FT_STRING, nullptr);
    field->show();
    for (int i = 1; i < cell; ++i) EXPECT_NE(field->manipulateField(0, MF_RIGHT), 0);
    EXPECT_EQ(field->cursorCol, cell);
    return field;
  }
};

// The entered cursor goes to the smallest of the left cell, the field's width and the text length
// plus one. From cell 10, "ab" in a width of 5 gives 3 and a long text in that width gives 5. A
// cursor beyond the left cell is moved back, as from 12 to 10.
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
    // The difference between text position and cell tells how far the text is scrolled, so it must
    // come out the same after the carry.
    const int firstShown = entered->editPos - entered->cursorCol;
    const std::string window = rowText(0, 3, row.width);

    form.checkCursor(CC_COLUMN, left, entered);
    EXPECT_EQ(entered->cursorCol, row.expectedCell);
    EXPECT_EQ(entered->editPos - entered->cursorCol, firstShown) << "the text never scrolls";
    EXPECT_EQ(rowText(0, 3, row.width), window);
    EXPECT_EQ(left->cursorCol, 10);
    delete left;
    delete entered;
  }
}

TEST_F(CursorCarryTest, EachFlagDoesItsOwnPart) {
  struct Case {
    const char* name;
    std::uint8_t flags;
    int enteredCell;
    std::int16_t leftInsertMode;
  };
  // CC_COLUMN acts on the entered field, moving it to the left field's cell 4. CC_INSERT acts on
  // the field being left, setting its mode to -1, and the entered field's mode stays 0.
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
    // Both fields start in overwrite mode, so that a reset of either one can be seen.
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

TEST_F(CursorCarryTest, LeavingAndEnteringTheSameFieldMovesNothing) {
  char text[32] = "abcdefgh";
  Field* field = makeField(text, 1, 10, 6);
  field->insertMode = 0;
  Screen form;
  // Leaving and entering one field finds the column already equal, so cell 6 stays, but the insert
  // mode is still restored. This is what Tab amounts to in a form of one field.
  form.checkCursor(CC_COLUMN | CC_INSERT, field, field);
  EXPECT_EQ(field->cursorCol, 6);
  EXPECT_EQ(field->insertMode, -1);
  delete field;
}

// Saving and restoring the rectangle behind a form.
class BackgroundTest : public ScreenTest {
 protected:
  // Every cell gets a character and colour of its own.
  static void paint(std::uint8_t seed) {
    for (int i = 0; i < con::kBufferBytes; ++i) {
      // The cast wraps modulo 256. Painting with seeds 1 and 2 leaves a different value in each
      // byte, so a byte that was not restored cannot pass by chance.
      con::TextBuffer[i] = static_cast<std::uint8_t>(i * 7 + seed);
    }
  }

  static std::vector<std::uint8_t> screen() {
    return std::vector<std::uint8_t>(con::TextBuffer, con::TextBuffer + con::kBufferBytes);
  }
};

TEST_F(BackgroundTest, TheWholeScreenIsSavedAndCanBeRestoredAgainAndAgain) {
  Screen form;
  paint(1);
  const std::vector<std::uint8_t> saved = screen();
  AllocFailure::reset();
  EXPECT_EQ(form.storeBG(80, 25), -1);
  EXPECT_EQ(AllocFailure::count(), 1);
  // 80 columns by 25 rows at two bytes a cell, one for the character and one for the colour, make
  // 4000 bytes.
  EXPECT_EQ(AllocFailure::lastSize(), 4000u);

  // Restoring twice shows that the saved copy survives its first use.
  for (std::uint8_t seed : {2, 3}) {
    paint(seed);
    EXPECT_EQ(form.restoreBG(), -1);
    EXPECT_EQ(screen(), saved);
  }
}

TEST_F(BackgroundTest, APartialRectangleRestoresOnlyItsCells) {
  Screen form;
  paint(1);
  const std::vector<std::uint8_t> saved = screen();
  EXPECT_EQ(form.storeBG(10, 3), -1);
  paint(2);
  const std::vector<std::uint8_t> painted = screen();
  EXPECT_EQ(form.restoreBG(), -1);
  const std::vector<std::uint8_t> restored = screen();
  for (int y = 0; y < con::kRows; ++y) {
    for (int x = 0; x < con::kColumns; ++x) {
      // A row takes 160 bytes and a cell two, so the last cell inside the rectangle, column 9 of
      // row 2, starts at 2 * 160 + 18 = 338.
      const std::size_t at = static_cast<std::size_t>(y * 160 + x * 2);
      const bool inside = x < 10 && y < 3;
      const std::vector<std::uint8_t>& expected = inside ? saved : painted;
      ASSERT_EQ(restored[at], expected[at]) << "cell " << x << "," << y;
      ASSERT_EQ(restored[at + 1], expected[at + 1]) << "cell " << x << "," << y;
    }
  }
}

TEST_F(BackgroundTest, ASizeThatCannotBeSavedIsRefusedAndDropsTheOldRectangle) {
  struct Case {
    const char* name;
    int width, height;
  };
  // Each dimension has to be judged by itself: -80 by -25 has the positive product 2000, the same
  // as the full screen. 200 by 200 is 40000 cells, above the signed 16-bit limit of 32767; 70000
  // cut to 16 bits would become 4464; and the product of two largest ints does not fit an int.
  const Case cases[] = {
      {"width 0", 0, 25},
      {"height 0", 80, 0},
      {"negative width", -1, 25},
      {"negative height", 80, -5},
      {"both negative", -80, -25},
      {"product past 16 bits", 200, 200},
      {"height past 16 bits", 1, 70000},
      {"largest ints", std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Screen form;
    // A good rectangle is saved first, so the 0 from restoreBG below proves that the refused call
    // dropped it.
    ASSERT_EQ(form.storeBG(80, 25), -1);
    paint(1);
    const std::vector<std::uint8_t> painted = screen();
    AllocFailure::reset();
    EXPECT_EQ(form.storeBG(row.width, row.height), 0);
    EXPECT_EQ(AllocFailure::count(), 0) << "nothing is allocated";
    EXPECT_EQ(form.restoreBG(), 0);
    EXPECT_EQ(screen(), painted);
  }
}

// One column too many still gets a buffer and the answer -1, and restoring reports -1 as well
// while the screen stays as painted. So -1 means that a rectangle is held, not that cells were
// copied.
TEST_F(BackgroundTest, ARectangleOutsideTheScreenIsKeptButCopiesNothing) {
  Screen form;
  paint(1);
  const std::vector<std::uint8_t> painted = screen();
  EXPECT_EQ(form.storeBG(81, 2), -1);
  EXPECT_EQ(screen(), painted);
  paint(2);
  const std::vector<std::uint8_t> repainted = screen();
  EXPECT_EQ(form.restoreBG(), -1);
  EXPECT_EQ(screen(), repainted);
}

TEST_F(BackgroundTest, NoMemoryForTheBufferReportsZeroAndDropsTheOldRectangle) {
  Screen form;
  ASSERT_EQ(form.storeBG(80, 25), -1);
  {
    // The old rectangle is not kept as a fallback: once the new buffer cannot be had, there is
    // nothing left to restore.
    ScopedAllocFailure failure(1);
    EXPECT_EQ(form.storeBG(40, 10), 0);
    EXPECT_TRUE(AllocFailure::failed());
  }
  EXPECT_EQ(form.restoreBG(), 0);
}

// A field that notes its destruction.
class TrackedField : public Field {
 public:
  TrackedField(char name, std::string* log, char* text)
      : Field(text, 0, 0, 5, 10, 15, 1, FT_STRING, nullptr), name(name), log(log) {}
  // Writes through a pointer to the test's string, which must therefore outlive the field.
  ~TrackedField() override { *log += name; }

 private:
  char name;
  std::string* log;
};

// A title that notes its destruction.
class TrackedTitle : public ScreenTitle {
 public:
  TrackedTitle(char name, std::string* log) : ScreenTitle("t", 0, 0, 15, 0), name(name), log(log) {}
  ~TrackedTitle() override { *log += name; }

 private:
  char name;
  std::string* log;
};

// Deleting through the base pointer needs a virtual destructor to reach the form. The log "yxba"
// shows the titles going before the fields and each list emptied from its end; the plain field and
// title leave no letter.
TEST_F(ScreenTest, DestroyingAFormDestroysItsTitlesAndThenItsFieldsEachOnce) {
  std::string log;
  ANYOBJECT* object = new Screen;
  auto* form = static_cast<Screen*>(object);
  ASSERT_EQ(form->addField(texts[0], 0, 0, 5, 10, 15, 1, FT_STRING, nullptr), 0);
  ASSERT_EQ(form->addTitle("plain", 0, 1, 15, 1), 0);
  // The list takes the object over: the form's destructor deletes it, so the test must not.
  ASSERT_NE(form->returnFContain()->insertitem(new TrackedField('a', &log, texts[1]), 0), nullptr);
  ASSERT_NE(form->returnFContain()->insertitem(new TrackedField('b', &log, texts[2]), 0), nullptr);
  ASSERT_NE(form->returnTContain()->insertitem(new TrackedTitle('x', &log), 0), nullptr);
  ASSERT_NE(form->returnTContain()->insertitem(new TrackedTitle('y', &log), 0), nullptr);
  ASSERT_EQ(form->storeBG(80, 25), -1);
  // Puts the current place away from the end of the field list, while the title list stays on its
  // last entry, so the order of destruction is seen from both starting points.
  form->returnFContain()->settostart();

  delete object;
  EXPECT_EQ(log, "yxba");
}

// A field whose slots the form must use: it notes every call in a log,
// takes its leaving keys from a script and answers upDate as told.
class ScriptedField : public Field {
 public:
  ScriptedField(char name, std::string* log, std::deque<std::int16_t>* keys)
      : name(name), log(log), keys(keys) {
    // This field is built without a text or position; the width gives the cursor carry the cells
    // it needs to reach cell 3.
    displayWidth = 5;
  }

  // Keeps cursorCol up to date itself, since the form's carry depends on the cursor really moving,
  // and returns nonzero to say that it moved. Left stops at cell 1.
  std::int16_t manipulateField(std::int16_t, std::int16_t action) override {
    note(action == MF_RIGHT ? "right" : "left");
    if (action == MF_RIGHT) ++cursorCol;
    if (action == MF_LEFT && cursorCol > 1) --cursorCol;
    return -1;
  }
  void show() override { note("show"); }
  void showActive() override { note("active"); }
  std::int16_t upDate(std::uint8_t flags) override {
    // The flags go into the log as a number, so the check pass reads "up1" and the write pass
    // "up3".
    note("up" + std::to_string(flags));
    return flags == UD_CHECK ? checkResult : writeResult;
  }
  std::int16_t getFieldAction() override {
    note("key");
    // An empty script gives Esc, so a form that asks for too many keys fails the test and ends
    // instead of looping on.
    if (keys->empty()) {
      ADD_FAILURE() << "the field's key script ran dry";
      return FK_ESC;
    }
    const std::int16_t key = keys->front();
    keys->pop_front();
    return key;
  }

  std::int16_t checkResult = 0;
  std::int16_t writeResult = 0;

 private:
  void note(const std::string& what) { *log += std::string(1, name) + ":" + what + " "; }

  char name;
  std::string* log;
  std::deque<std::int16_t>* keys;
};

class ScriptedFormTest : public ScreenTest {
 protected:
  // The form owns the field once it is inserted; the returned pointer holds as long as the form
  // does.
  ScriptedField* add(char name) {
    auto* field = new ScriptedField(name, &log, &keys);
    EXPECT_NE(form.returnFContain()->insertitem(field, 0), nullptr);
    return field;
  }

  std::string log;
  std::deque<std::int16_t> keys;
  // Declared last and so destroyed first, while the log and the keys that its fields point to
  // still exist.
  Screen form;
};

TEST_F(ScriptedFormTest, TheFormReachesItsFieldsThroughTheirVirtualSlots) {
  ScriptedField* a = add('A');
  ScriptedField* b = add('B');
  // Cell 3 and overwrite mode on the first field give Tab something to carry: the second field
  // gets two "right" calls to go from cell 1 to 3, and the first gets its insert mode back.
  a->cursorCol = 3;
  a->insertMode = 0;
  form.show();
  keys = {FK_TAB, FK_ENTER};

  EXPECT_EQ(form.activate(), FK_ENTER);
  EXPECT_EQ(log,
            "A:show B:show "
            "A:active A:key B:right B:right "
            "B:active B:key A:up1 B:up1 A:up3 B:up3 ");
  EXPECT_EQ(b->cursorCol, 3);
  EXPECT_EQ(a->insertMode, -1);
}

TEST_F(ScriptedFormTest, EnterRunsTheCheckPassAndThenTheWritePass) {
  struct Case {
    const char* name;
    std::int16_t checkB, writeB;
    std::deque<std::int16_t> keys;
    std::int16_t result;
    const char* expected;
    int current;
  };
  // A positive and a negative answer both count as refusals. In the check pass C is never asked;
  // in the write pass A has been written already and C is not. Either way B becomes active and
  // reads the next key, the Esc.
  const Case cases[] = {
      {"every field accepts", 0, 0, {FK_ENTER}, FK_ENTER,
       "A:active A:key A:up1 B:up1 C:up1 A:up3 B:up3 C:up3 ", 2},
      {"the check pass refuses B", 6, 0, {FK_ENTER, FK_ESC}, FK_ESC,
       "A:active A:key A:up1 B:up1 B:active B:key ", 1},
      {"the write pass refuses B", 0, -2, {FK_ENTER, FK_ESC}, FK_ESC,
       "A:active A:key A:up1 B:up1 C:up1 A:up3 B:up3 B:active B:key ", 1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Screen fresh;
    std::string runLog;
    // The fields take keys off the front of this shared queue, so it has to be a copy of the
    // constant row.
    std::deque<std::int16_t> script = row.keys;
    for (char name : {'A', 'B', 'C'}) {
      auto* field = new ScriptedField(name, &runLog, &script);
      if (name == 'B') {
        field->checkResult = row.checkB;
        field->writeResult = row.writeB;
      }
      ASSERT_NE(fresh.returnFContain()->insertitem(field, 0), nullptr);
    }
    EXPECT_EQ(fresh.activate(), row.result);
    EXPECT_EQ(runLog, row.expected);
    EXPECT_EQ(currentIndex(fresh.returnFContain()), row.current);
    // An empty queue shows that the form asked for as many keys as the row planned, no fewer.
    EXPECT_TRUE(script.empty());
  }
}

// One whole form built and run with one planned allocation failure: what
// each step reported and which of its allocations failed.
class WholeFormRun {
 public:
  WholeFormRun(MemoryConsole& console, long failingCall)
      : console(console), failingCall(failingCall) {}

  void run() {
    con::clrscr();
    // Counting starts here, ahead of the form, so an allocation made by the form's own constructor
    // would belong to no step and upset the sums below.
    AllocFailure::failAt(failingCall);
    Screen form;
    step(Kind::Title, form.addTitle("Heading", 0, 0, 15, 1));
    step(Kind::Field, form.addField(&count, 10, 2, 6, 6, 15, 1, FT_INT, nullptr));
    step(Kind::Title, form.addTitle("Name", 0, 3, 15, 1));
    step(Kind::Field, form.addField(name, 10, 3, 10, 15, 15, 1, FT_STRING, nullptr));
    step(Kind::Field, form.addField(&ratio, 10, 4, 10, 12, 15, 1, FT_DOUBLE, nullptr));
    // The screen is saved before show draws anything, so the copy holds the cleared screen.
    step(Kind::Background, form.storeBG(80, 25));
    form.show();
    // Has to be read now, because restoreBG wipes the heading again.
    headingShown = MemoryConsole::charAt(0, 0) == 'H';
    // The fields' texts, not the variables, are what Enter writes back.
    count = 0;
    std::strcpy(name, "gone");
    ratio = 0;
    console.pushKeys({FK_TAB, FK_ENTER});
    activated = form.activate();
    restored = form.restoreBG();
    // Read while the form still lives, so the total covers building and running it but not its
    // destruction.
    allocations = AllocFailure::count();
  }

  // Each step reported the failure that fell into it, and the form ran
  // with whatever it could be given.
  void expectOutcome() const {
    int failedSteps = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      failedSteps += steps[i].failedAllocation != 0 ? 1 : 0;
      EXPECT_EQ(steps[i].result, expectedResult(steps[i])) << "step " << i;
    }
    // False for 0 and for a number past the last allocation; in both cases no step may have
    // failed.
    const bool planned = failingCall >= 1 && failingCall <= allocations;
    EXPECT_EQ(failedSteps, planned ? 1 : 0) << "every allocation belongs to a step";
    EXPECT_EQ(activated, FK_ENTER);
    // The indexes follow the order of calls in run: 0 and 2 are titles, 1, 3 and 4 fields, 5 the
    // saved screen. A field that was not added cannot write its text back, so its variable keeps
    // the value set before Enter.
    EXPECT_EQ(count == 5, stepSucceeded(1));
    EXPECT_EQ(std::strcmp(name, "abc") == 0, stepSucceeded(3));
    EXPECT_EQ(ratio == 2.5, stepSucceeded(4));
    EXPECT_EQ(restored, stepSucceeded(5) ? -1 : 0);
    EXPECT_EQ(headingShown, stepSucceeded(0));
    if (restored == -1) {
      EXPECT_EQ(MemoryConsole::charAt(0, 0), ' ') << "the screen as it was saved";
    }
  }

  long allocations = 0;  // nothrow allocations the whole run made

 private:
  enum class Kind { Title, Field, Background };
  struct Step {
    Kind kind;
    std::int16_t result;
    long failedAllocation;  // which of the step's allocations failed, 0 for none
  };

  void step(Kind kind, std::int16_t result) {
    const long countAfter = AllocFailure::count();
    long failedAllocation = 0;
    // The failing call belongs to this step if it lies after the count before it and not after the
    // count now. With call 9 failing, the first four steps have used 7 calls up to the second
    // field, so 9 - 7 = 2 points to that field's edit buffer.
    if (failingCall > countBefore && failingCall <= countAfter) {
      failedAllocation = failingCall - countBefore;
    }
    steps.push_back({kind, result, failedAllocation});
    countBefore = countAfter;
  }

  // A title allocates itself and then its node; a field itself, its edit
  // buffer and its node; the saved screen its buffer.
  static std::int16_t expectedResult(const Step& s) {
    // Turns the number of the failed allocation into the code the step should report. For a field
    // they are equal; a title gives -1 or 3; storeBG runs the other way round, with -1 for success
    // and 0 for failure.
    switch (s.kind) {
      case Kind::Title:
        return s.failedAllocation == 0 ? 0 : s.failedAllocation == 1 ? -1 : 3;
      case Kind::Field:
        return static_cast<std::int16_t>(s.failedAllocation);
      case Kind::Background:
        return s.failedAllocation == 0 ? -1 : 0;
    }
    return -99;
  }

  bool stepSucceeded(std::size_t index) const {
    // A step that was never recorded counts as failed, which also keeps the index within the
    // vector.
    return index < steps.size() && steps[index].failedAllocation == 0;
  }

  MemoryConsole& console;
  const long failingCall;  // the nothrow call that gives null, 0 for none
  std::vector<Step> steps;
  long countBefore = 0;
  // These three values are what Enter must bring back after run has overwritten them, so they have
  // to match the ones compared in expectOutcome.
  std::int16_t count = 5;
  char name[16] = "abc";
  double ratio = 2.5;
  std::int16_t activated = 0;
  std::int16_t restored = 0;
  bool headingShown = false;
};

TEST_F(ScreenTest, AFailureAtEachAllocationOfAWholeFormIsReportedAndHandled) {
  // The run without a failure comes first, because its count sets how many failures the loop has
  // to plan.
  WholeFormRun clean(console, 0);
  clean.run();
  clean.expectOutcome();
  // Two titles at 2, three fields at 3 and one buffer give 14. An allocation added to any step
  // changes this sum and the codes in expectedResult.
  ASSERT_EQ(clean.allocations, 2 * 2 + 3 * 3 + 1)
      << "two titles and three fields with their nodes, and the saved screen";

  // Goes one past the last allocation: with 14 of them, run 15 plans a failure that never falls
  // and must end like the run without one.
  for (long n = 1; n <= clean.allocations + 1; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    // A new object for each number brings back the starting values and an empty list of steps.
    WholeFormRun run(console, n);
    run.run();
    EXPECT_EQ(AllocFailure::failed(), n <= clean.allocations);
    run.expectOutcome();
  }
}

}  // namespace
