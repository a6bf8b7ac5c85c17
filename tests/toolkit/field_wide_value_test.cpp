// Values whose text is longer than the field's maximum length: the field
// shows and keeps the whole text, typing never makes a text longer than
// maxLength, deletions work as always, and a value that was not edited is
// written back unchanged.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/support/bound_variables.h"
#include "tests/support/key_script.h"
#include "tests/support/memory_console.h"
#include "toolkit/screen.h"

namespace {

// The window starts away from the screen's left edge, so an expected cursorCol of 1 shows that the
// column counts from the window and not from the screen.
constexpr std::int16_t kX = 10;
constexpr std::int16_t kY = 6;

class WideValueTest : public MemoryConsoleTest {
 protected:
  // Declared before the field, which keeps the address of one of its members, so the variable
  // outlives the field bound to it.
  Bound bound;
  Field field;
};

struct ExtremeCase {
  // bind sets the variable that the field of this type is bound to, and shown is the exact text
  // expected in the edit buffer.
  const char* name;
  FieldType type;
  void (*bind)(Bound&);
  const char* shown;
};

// The longest text of each type, in a field that lets the user type one
// character: the edit buffer holds it whole.
const ExtremeCase kExtremes[] = {
    {"date", FT_DATE, [](Bound& b) { b.day = {-32768, -128, -128}; }, "-128/-128/-32768"},
    {"int", FT_INT, [](Bound& b) { b.integer = INT16_MIN; }, "-32768"},
    {"long", FT_LONG, [](Bound& b) { b.longInteger = INT32_MIN; }, "-2147483648"},
    {"float, smallest normal", FT_FLOAT, [](Bound& b) { b.single = -FLT_MIN; }, "-1.17549E-38"},
    {"float, largest", FT_FLOAT, [](Bound& b) { b.single = -FLT_MAX; }, "-3.40282E+38"},
    {"double, largest", FT_DOUBLE, [](Bound& b) { b.real = -DBL_MAX; }, "-1.79769E+308"},
    {"double, smallest normal", FT_DOUBLE, [](Bound& b) { b.real = -DBL_MIN; }, "-2.22507E-308"},
    {"double, smallest", FT_DOUBLE, [](Bound& b) { b.real = -DBL_TRUE_MIN; }, "-4.94066E-324"},
};

TEST_F(WideValueTest, TheLongestTextOfEachTypeIsShownWhole) {
  for (const ExtremeCase& c : kExtremes) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(field.setUp(bound.of(c.type), kX, kY, 5, 1, 15, 4, c.type, nullptr), 0);
    // The value is set after setUp, so the expected text can appear only if show() reads the
    // variable anew.
    c.bind(bound);
    field.show();
    EXPECT_STREQ(field.returnEditBuffer(), c.shown);
    // The window has 5 columns, so -32768 appears as "-3276" while the buffer keeps all six
    // characters.
    EXPECT_EQ(rowText(kX, kY, 5), std::string(c.shown).substr(0, 5));
    EXPECT_EQ(field.editPos, 1);
    EXPECT_EQ(field.cursorCol, 1);
  }
}

// A string is cut where a number is not: its array need hold only maxLength + 1 bytes, so reading
// further could leave the array.
TEST_F(WideValueTest, AStringFieldStillReadsNoMoreThanMaxLength) {
  std::strcpy(bound.text, "ABCDEFGH");
  ASSERT_EQ(field.setUp(bound.text, kX, kY, 5, 3, 15, 4, FT_STRING, nullptr), 0);
  field.show();
  EXPECT_STREQ(field.returnEditBuffer(), "ABC");
  EXPECT_EQ(field.returnBufferLength(), 3);
}

struct EditCase {
  const char* name;
  FieldType type;
  const char* shown;  // the variable's text, longer than maxLength 2
  const char* keys;
  const char* text;
  // Both count from 1, editPos in the text and cursorCol in the window. With -32768 and {END},
  // editPos is 7, just behind the last character, and cursorCol is 5: two characters have scrolled
  // off to the left.
  std::int16_t editPos, cursorCol;
};

