// The field's check of its edit text and the write-back into the bound
// variable, with the date check.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "tests/support/memory_console.h"
#include "toolkit/field.h"

namespace {

constexpr std::uint8_t kCheck = UD_CHECK;
constexpr std::uint8_t kWrite = UD_WRITE;
constexpr std::uint8_t kBoth = UD_CHECK | UD_WRITE;

struct RealCase;

class FieldUpdateTest : public MemoryConsoleTest {
 protected:
  // Sets up a field of the type on the variable and gives it the edit text.
  void make(FieldType type, void* variable, const char* text, FieldValidator check = nullptr) {
    ASSERT_EQ(field.setUp(variable, 0, 0, 20, 30, 15, 0, type, check), 0);
    ASSERT_LT(std::strlen(text), 31u);
    std::strcpy(field.returnEditBuffer(), text);
  }

  // Runs every real case on a field of the type (below).
  template <typename Real>
  void expectRealsTestedThenStored(FieldType type, std::int16_t RealCase::*result);

  Field field;
};

struct DateCase {
  const char* text;
  std::uint8_t flags;
  std::int16_t result;
  date stored;  // what the record holds afterwards; it starts as {1, 1, 1}
};

constexpr date kUntouched{1, 1, 1};

const DateCase kDates[] = {
    {"29/2/96", kBoth, 0, {96, 29, 2}},
    {"7/3/1994", kBoth, 0, {1994, 7, 3}},
    {"31/12/0", kBoth, 0, {0, 31, 12}},
    {"29/2/1900", kBoth, 0, {1900, 29, 2}},  // the four-year rule alone
    {"29/2/93", kBoth, 7, kUntouched},
    {"31/4/94", kBoth, 6, kUntouched},
    {"0/4/94", kBoth, 6, kUntouched},
    {"30/2/96", kBoth, 6, kUntouched},
    {"1/13/94", kBoth, 5, kUntouched},
    {"1/0/94", kBoth, 5, kUntouched},
    {"12/3", kBoth, 1, kUntouched},
    {"1294", kBoth, 1, kUntouched},
    {"", kBoth, 1, kUntouched},
    {"1/2/3/4", kBoth, 1, kUntouched},
    {"/3/94", kBoth, 2, kUntouched},
    {"12//94", kBoth, 3, kUntouched},
    {"12/3/", kBoth, 4, kUntouched},
    {"1-2.94", kBoth, 0, {94, 1, 2}},  // any non-digit separates
    {"257/1/94", kBoth, 0, {94, 1, 1}},  // the day keeps its low 8 bits
    {"200/1/94", kBoth, 6, kUntouched},  // day -56
    {"1/258/94", kBoth, 0, {94, 1, 2}},
    {"2/1/65537", kBoth, 0, {1, 2, 1}},  // the year keeps its low 16 bits
    {"1/1/40000", kBoth, 0, {-25536, 1, 1}},
    {"29/2/-4", kBoth, 1, kUntouched},  // '-' is a third separator
    {"1/1/99999999999", kBoth, 0, {-1, 1, 1}},  // saturates at the 32-bit range first
    {"40/40/94", kWrite, 0, {94, 40, 40}},
    {"12/3", kWrite, 1, kUntouched},
    {"12//94", kWrite, 3, kUntouched},
    {"29/2/93", kCheck, 7, kUntouched},
    {"29/2/96", kCheck, 0, kUntouched},
    {"29/2/96", 0, 0, kUntouched},
    {"29/2/96", 0xFC, 0, kUntouched},  // other bits are ignored
};

TEST_F(FieldUpdateTest, DateTextIsParsedTestedAndStored) {
  for (const DateCase& c : kDates) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" flags " + std::to_string(c.flags));
    date record = kUntouched;
    make(FT_DATE, &record, c.text);
    EXPECT_EQ(field.upDate(c.flags), c.result);
    EXPECT_EQ(record.year, c.stored.year);
    EXPECT_EQ(record.day, c.stored.day);
    EXPECT_EQ(record.month, c.stored.month);
    EXPECT_STREQ(field.returnEditBuffer(), c.text);  // the text stays as typed
  }
}

