// The field's record, set-up, conversion of the bound variable into edit
// text, drawing, the cursor, and the virtual operations.
#include "toolkit/field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/bound_variables.h"
#include "tests/support/memory_console.h"
#include "toolkit/dtext.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro, Clang through __has_feature. The __has_feature
// test sits in a nested #if because a compiler without it could not parse the call. If neither
// applies, the name stays undefined and counts as 0 in the #if below.
#define VORLAN_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLAN_LEAK_CHECKER 1
#endif
#endif
#if VORLAN_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Cells count from 0 but the console cursor from 1, hence the + 1 for the row further down. The
// two values differ so that swapped coordinates show up.
constexpr std::int16_t kX = 10;
constexpr std::int16_t kY = 5;
// The background is in the high four bits and the foreground in the low four: 1 and 14 give 0x1E.
constexpr std::uint8_t kYellowOnBlue = 0x1E;
constexpr std::uint8_t kConsoleStart = 0x07;  // what installBackend fills the screen with

class FieldTest : public MemoryConsoleTest {
 protected:
  // Not the SetUp hook of GoogleTest: a test has to call it, and one that doesn't works on a field
  // without a buffer. The same type selects the bound variable and the field's type. The result is
  // the field's own: 0 for success, 1 for a null variable, 2 for an unusable size.
  std::int16_t setUp(FieldType type, std::int16_t width, std::int16_t maxLen) {
    return field.setUp(bound.of(type), kX, kY, width, maxLen, 14, 1, type, nullptr);
  }

  // The placeholder keeps a field without a buffer from building a std::string from a null
  // pointer, and makes such a case readable in a failure message.
  std::string text() const { return field.editBuffer != nullptr ? field.editBuffer : "<none>"; }

  // The field's window must show exactly `shown` in the field's colour, and
  // the cells on either side must be untouched.
  void expectWindow(const std::string& shown) {
    EXPECT_EQ(rowText(kX, kY, field.displayWidth), shown);
    for (int cell = 0; cell < field.displayWidth; ++cell) {
      EXPECT_EQ(con::MemoryConsole::colourAt(kX + cell, kY), field.colour) << "cell " << cell;
    }
    EXPECT_EQ(con::MemoryConsole::colourAt(kX - 1, kY), kConsoleStart);
    EXPECT_EQ(con::MemoryConsole::colourAt(kX + field.displayWidth, kY), kConsoleStart);
  }

  // The year comes first in the record but last in the text, so this shows as "7/3/94". `bound` is
  // declared before `field` so that the variable outlives the field that points to it.
  Bound bound{.day = {94, 7, 3}};  // a date with text to empty (see Blank)
  Field field;
};

// What a caller sees of a field made by the first constructor alone: no
// buffer, the int type at the top-left cell in white on black, and the
// one-cell window in insert mode that a form reads. (It is inert: see
// AFieldWithoutBufferIsInert.)
TEST_F(FieldTest, FirstConstructorSetsTheDefaults) {
  EXPECT_EQ(field.returnEditBuffer(), nullptr);
  EXPECT_EQ(field.returnType(), FT_INT);
  // Both start at -1, so a returnPos that failed to write them could not pass for the expected 0.
  std::int16_t x = -1, y = -1;
  field.returnPos(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(field.returnColBits(kColForeground), 15);
  EXPECT_EQ(field.returnColBits(kColBackground), 0);
  EXPECT_EQ(field.returnColBits(kColBlink), 0);
  EXPECT_EQ(field.cursorCol, 1);
  EXPECT_EQ(field.displayWidth, 1);
  EXPECT_EQ(field.insertMode, -1);
}

// Only its address is used: the test below checks that setUp stores the pointer and never triggers
// a call.
std::int16_t AcceptAll(char*) { return 0; }

TEST_F(FieldTest, SetUpStoresItsArgumentsAndStartsEmpty) {
  // Position, width, length and colours are all different numbers, so two swapped arguments can't
  // cancel out.
  ASSERT_EQ(field.setUp(bound.of(FT_LONG), 12, 7, 8, 11, 15, 4, FT_LONG, AcceptAll), 0);
  // The field keeps the address of the caller's variable, so the variable must stay alive as long
  // as the field uses it.
  EXPECT_EQ(field.variable, &bound.longInteger);
  EXPECT_EQ(field.returnType(), FT_LONG);
  EXPECT_EQ(field.colour, 0x4F);
  std::int16_t x = -1, y = -1;
  field.returnPos(x, y);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 7);
  EXPECT_EQ(field.displayWidth, 8);
  EXPECT_EQ(field.maxLength, 11);
  ASSERT_NE(field.returnEditBuffer(), nullptr);
  EXPECT_STREQ(field.returnEditBuffer(), "");
  EXPECT_EQ(field.validator, &AcceptAll);
  // Selector 2 takes the low four bits of 0x4F, which are 15, and selector 3 the background, 4.
  // Selector 1 gives 0.
  EXPECT_EQ(field.returnColBits(2), 15);
  EXPECT_EQ(field.returnColBits(3), 4);
  EXPECT_EQ(field.returnColBits(1), 0);
}

