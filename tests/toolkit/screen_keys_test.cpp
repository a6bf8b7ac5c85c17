// A form's key loop: moving between fields with wrap-around, Esc, and Enter's
// check pass and write pass, on real fields and through the fields' slots.
#include "toolkit/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/toolkit/screen_fixture.h"

namespace {

using con::MemoryConsole;
using namespace screen_test;

// Validators that note how often they ran; reset by the fixture.
int acceptedCalls = 0;
int refusedCalls = 0;
// This count is more than a tally: RefuseSecondTime picks its answer from it, so a value left over
// from another test would move the refusal to a different pass.
int secondTimeCalls = 0;

std::int16_t AcceptCounting(char*) {
  ++acceptedCalls;
  return 0;
}

std::int16_t RefuseAlways(char*) {
  // Any result other than 0 refuses; the 9 only has to be nonzero.
  ++refusedCalls;
  return 9;
}

// Accepts in the check pass and refuses in the write pass.
std::int16_t RefuseSecondTime(char*) { return ++secondTimeCalls == 2 ? 4 : 0; }

// The key loop on forms of real fields whose validators count their calls.
class FormLoopTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Validators are plain function pointers and carry no state of their own, so their counts are
    // globals and would run on from one test into the next without this reset.
    acceptedCalls = refusedCalls = secondTimeCalls = 0;
  }

  // The four text fields, the third with the given validator and the
  // others counting their calls.
  void addCountingFields(Screen& form, FieldValidator third = AcceptCounting) {
    addFourTextFields(form, AcceptCounting, third);
  }
};

TEST_F(FormLoopTest, AFormWithoutFieldsReturnsAtOnceReadingNoKey) {
  Screen form;
  ASSERT_EQ(form.addTitle("Only a title", 0, 0, 15, 1), 0);
  std::uint8_t before[con::kBufferBytes];
  std::memcpy(before, con::TextBuffer, sizeof before);
  // The queued Enter shows whether a key was read: a form that took it would leave keysLeft at 0
  // instead of 1.
  pushKeys({FK_ENTER});
  EXPECT_EQ(form.activate(), -1);
  EXPECT_EQ(console.keysLeft(), 1u);
  EXPECT_EQ(std::memcmp(before, con::TextBuffer, sizeof before), 0) << "nothing is drawn";
}

TEST_F(FormLoopTest, InAFormOfOneFieldTheMovingKeysStayAndRestoreInsertMode) {
  struct Case {
    const char* name;
    std::int16_t key;  // pressed in overwrite mode with the cursor in cell 4, before Esc
    std::int16_t cursorCol;
    std::int16_t insertMode;
  };
  // With one field, wrapping leads back to the same field, so the cursor stays in cell 4 and
  // insertMode returns to -1. Left is the contrast: it moves to cell 3 inside the field and the
  // mode stays 0, which also shows that the closing Esc does not restore it.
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
    // Three steps right take the cursor from cell 1 to cell 4, and Insert switches insertMode from
    // -1 to 0 before the tested key arrives.
    pushKeys({FK_RIGHT, FK_RIGHT, FK_RIGHT, FK_INSERT, row.key, FK_ESC});
    EXPECT_EQ(form.activate(), FK_ESC);
    Field* field = fieldAt(form, 0);
    EXPECT_EQ(field->cursorCol, row.cursorCol);
    // The eight characters fit the ten-cell window, so nothing scrolls and the place in the text
    // equals the cell.
    EXPECT_EQ(field->editPos, row.cursorCol);
    EXPECT_EQ(field->insertMode, row.insertMode);
    EXPECT_EQ(con::wherex(), 10 + row.cursorCol);
  }
}

TEST_F(FormLoopTest, MovingKeysWrapAroundFourFields) {
  struct Case {
    const char* name;
    std::vector<std::int16_t> keys;  // Esc follows
    int current;
  };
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
    addCountingFields(form);
    form.show();
    // For example Tab, Tab, Up goes from index 0 to 1, 2 and back to 1. The closing Esc leaves the
    // current node where the moves put it, so it can be read after activate returns.
    for (std::int16_t key : row.keys) console.pushKey(key);
    console.pushKey(FK_ESC);
    EXPECT_EQ(form.activate(), FK_ESC);
    EXPECT_EQ(currentIndex(form.returnFContain()), row.current);
    // Field rows count from 0 and start at 2, while the console cursor counts from 1: the fourth
    // field, index 3, is on row 5 and gives wherey 6.
    EXPECT_EQ(con::wherey(), 2 + row.current + 1) << "the cursor stands in the current field";
  }
}