TEST_F(FieldUpdateTest, DateFormatCheckWorksOnTheRecordItIsGiven) {
  date bound = kUntouched;
  date other = kUntouched;
  make(FT_DATE, &bound, "7/3/94");
  EXPECT_EQ(field.dateFormatCheck(other, kBoth), 0);
  EXPECT_EQ(other.day, 7);
  EXPECT_EQ(other.month, 3);
  EXPECT_EQ(other.year, 94);
  EXPECT_EQ(bound.day, 1);
}

struct IntegerCase {
  const char* text;
  std::int32_t longValue;
  std::int16_t intValue;
};

const IntegerCase kIntegers[] = {
    {"5", 5, 5},
    {"5-", 5, 5},
    {"-5", -5, -5},
    {"", 0, 0},
    {"-", 0, 0},
    {"--5", 0, 0},
    {"  +12", 12, 12},
    {"\t-7x9", -7, -7},
    {"12abc", 12, 12},
    {"007", 7, 7},
    {"32767", 32767, 32767},
    {"32768", 32768, -32768},
    {"70000", 70000, 4464},
    {"-70000", -70000, -4464},
    {"2147483647", 2147483647, -1},
    {"2147483648", 2147483647, -1},
    {"-2147483648", INT32_MIN, 0},
    {"-2147483649", INT32_MIN, 0},
    {"4294967296", 2147483647, -1},  // a 32-bit sum of its digits would wrap to 0
    {"-4294967297", INT32_MIN, 0},
    {"99999999999999999999999", 2147483647, -1},
    {"-99999999999999999999999", INT32_MIN, 0},
};

TEST_F(FieldUpdateTest, IntegerTextIsStoredWithoutATest) {
  for (const IntegerCase& c : kIntegers) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    std::int32_t longValue = 99;
    make(FT_LONG, &longValue, c.text);
    EXPECT_EQ(field.upDate(kCheck), 0);
    EXPECT_EQ(longValue, 99);
    EXPECT_EQ(field.upDate(kBoth), 0);
    EXPECT_EQ(longValue, c.longValue);

    std::int16_t intValue = 99;
    make(FT_INT, &intValue, c.text);
    EXPECT_EQ(field.upDate(kCheck), 0);
    EXPECT_EQ(intValue, 99);
    EXPECT_EQ(field.upDate(kWrite), 0);
    EXPECT_EQ(intValue, c.intValue);
  }
}

struct RealCase {
  const char* text;
  std::int16_t floatResult, doubleResult;
  double value;  // stored by a write after a passed check
};

const RealCase kReals[] = {
    {"1.5", 0, 0, 1.5},
    {"-2.25", 0, 0, -2.25},
    {"0", 0, 0, 0.0},
    {"", 0, 0, 0.0},  // the conversion stops at the end at once
    {"-0", 0, 0, -0.0},
    {"1e3", 0, 0, 1000.0},
    {"-1E-05", 0, 0, -1e-5},
    {"3.37e38", 0, 0, 3.37e38},
    {"-3.37E+38", 0, 0, -3.37e38},
    {"8.43e-37", 0, 0, 8.43e-37},
    {"1e39", -2, 0, 1e39},
    {"-1e39", -2, 0, -1e39},
    {"3.38e38", -2, 0, 3.38e38},
    {"1e-40", -2, 0, 1e-40},
    {"8.42e-37", -2, 0, 8.42e-37},
    {"1.5x", -1, -1, 0},
    {"3x", -1, -1, 0},
    {"1e39x", -2, -1, 0},  // the float's range comes before the stop
    {"-", -1, -1, 0},
    {".", -1, -1, 0},
    {"e5", -1, -1, 0},
    {"1.5-", -1, -1, 0},
    {"1e999", -2, -2, 0},
    {"1e-400", -2, -2, 0},  // underflow is a range error too
};