// Each coordinate is raised on its own, and setUp still reports success.
TEST_F(FieldTest, SetUpRaisesNegativePositionsToZero) {
  ASSERT_EQ(field.setUp(bound.of(FT_INT), -3, -1, 4, 4, 15, 0, FT_INT, nullptr), 0);
  EXPECT_EQ(field.xPos, 0);
  EXPECT_EQ(field.yPos, 0);
}

// The first round leaves "-1E-05" with the cursor at its end, minus and exponent marked, and
// overwrite mode on, so there is something to reset. After the second setUp the edit text is
// empty, although the variable still has its value: only show converts it.
TEST_F(FieldTest, SetUpAgainResetsCursorMarksAndModeButNotTheText) {
  ASSERT_EQ(setUp(FT_DOUBLE, 5, 10), 0);
  bound.real = -1e-5;
  field.show();
  field.moveEnd();
  field.insertMode = 0;
  ASSERT_EQ(setUp(FT_DOUBLE, 5, 10), 0);
  EXPECT_EQ(text(), "");
  EXPECT_EQ(field.editPos, 1);
  EXPECT_EQ(field.cursorCol, 1);
  EXPECT_EQ(field.hasMinus, 0);
  EXPECT_EQ(field.hasPoint, 0);
  EXPECT_EQ(field.hasExponent, 0);
  EXPECT_EQ(field.insertMode, -1);
}

// The null check comes before any change. Each argument differs from the first setUp, so a partly
// applied call would show in the members compared below.
TEST_F(FieldTest, NullVariableIsRefusedAndTheFieldKeepsItsBuffer) {
  ASSERT_EQ(setUp(FT_INT, 4, 4), 0);
  char* buffer = field.returnEditBuffer();
  EXPECT_EQ(field.setUp(nullptr, 1, 1, 9, 9, 15, 0, FT_STRING, nullptr), 1);
  EXPECT_EQ(field.returnEditBuffer(), buffer);
  EXPECT_EQ(field.variable, &bound.integer);
  EXPECT_EQ(field.fieldType, FT_INT);
  EXPECT_EQ(field.displayWidth, 4);
}

struct SizeCase {
  const char* name;
  std::int16_t width, maxLen;
};

// The cursor needs at least one cell and one position behind a full text. Length 32767 would need
// position 32768, which an int16_t can't hold. Unlike a null variable, a bad size costs the field
// its earlier buffer.
TEST_F(FieldTest, SizesThatCannotHoldTheCursorLeaveTheFieldWithoutBuffer) {
  const SizeCase cases[] = {
      {"width 0", 0, 5},           {"negative width", -4, 5}, {"maximum length 0", 5, 0},
      {"negative length", 5, -1},  {"both 0", 0, 0},          {"length 32767", 5, 32767},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Field sized;
    // Gives the field a buffer first, so that the null pointer below shows it was dropped and not
    // merely never made.
    ASSERT_EQ(sized.setUp(bound.of(FT_INT), 0, 0, 5, 5, 15, 0, FT_INT, nullptr), 0);
    // The old buffer goes first; the field is inert afterwards.
    EXPECT_EQ(sized.setUp(bound.of(FT_INT), 0, 0, c.width, c.maxLen, 15, 0, FT_INT, nullptr), 2);
    EXPECT_EQ(sized.returnEditBuffer(), nullptr);
    EXPECT_EQ(sized.getFieldAction(), -1);
    EXPECT_EQ(sized.upDate(UD_CHECK | UD_WRITE), -1);
  }
}