TEST_F(FormLoopTest, EachActivationStartsOnTheFirstField) {
  Screen form;
  addCountingFields(form);
  form.show();
  // One queue serves both activations. The first uses Tab, Tab and Esc and stops at index 2; the
  // second finds just the last Esc, so index 0 afterwards must come from activate itself.
  pushKeys({FK_TAB, FK_TAB, FK_ESC, FK_ESC});
  EXPECT_EQ(form.activate(), FK_ESC);
  EXPECT_EQ(currentIndex(form.returnFContain()), 2);
  EXPECT_EQ(form.activate(), FK_ESC);
  EXPECT_EQ(currentIndex(form.returnFContain()), 0);
}

TEST_F(FormLoopTest, EnterWritesEveryFieldBackAfterEveryCheckPassed) {
  Screen form;
  std::int16_t count = 5;
  double ratio = 2.5;
  date when{94, 7, 3};
  ASSERT_EQ(form.addField(&count, 10, 2, 6, 6, 15, 1, FT_INT, AcceptCounting), 0);
  ASSERT_EQ(form.addField(texts[0], 10, 3, 10, 15, 15, 1, FT_STRING, AcceptCounting), 0);
  ASSERT_EQ(form.addField(&ratio, 10, 4, 10, 12, 15, 1, FT_DOUBLE, AcceptCounting), 0);
  ASSERT_EQ(form.addField(&when, 10, 5, 10, 10, 15, 1, FT_DATE, AcceptCounting), 0);
  form.show();
  // Whatever the variables now hold, the fields' texts are what is written.
  std::strcpy(texts[0], "changed");
  ratio = 0;
  when = date{1, 1, 1};
  // The cursor starts in cell 1 in insert mode, so the typed 1 goes before the shown 5 and the
  // text becomes 15.
  pushKeys({'1', FK_ENTER});

  EXPECT_EQ(form.activate(), FK_ENTER);
  EXPECT_EQ(count, 15);
  EXPECT_STREQ(texts[0], "abcdefgh");
  EXPECT_EQ(ratio, 2.5);
  EXPECT_EQ(when.year, 94);
  EXPECT_EQ(when.day, 7);
  EXPECT_EQ(when.month, 3);
  EXPECT_EQ(acceptedCalls, 8) << "each validator runs once in each pass";
  // A completed write pass leaves the list on the last field, although Enter was pressed in the
  // first.
  EXPECT_EQ(currentIndex(form.returnFContain()), 3);
}

TEST_F(FormLoopTest, ARefusedFieldBecomesCurrentWithTheCursorCarriedAndNothingWritten) {
  Screen form;
  addCountingFields(form, RefuseAlways);
  form.show();
  // The edit texts were filled by show and still hold abcdefgh, so any write-back would replace
  // this marker.
  for (char* text : texts) std::strcpy(text, "old");
  // "X" and three steps right put the cursor in cell 5 of the first field.
  pushKeys({'X', FK_RIGHT, FK_RIGHT, FK_RIGHT, FK_ENTER, FK_ESC});

  EXPECT_EQ(form.activate(), FK_ESC);
  for (char* text : texts) EXPECT_STREQ(text, "old") << "no field is written";
  EXPECT_EQ(currentIndex(form.returnFContain()), 2);
  Field* refused = fieldAt(form, 2);
  // X moves the cursor from cell 1 to 2 and the three steps take it to 5. The refused field takes
  // over that cell, which its own eight characters can reach.
  EXPECT_EQ(refused->cursorCol, 5);
  EXPECT_EQ(refused->editPos, 5);
  EXPECT_EQ(con::wherex(), 10 + 5) << "editing went on in the refused field";
  EXPECT_EQ(con::wherey(), 2 + 2 + 1);
  EXPECT_STREQ(fieldAt(form, 0)->returnEditBuffer(), "Xabcdefgh") << "edited text is kept";
  EXPECT_EQ(refusedCalls, 1);
  // The first two fields accept once each and the third refuses; the fourth is not asked and no
  // write pass follows, which would have raised the count.
  EXPECT_EQ(acceptedCalls, 2) << "the check pass stops at the refusal";
}