// A check alone leaves the variable as it was; a check and write stores the
// value only when the check passes.
template <typename Real>
void FieldUpdateTest::expectRealsTestedThenStored(FieldType type, std::int16_t RealCase::*result) {
  for (const RealCase& c : kReals) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    Real value = 99;
    make(type, &value, c.text);
    EXPECT_EQ(field.upDate(kCheck), c.*result);
    EXPECT_EQ(value, Real{99});
    EXPECT_EQ(field.upDate(kBoth), c.*result);
    EXPECT_EQ(value, c.*result == 0 ? static_cast<Real>(c.value) : Real{99});
  }
}

TEST_F(FieldUpdateTest, FloatTextIsTestedInOrderThenStored) {
  expectRealsTestedThenStored<float>(FT_FLOAT, &RealCase::floatResult);
}

TEST_F(FieldUpdateTest, DoubleTextIsTestedInOrderThenStored) {
  expectRealsTestedThenStored<double>(FT_DOUBLE, &RealCase::doubleResult);
}

TEST_F(FieldUpdateTest, ARangeErrorIsResetAndDoesNotReachTheNextField) {
  double huge = 0;
  make(FT_DOUBLE, &huge, "1e999");
  EXPECT_EQ(field.upDate(kBoth), -2);
  EXPECT_EQ(errno, 0);

  double fine = 0;
  Field next;
  ASSERT_EQ(next.setUp(&fine, 0, 1, 10, 10, 15, 0, FT_DOUBLE, nullptr), 0);
  std::strcpy(next.returnEditBuffer(), "2.5");
  errno = ERANGE;  // a range error left over from elsewhere
  EXPECT_EQ(next.upDate(kBoth), 0);
  EXPECT_EQ(fine, 2.5);
}

struct UncheckedCase {
  const char* text;
  float single;
  double real;
};

TEST_F(FieldUpdateTest, AWriteWithoutTheCheckStoresAValueOfTheVariablesType) {
  // A float gets what rounding the double to nearest gives: beyond the
  // largest float up to half its last place, the largest float; from there
  // on, infinity of the value's sign.
  const UncheckedCase cases[] = {
      {"1e39", HUGE_VALF, 1e39},
      {"-1e39", -HUGE_VALF, -1e39},
      {"3.4028235e38", FLT_MAX, 3.4028235e38},
      {"-3.4028235e38", -FLT_MAX, -3.4028235e38},
      {"3.4028235677973366e38", HUGE_VALF, 3.4028235677973366e38},  // exactly half-way: even
      {"3.4028235677973362e38", FLT_MAX, 3.4028235677973362e38},    // the double just below
      {"-3.4028236e38", -HUGE_VALF, -3.4028236e38},
      {"1e999", HUGE_VALF, HUGE_VAL},
      {"1e-40", 1e-40f, 1e-40},
      {"2.5x", 2.5f, 2.5},
  };
  for (const UncheckedCase& c : cases) {
    SCOPED_TRACE(c.text);
    float single = 0;
    make(FT_FLOAT, &single, c.text);
    EXPECT_EQ(field.upDate(kWrite), 0);
    EXPECT_EQ(single, c.single);
    double real = 0;
    make(FT_DOUBLE, &real, c.text);
    errno = 0;
    EXPECT_EQ(field.upDate(kWrite), 0);
    EXPECT_EQ(real, c.real);
    EXPECT_EQ(errno, 0);
  }
}

TEST_F(FieldUpdateTest, AStringIsCopiedOnlyByAWrite) {
  char name[31] = "old";
  make(FT_STRING, name, "LEVELS2.WAD");
  EXPECT_EQ(field.upDate(kCheck), 0);
  EXPECT_STREQ(name, "old");
  EXPECT_EQ(field.upDate(kBoth), 0);
  EXPECT_STREQ(name, "LEVELS2.WAD");
  EXPECT_NE(static_cast<void*>(name), static_cast<void*>(field.returnEditBuffer()));
}