// The counterpart of the refused 32767: a text of 32766 characters puts the cursor at 32767, the
// largest int16_t. The vector has 32767 elements, the last of them the terminator.
TEST_F(FieldTest, LargestLengthStillHoldsTheCursorBehindAFullText) {
  std::vector<char> name(32767, 'n');
  name.back() = '\0';
  ASSERT_EQ(field.setUp(name.data(), 0, 0, 80, 32766, 15, 0, FT_STRING, nullptr), 0);
  field.show();
  field.moveEnd();
  EXPECT_EQ(field.editPos, 32767);
  EXPECT_EQ(field.cursorCol, 80);
}

// A constructor has no result to return, so a null edit buffer is how a caller learns that the
// set-up failed, here through a width of 0 and through a null variable.
TEST_F(FieldTest, SecondConstructorSetsUpOrLeavesTheFieldInert) {
  Field made(bound.of(FT_STRING), 3, 4, 10, 20, 15, 1, FT_STRING, nullptr);
  ASSERT_NE(made.returnEditBuffer(), nullptr);
  EXPECT_EQ(made.colour, 0x1F);
  EXPECT_EQ(made.maxLength, 20);

  Field refused(bound.of(FT_STRING), 3, 4, 0, 20, 15, 1, FT_STRING, nullptr);
  EXPECT_EQ(refused.returnEditBuffer(), nullptr);
  Field unbound(nullptr, 3, 4, 10, 20, 15, 1, FT_STRING, nullptr);
  EXPECT_EQ(unbound.returnEditBuffer(), nullptr);
}

// Only the sanitizer build's leak checker can tell a buffer left behind.
TEST_F(FieldTest, DestroyedThroughTheBaseReleasesItsBuffer) {
#if VORLAN_LEAK_CHECKER
  // Deleting through the base pointer reaches Field's destructor, and with it the buffer, only if
  // the base destructor is virtual.
  ANYOBJECT* object = new Field(bound.of(FT_STRING), 0, 0, 10, 100, 15, 0, FT_STRING, nullptr);
  delete object;
  // This form of the check reports leaks and lets the program go on; it returns non-zero when it
  // has found any.
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "memory left behind (its report is above)";
#else
  // Without the leak checker the test could prove nothing, so it is reported as skipped and not as
  // passed.
  GTEST_SKIP() << "the leak checker of the sanitizer build tells a buffer left behind";
#endif
}

struct ConversionCase {
  const char* name;
  FieldType type;
  std::int16_t maxLen;
  // A plain function pointer is enough because the lambdas in the table capture nothing. Each
  // writes only the member of Bound that belongs to its type.
  void (*bind)(Bound&);
  const char* expected;
  std::int16_t minus, point, exponent, slashes;
};