// The write pass checks and stores field by field, with no rollback: the third validator accepts
// its first call and refuses its second, when two variables are already stored and the fourth has
// not been reached.
TEST_F(FormLoopTest, ARefusalInTheWritePassLeavesTheFieldsBeforeItWritten) {
  Screen form;
  addCountingFields(form, RefuseSecondTime);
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

TEST_F(FormLoopTest, EscWritesNothing) {
  Screen form;
  addCountingFields(form);
  form.show();
  pushKeys({'A', FK_TAB, 'B', FK_TAB, 'C', FK_ESC});
  EXPECT_EQ(form.activate(), FK_ESC);
  for (char* text : texts) EXPECT_STREQ(text, "abcdefgh");
  // A count of 0 shows that Esc skips the check pass as well as the writing.
  EXPECT_EQ(acceptedCalls, 0);
}

TEST_F(FormLoopTest, AFieldAddedAfterEscGoesAfterTheFieldThatWasCurrent) {
  Screen form;
  addCountingFields(form);
  form.show();
  pushKeys({FK_TAB, FK_ESC});
  EXPECT_EQ(form.activate(), FK_ESC);
  EXPECT_EQ(currentIndex(form.returnFContain()), 1);

  char extra[16] = "extra";
  // The new field goes in behind the list's current node, which Esc left at index 1, so it lands
  // at index 2 and not at the end.
  ASSERT_EQ(form.addField(extra, 10, 6, 10, 15, 15, 1, FT_STRING, nullptr), 0);
  EXPECT_EQ(variablesOf(form),
            (std::vector<void*>{texts[0], texts[1], extra, texts[2], texts[3]}));
}

// A field whose slots the form must use: it notes every call in a log,
// takes its leaving keys from a script and answers upDate as told.
class ScriptedField : public Field {
 public:
  // All fields of a form get the same log and the same key script, so the log records the order of
  // calls across fields and each key goes to whichever field is asked next.
  ScriptedField(char name, std::string* log, std::deque<std::int16_t>* keys)
      : name(name), log(log), keys(keys) {
    // The base constructor makes a field one cell wide. The form reads displayWidth, and the slot
    // test carries the cursor to cell 3, so the field needs room for that.
    displayWidth = 5;
  }

  // There is no edit buffer here, so the cursor moves without regard to a text, with cell 1 as its
  // lower limit. Any action other than MF_RIGHT is logged as left.
  std::int16_t manipulateField(std::int16_t, std::int16_t action) override {
    note(action == MF_RIGHT ? "right" : "left");
    if (action == MF_RIGHT) ++cursorCol;
    if (action == MF_LEFT && cursorCol > 1) --cursorCol;
    return -1;
  }
  void show() override { note("show"); }
  void showActive() override { note("active"); }
  std::int16_t upDate(std::uint8_t flags) override {
    // The flags become part of the entry: up1 is the check pass, and up3 is UD_CHECK and UD_WRITE
    // together, the write pass.
    note("up" + std::to_string(flags));
    return flags == UD_CHECK ? checkResult : writeResult;
  }
  std::int16_t getFieldAction() override {
    note("key");
    // Taking the front of an empty deque is undefined, so a dry script fails the test and answers
    // Esc, which ends the form's loop.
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
  // Each entry ends with a space, so the expected logs must end with one too.
  void note(const std::string& what) { *log += std::string(1, name) + ":" + what + " "; }

  char name;
  std::string* log;
  std::deque<std::int16_t>* keys;
};

class ScriptedFormTest : public ScreenTest {
 protected:
  ScriptedField* add(char name) {
    auto* field = new ScriptedField(name, &log, &keys);
    EXPECT_NE(form.returnFContain()->insertitem(field, 0), nullptr);
    return field;
  }

  // Members are destroyed in reverse order, so the log and the keys, which the fields point to,
  // outlive the form.
  std::string log;
  std::deque<std::int16_t> keys;
  Screen form;
};

TEST_F(ScriptedFormTest, TheFormReachesItsFieldsThroughTheirVirtualSlots) {
  ScriptedField* a = add('A');
  ScriptedField* b = add('B');
  a->cursorCol = 3;
  a->insertMode = 0;
  form.show();
  keys = {FK_TAB, FK_ENTER};

  EXPECT_EQ(form.activate(), FK_ENTER);
  // Tab carries A's cell 3 to B, which starts in cell 1 and so gets two right moves before it is
  // activated. Enter is pressed in B, yet both passes start again at A.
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
  // A refusal ends its pass at B, so C is missing from that pass, and B is activated again to read
  // the Esc. The refusing values 6 and -2 show that the sign does not matter.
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
    // The fields pop keys as they go, so each row works on a copy of its constant script.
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
    EXPECT_TRUE(script.empty());
  }
}

}  // namespace