// Inserting needs a text shorter than maxLength, here 2, and overwriting needs a position of at
// most 2. So 100 with two Backspaces becomes 1, takes the 5 to make 15, and refuses the 6.
TEST_F(WideValueTest, TypingNeverLengthensAWideTextAndDeletionsWork) {
  const EditCase cases[] = {
      {"insert at the start refused", FT_INT, "-32768", "7", "-32768", 1, 1},
      {"insert in the middle refused", FT_INT, "-32768", "{RIGHT}{RIGHT}7", "-32768", 3, 3},
      {"insert at the end refused", FT_INT, "-32768", "{END}7", "-32768", 7, 5},
      {"overwrite at position 1", FT_INT, "-32768", "{INS}7", "732768", 2, 2},
      {"overwrite at position 2", FT_INT, "-32768", "{RIGHT}{INS}7", "-72768", 3, 3},
      {"overwrite behind position 2 refused", FT_INT, "-32768", "{RIGHT}{RIGHT}{INS}7", "-32768", 3, 3},
      {"overwrite behind the end refused", FT_INT, "100", "{END}{INS}7", "100", 4, 4},
      {"Backspace at the end", FT_INT, "-32768", "{END}{BS}", "-3276", 6, 4},
      {"Delete at the start", FT_INT, "-32768", "{DEL}", "32768", 1, 1},
      {"deleted below maxLength, typing works again", FT_INT, "100", "{END}{BS}{BS}56", "15", 3, 3},
      {"a minus freed by Delete still cannot lengthen", FT_INT, "-10", "{DEL}{END}-", "10", 3, 3},
      {"long", FT_LONG, "-2147483648", "{END}{BS}7", "-214748364", 11, 4},
      {"date", FT_DATE, "7/3/1994", "{END}/{BS}{BS}5", "7/3/19", 7, 3},
      {"double in exponent form", FT_DOUBLE, "1.23457E+06", "{END}{BS}{BS}{BS}", "1.23457E", 9, 2},
  };
  // Every case relies on starting in insert mode. The overwrite cases press {INS} once each, so a
  // mode left over from the case before would turn the next one back to inserting.
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    con::installBackend(&console);
    ASSERT_EQ(field.setUp(bound.of(c.type), kX, kY, 5, 2, 15, 4, c.type, nullptr), 0);
    bound.hold(c.type, c.shown);
    field.show();
    // Stops the test if the value does not give the intended text, since the expected positions
    // are counted from it.
    ASSERT_STREQ(field.returnEditBuffer(), c.shown);
    std::size_t longest = std::strlen(c.shown);
    for (std::int16_t key : KeyScript(c.keys)) {
      field.editField(key);
      const std::size_t length = std::strlen(field.returnEditBuffer());
      EXPECT_TRUE(length <= longest || length <= 2u) << "a key lengthened the text past maxLength";
      longest = length > longest ? length : longest;
    }
    EXPECT_STREQ(field.returnEditBuffer(), c.text);
    EXPECT_EQ(field.editPos, c.editPos);
    EXPECT_EQ(field.cursorCol, c.cursorCol);
  }
}

// A variable of every type with a value whose text is wider than the field,
// put through a form accepted with Enter and no edit.
struct Unedited {
  // The members are in the order year, day, month, while the text reads 7/3/1994.
  date day{1994, 7, 3};
  std::int16_t integer = INT16_MIN;
  std::int32_t longInteger = INT32_MIN;
  // This value and the 0.5 below are exact in binary and short in decimal, so going through text
  // and back gives the same number and the test can compare with plain equality.
  float single = -2.25f;
  double real = 0.5;
  // One character longer than its field's maxLength of 2: cut to that length, it would be stored
  // as 10.
  std::int16_t hundred = 100;
};

std::int16_t AcceptAll(char*) { return 0; }

TEST_F(WideValueTest, AValueThatWasNotEditedIsWrittenBackUnchanged) {
  // The cast gives both list elements the same type; a bare nullptr beside a function would leave
  // the loop's list without one.
  for (FieldValidator validator : {static_cast<FieldValidator>(nullptr), AcceptAll}) {
    SCOPED_TRACE(validator == nullptr ? "no validator" : "an accepting validator");
    Unedited values;
    const Unedited before = values;
    Screen form;
    ASSERT_EQ(form.addField(&values.day, 0, 1, 5, 3, 15, 4, FT_DATE, validator), 0);
    ASSERT_EQ(form.addField(&values.integer, 0, 2, 5, 2, 15, 4, FT_INT, validator), 0);
    ASSERT_EQ(form.addField(&values.longInteger, 0, 3, 5, 3, 15, 4, FT_LONG, validator), 0);
    ASSERT_EQ(form.addField(&values.single, 0, 4, 5, 1, 15, 4, FT_FLOAT, validator), 0);
    ASSERT_EQ(form.addField(&values.real, 0, 5, 5, 1, 15, 4, FT_DOUBLE, validator), 0);
    ASSERT_EQ(form.addField(&values.hundred, 0, 6, 5, 2, 15, 4, FT_INT, validator), 0);
    form.show();
    // The key is queued before activate(), which reads it. With no other key sent, the form has to
    // accept all six texts just as show() made them.
    console.pushKeys({FK_ENTER});
    ASSERT_EQ(form.activate(), FK_ENTER);
    EXPECT_EQ(values.day.year, before.day.year);
    EXPECT_EQ(values.day.day, before.day.day);
    EXPECT_EQ(values.day.month, before.day.month);
    EXPECT_EQ(values.integer, before.integer);
    EXPECT_EQ(values.longInteger, before.longInteger);
    EXPECT_EQ(values.single, before.single);
    EXPECT_EQ(values.real, before.real);
    EXPECT_EQ(values.hundred, before.hundred);
  }
}

}  // namespace