// Floating-point values show six significant digits and a capital E, so 1234567.0 becomes
// "1.23457E+06". Its plus sign sets no mark. "-1E-05" holds two minus signs but hasMinus is a
// flag, so it is -1 and not a count.
const ConversionCase kConversions[] = {
    {"date", FT_DATE, 10, [](Bound& b) { b.day = {94, 7, 3}; }, "7/3/94", 0, 0, 0, 2},
    {"date, four-digit year", FT_DATE, 10, [](Bound& b) { b.day = {1994, 7, 3}; }, "7/3/1994", 0, 0, 0, 2},
    {"date, negative day", FT_DATE, 10, [](Bound& b) { b.day = {94, -56, 1}; }, "-56/1/94", 0, 0, 0, 2},
    {"int", FT_INT, 6, [](Bound& b) { b.integer = -5; }, "-5", -1, 0, 0, 0},
    {"int, smallest", FT_INT, 6, [](Bound& b) { b.integer = -32768; }, "-32768", -1, 0, 0, 0},
    {"long, smallest", FT_LONG, 11, [](Bound& b) { b.longInteger = INT32_MIN; }, "-2147483648", -1, 0, 0, 0},
    {"float 0.1", FT_FLOAT, 10, [](Bound& b) { b.single = 0.1f; }, "0.1", 0, -1, 0, 0},
    {"float, small", FT_FLOAT, 10, [](Bound& b) { b.single = -1e-5f; }, "-1E-05", -1, 0, -1, 0},
    {"double in exponent form", FT_DOUBLE, 12, [](Bound& b) { b.real = 1234567.0; }, "1.23457E+06", 0, -1, -1, 0},
    {"double zero", FT_DOUBLE, 12, [](Bound& b) { b.real = 0.0; }, "0", 0, 0, 0, 0},
    {"string", FT_STRING, 20, [](Bound& b) { std::strcpy(b.text, "LEVELS2.WAD"); }, "LEVELS2.WAD", 0, 0, 0, 0},
    // A number or date whose text is longer than maxLength is kept whole, so
    // that it is written back unchanged; the marks follow the whole text.
    {"int 100 in 2", FT_INT, 2, [](Bound& b) { b.integer = 100; }, "100", 0, 0, 0, 0},
    {"long -42 in 1", FT_LONG, 1, [](Bound& b) { b.longInteger = -42; }, "-42", -1, 0, 0, 0},
    {"double in exponent form in 6", FT_DOUBLE, 6, [](Bound& b) { b.real = 1234567.0; }, "1.23457E+06", 0, -1, -1, 0},
    {"float 2.5 in 1", FT_FLOAT, 1, [](Bound& b) { b.single = 2.5f; }, "2.5", 0, -1, 0, 0},
    {"date with a long year in 5", FT_DATE, 5, [](Bound& b) { b.day = {1994, 7, 3}; }, "7/3/1994", 0, 0, 0, 2},
    {"date in 3", FT_DATE, 3, [](Bound& b) { b.day = {1994, 7, 3}; }, "7/3/1994", 0, 0, 0, 2},
    // A string's variable holds no more than maxLength characters.
    {"long string", FT_STRING, 10, [](Bound& b) { std::strcpy(b.text, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"); }, "ABCDEFGHIJ", 0, 0, 0, 0},
};

TEST_F(FieldTest, ShowConvertsTheVariableAndMarksItsText) {
  for (const ConversionCase& c : kConversions) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(setUp(c.type, 12, c.maxLen), 0);
    // The value is written after setUp, so the expected text can only appear if show reads the
    // variable at the moment of the call.
    c.bind(bound);
    field.show();
    EXPECT_EQ(text(), c.expected);
    EXPECT_EQ(field.hasMinus, c.minus);
    EXPECT_EQ(field.hasPoint, c.point);
    EXPECT_EQ(field.hasExponent, c.exponent);
    EXPECT_EQ(field.slashCount, c.slashes);
    EXPECT_EQ(field.editPos, 1);
    EXPECT_EQ(field.cursorCol, 1);
  }
}

// hasMinus is set by hand to a value the text does not justify, so a show that recomputed or
// cleared the marks would be noticed. The text's point and 'e' must not set any either.
TEST_F(FieldTest, AStringFieldKeepsItsMarks) {
  ASSERT_EQ(setUp(FT_STRING, 12, 12), 0);
  field.hasMinus = -1;
  std::strcpy(bound.text, "no marks.e");
  field.show();
  EXPECT_EQ(field.hasMinus, -1);
  EXPECT_EQ(field.hasPoint, 0);
  EXPECT_EQ(field.hasExponent, 0);
}

TEST_F(FieldTest, AStringArrayIsReadNoFurtherThanTheFieldHolds) {
  // An array of exactly maxLength characters and no terminator.
  char name[4] = {'a', 'b', 'c', 'd'};
  // Length 4 equals the array's size while the window has 6 cells. Reading a fifth character to
  // look for a terminator or to fill the window would run past the array.
  ASSERT_EQ(field.setUp(name, kX, kY, 6, 4, 14, 1, FT_STRING, nullptr), 0);
  field.show();
  EXPECT_EQ(text(), "abcd");
}

// A value outside FieldType names no type: such a field holds no more than
// its maximum length, shows an empty text, takes digits alone and stores
// nothing into its variable.
TEST_F(FieldTest, AFieldOfNoKnownTypeShowsNothingTakesDigitsAndStoresNothing) {
  // One value just above the last enumerator, one below the first and one far outside.
  for (const int value : {FT_STRING + 1, -1, 100}) {
    SCOPED_TRACE(value);
    const auto type = static_cast<FieldType>(value);
    unsigned char variable[16];
    // A fixed pattern in all 16 bytes lets the comparison at the end notice a write of any size.
    std::memset(variable, 0x5A, sizeof variable);
    ASSERT_EQ(field.setUp(variable, kX, kY, 10, 8, 14, 1, type, nullptr), 0);
    EXPECT_EQ(field.returnBufferLength(), 8);
    field.show();
    EXPECT_EQ(text(), "");
    // Of these characters only '1' and '2' are taken; the sign, slash, point, exponent letters,
    // blank and 'a' are refused.
    for (const char c : std::string("1-/.eE a2")) field.editField(c);
    EXPECT_EQ(text(), "12");
    // Storing nothing still counts as success: the result is 0, and not the -1 of a field without
    // a buffer.
    EXPECT_EQ(field.upDate(UD_CHECK | UD_WRITE), 0);
    EXPECT_EQ(std::vector<unsigned char>(variable, variable + sizeof variable),
              std::vector<unsigned char>(sizeof variable, 0x5A));
  }
}

TEST_F(FieldTest, ShowDrawsTheWindowInTheFieldsColourWithBlanksBehindTheText) {
  ASSERT_EQ(setUp(FT_INT, 5, 6), 0);
  bound.integer = 3;
  field.show();
  EXPECT_EQ(field.colour, kYellowOnBlue);
  expectWindow("3    ");
}

TEST_F(FieldTest, ANameLongerThanTheWindowShowsItsStart) {
  ASSERT_EQ(setUp(FT_STRING, 40, 50), 0);
  const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrs";  // 45 characters
  std::strcpy(bound.text, name.c_str());
  field.show();
  expectWindow(name.substr(0, 40));
}

// End on "abcdefg" in 5 cells gives position 8, column 5, so the window starts at index 3. The new
// text is just as long and still reaches the cursor, so show keeps that start and draws "DEFG ".
TEST_F(FieldTest, ShowRedrawsFromTheWindowsCurrentStart) {
  ASSERT_EQ(setUp(FT_STRING, 5, 10), 0);
  std::strcpy(bound.text, "abcdefg");
  field.show();
  field.moveEnd();
  std::strcpy(bound.text, "ABCDEFG");
  field.show();
  expectWindow("DEFG ");
}

// Starts from "7/3/94" with two slashes counted, the cursor at the end and overwrite mode on, so
// each reset changes something. The mode is the one thing that must survive.
TEST_F(FieldTest, BlankEmptiesTheTextAndTheWindowButKeepsTheMode) {
  ASSERT_EQ(setUp(FT_DATE, 8, 10), 0);
  field.show();
  field.moveEnd();
  field.insertMode = 0;
  field.blank();
  EXPECT_EQ(text(), "");
  EXPECT_EQ(field.slashCount, 0);
  EXPECT_EQ(field.editPos, 1);
  EXPECT_EQ(field.cursorCol, 1);
  EXPECT_EQ(field.insertMode, 0);
  expectWindow("        ");
}

TEST_F(FieldTest, BlankClearsTheNumberMarks) {
  ASSERT_EQ(setUp(FT_DOUBLE, 8, 10), 0);
  bound.real = -1e-5;
  field.show();
  field.blank();
  EXPECT_EQ(field.hasMinus, 0);
  EXPECT_EQ(field.hasPoint, 0);
  EXPECT_EQ(field.hasExponent, 0);
}

// The start index counts from 0: index 3 of "abcdef" leaves "def" and one blank. Index 6, the
// text's length, is still allowed and gives blanks only.
TEST_F(FieldTest, RedrawStringShowsTheTextFromItsStartIndex) {
  ASSERT_EQ(setUp(FT_STRING, 4, 10), 0);
  std::strcpy(bound.text, "abcdef");
  field.show();
  field.redrawString(3);
  expectWindow("def ");
  field.redrawString(6);
  expectWindow("    ");
  EXPECT_EQ(con::wherex(), 1);  // drawing never moves the console cursor
  EXPECT_EQ(con::wherey(), 1);
}

struct ActiveCase {
  const char* name;
  std::int16_t insertMode, cursorCol;
  int shape;
};

TEST_F(FieldTest, ShowActiveShapesAndPlacesTheCursor) {
  const ActiveCase cases[] = {
      {"insert, first cell", -1, 1, con::kNormalCursor},
      {"overwrite, third cell", 0, 3, con::kSolidCursor},
      {"any non-zero mode inserts", 1, 2, con::kNormalCursor},
  };
  ASSERT_EQ(setUp(FT_STRING, 5, 10), 0);
  std::strcpy(bound.text, "abcdef");
  field.show();
  for (const ActiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    field.insertMode = c.insertMode;
    // Keeping both equal leaves the window at index 0, so only the cursor's column changes from
    // case to case.
    field.cursorCol = field.editPos = c.cursorCol;
    field.showActive();
    EXPECT_EQ(con::cursorShape(), c.shape);
    EXPECT_EQ(con::wherex(), kX + c.cursorCol);
    EXPECT_EQ(con::wherey(), kY + 1);
  }
}

struct SpecialCase {
  const char* text;
  std::int16_t kind, expected;
};

// Kind 0 looks for a minus, 1 for a point and 2 for 'e' or 'E'; any other kind finds nothing. Only
// the text passed in counts, so the field needs no set-up.
TEST_F(FieldTest, CheckSpecialCharsFindsEachKind) {
  const SpecialCase cases[] = {
      {"12-", 0, -1}, {"12", 0, 0},   {"1.5", 1, -1}, {"15", 1, 0},  {"1e5", 2, -1},
      {"1E5", 2, -1}, {"15", 2, 0},   {"-.e", 3, 0},  {"-.e", -1, 0}, {"", 0, 0},
  };
  for (const SpecialCase& c : cases) {
    EXPECT_EQ(field.checkSpecialChars(c.text, c.kind), c.expected)
        << '"' << c.text << "\" kind " << c.kind;
  }
}

// Calls the operations on a field that was never set up. The screen is copied beforehand and two
// keys are queued, so drawing, moving the cursor or reading a key would be noticed at the end.
TEST_F(FieldTest, AFieldWithoutBufferIsInert) {
  std::uint8_t before[con::kBufferBytes];
  std::memcpy(before, con::TextBuffer, sizeof before);
  console.pushKeys({'1', FK_TAB});

  field.show();
  field.blank();
  field.redrawString(0);
  field.typeConvertToBuffer();
  field.showActive();
  field.moveHome();
  field.moveEnd();
  EXPECT_EQ(field.editField('7'), '7');
  EXPECT_EQ(field.editField(FK_INSERT), FK_INSERT);
  EXPECT_EQ(field.manipulateField('7', MF_PUT), 0);
  EXPECT_EQ(field.manipulateField(0, MF_RIGHT), 0);
  // On a field with a buffer an unknown action redraws and returns -1; without one it has to give
  // 0 like the others.
  EXPECT_EQ(field.manipulateField(0, 9), 0);
  EXPECT_EQ(field.getFieldAction(), -1);
  date record{1, 2, 3};
  EXPECT_EQ(field.dateFormatCheck(record, UD_CHECK | UD_WRITE), -1);
  for (std::uint8_t flags : {0, 1, 2, 3}) EXPECT_EQ(field.upDate(flags), -1);

  EXPECT_EQ(std::memcmp(before, con::TextBuffer, sizeof before), 0);
  EXPECT_EQ(con::wherex(), 1);
  EXPECT_EQ(con::wherey(), 1);
  EXPECT_EQ(con::cursorShape(), con::kNormalCursor);
  EXPECT_EQ(field.insertMode, -1);
  EXPECT_EQ(field.editPos, 1);
  EXPECT_EQ(console.keysLeft(), 2u);  // no key was read
}

// A field that records the virtual calls its own operations make.
class WatchedField : public Field {
 public:
  // Records first and then passes the call on, so the watched field behaves like a plain one and
  // later keys meet a normal state.
  std::int16_t manipulateField(std::int16_t value, std::int16_t action) override {
    actions.push_back(action);
    return Field::manipulateField(value, action);
  }
  void showActive() override {
    ++activations;
    Field::showActive();
  }

  std::vector<std::int16_t> actions;
  int activations = 0;
};

struct DispatchCase {
  const char* name;
  std::int16_t key;
  std::vector<std::int16_t> actions;
  int activations;
};

// Each case starts with "123" and the cursor on the '3', where there is room to insert and
// something to delete or step over on both sides. The letter is refused before any put, so it
// records no action.
TEST_F(FieldTest, EditingGoesThroughTheVirtualOperations) {
  const DispatchCase cases[] = {
      {"a typed digit", '7', {MF_PUT}, 0},
      {"a refused letter", 'x', {}, 0},
      {"Backspace", FK_BACKSPACE, {MF_DELETE_BACK}, 0},
      {"Delete", FK_DELETE, {MF_DELETE_HERE}, 0},
      {"Left", FK_LEFT, {MF_LEFT}, 0},
      {"Right", FK_RIGHT, {MF_RIGHT}, 0},
      {"Home", FK_HOME, {}, 1},
      {"End", FK_END, {}, 1},
      {"Insert", FK_INSERT, {}, 1},
      {"Tab", FK_TAB, {}, 0},
  };
  for (const DispatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    WatchedField watched;
    ASSERT_EQ(watched.setUp(bound.of(FT_INT), kX, kY, 5, 5, 15, 0, FT_INT, nullptr), 0);
    bound.integer = 123;
    watched.show();
    watched.moveEnd();
    watched.editField(FK_LEFT);
    // The preparation above makes virtual calls of its own; clearing here leaves only those of the
    // key under test.
    watched.actions.clear();
    watched.activations = 0;

    watched.editField(c.key);
    EXPECT_EQ(watched.actions, c.actions);
    EXPECT_EQ(watched.activations, c.activations);
  }
}

TEST_F(FieldTest, AnOverriddenManipulateFieldDecidesTheMarks) {
  // A field that refuses every put: a refused put sets no mark.
  class RefusingField : public Field {
   public:
    std::int16_t manipulateField(std::int16_t value, std::int16_t action) override {
      return action == MF_PUT ? std::int16_t{0} : Field::manipulateField(value, action);
    }
  } refusing;
  ASSERT_EQ(refusing.setUp(bound.of(FT_FLOAT), kX, kY, 5, 5, 15, 0, FT_FLOAT, nullptr), 0);
  // Each is the first of its kind and would be accepted by a float field, so only the put's result
  // of 0 can keep the marks clear. editField must therefore set a mark after a successful put, not
  // before it.
  for (std::int16_t key : {'-', '.', 'e'}) refusing.editField(key);
  EXPECT_STREQ(refusing.returnEditBuffer(), "");
  EXPECT_EQ(refusing.hasMinus, 0);
  EXPECT_EQ(refusing.hasPoint, 0);
  EXPECT_EQ(refusing.hasExponent, 0);
}

}  // namespace