TEST_F(FieldUpdateTest, AFullStringFitsTheArrayOfMaxLengthPlusOne) {
  char name[6] = "";
  ASSERT_EQ(field.setUp(name, 0, 0, 5, 5, 15, 0, FT_STRING, nullptr), 0);
  std::strcpy(field.returnEditBuffer(), "ABCDE");
  EXPECT_EQ(field.upDate(kWrite), 0);
  EXPECT_STREQ(name, "ABCDE");
}

// Validators for the tests: what they saw and how often they ran.
int validatorCalls = 0;
char* validatorSaw = nullptr;

std::int16_t refuseWith5(char* text) {
  ++validatorCalls;
  validatorSaw = text;
  return 5;
}

std::int16_t acceptAll(char* text) {
  ++validatorCalls;
  validatorSaw = text;
  return 0;
}

struct ValidatedCase {
  const char* name;
  FieldType type;
  const char* text;
};

TEST_F(FieldUpdateTest, AValidatorRefusesBeforeAnyConversion) {
  const ValidatedCase cases[] = {
      {"date", FT_DATE, "7/3/94"},     {"int", FT_INT, "12"},         {"long", FT_LONG, "12"},
      {"float", FT_FLOAT, "1e39"},     {"double", FT_DOUBLE, "1.5"},  {"string", FT_STRING, "abc"},
      {"bad date", FT_DATE, "12/3"},
  };
  for (const ValidatedCase& c : cases) {
    SCOPED_TRACE(c.name);
    alignas(double) char variable[32] = "untouched";
    make(c.type, variable, c.text, refuseWith5);
    validatorCalls = 0;
    EXPECT_EQ(field.upDate(kBoth), 5);
    EXPECT_EQ(field.upDate(kCheck), 5);
    EXPECT_EQ(validatorCalls, 2);
    EXPECT_EQ(validatorSaw, field.returnEditBuffer());  // the text itself, not a copy
    EXPECT_STREQ(variable, "untouched");
  }
}

TEST_F(FieldUpdateTest, AWriteAloneDoesNotRunTheValidator) {
  std::int16_t value = 0;
  make(FT_INT, &value, "42", refuseWith5);
  validatorCalls = 0;
  EXPECT_EQ(field.upDate(kWrite), 0);
  EXPECT_EQ(validatorCalls, 0);
  EXPECT_EQ(value, 42);
}

TEST_F(FieldUpdateTest, AnAcceptingValidatorLetsTheTypeDecide) {
  float value = 0;
  make(FT_FLOAT, &value, "1e39", acceptAll);
  validatorCalls = 0;
  EXPECT_EQ(field.upDate(kBoth), -2);
  EXPECT_EQ(validatorCalls, 1);
}

std::int16_t fillWithoutTerminator(char* text) {
  // Overwrites the whole buffer of maxLength + 1 bytes, terminator included.
  std::memset(text, 'x', 31);
  return 0;
}

std::int16_t emptyTheText(char* text) {
  text[0] = '\0';
  return 0;
}

TEST_F(FieldUpdateTest, AValidatorThatChangesTheTextLeavesAUsableField) {
  char name[31] = "";
  make(FT_STRING, name, "abc", fillWithoutTerminator);
  EXPECT_EQ(field.upDate(kBoth), 0);
  EXPECT_EQ(std::strlen(field.returnEditBuffer()), 30u);
  EXPECT_EQ(std::strlen(name), 30u);

  make(FT_STRING, name, "abc", emptyTheText);
  field.moveEnd();
  EXPECT_EQ(field.upDate(kCheck), 0);
  EXPECT_EQ(field.editPos, 1);
  EXPECT_EQ(field.cursorCol, 1);
  EXPECT_EQ(field.editField('z'), 'z');
  EXPECT_STREQ(field.returnEditBuffer(), "z");
}

}  // namespace
