// The runtime's strtod beside glibc's: the same value (bit for bit), the
// same end of the number and the same range error.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "dos/lib/convert.h"
#include "tests/support/double_bits.h"
#include "tests/support/row_name.h"

namespace {

struct Converted {
  std::uint64_t bits;
  bool notANumber;
  bool negative;
  long end;    // characters taken
  bool range;  // errno was set to ERANGE
};

template <typename Function>
Converted Convert(Function function, const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const double value = function(text.c_str(), &end);
  Converted result{};
  std::memcpy(&result.bits, &value, sizeof value);
  result.notANumber = std::isnan(value);
  result.negative = std::signbit(value);
  result.end = end - text.c_str();
  result.range = errno == ERANGE;
  return result;
}

// A NaN's payload is the library's own choice; every other value is
// compared bit for bit.
::testing::AssertionResult SameAsGlibc(const std::string& text) {
  const Converted ours = Convert(vrt::strtod, text);
  const Converted glibc = Convert(static_cast<double (*)(const char*, char**)>(std::strtod), text);
  const bool sameValue = ours.notANumber ? glibc.notANumber && ours.negative == glibc.negative
                                         : ours.bits == glibc.bits;
  if (sameValue && ours.end == glibc.end && ours.range == glibc.range) {
    return ::testing::AssertionSuccess();
  }
  char detail[256];
  std::snprintf(detail, sizeof detail, "ours %016llx end %ld range %d; glibc %016llx end %ld range %d",
                static_cast<unsigned long long>(ours.bits), ours.end, ours.range,
                static_cast<unsigned long long>(glibc.bits), glibc.end, glibc.range);
  return ::testing::AssertionFailure() << "\"" << text << "\": " << detail;
}

struct TextCase {
  const char* name;
  const char* text;
};

void PrintTo(const TextCase& row, std::ostream* out) { *out << row.name; }

const TextCase kTexts[] = {
    {"Integer", "42"},
    {"Fraction", "0.1"},
    {"LeadingBlanksAndSign", " \t\n-12.5"},
    {"PlusSign", "+7"},
    {"Exponent", "1.5e3"},
    {"UpperExponentNegative", "25E-2"},
    {"PointOnly", "."},
    {"PointThenExponent", ".e1"},
    {"TrailingPoint", "5."},
    {"LeadingPoint", ".5"},
    {"ExponentWithoutDigits", "1e+"},
    {"ExponentLetterOnly", "1e"},
    {"StopsAtALetter", "12abc"},
    {"Empty", ""},
    {"SignOnly", "-"},
    {"NoNumber", "abc"},
    {"NegativeZero", "-0"},
    {"ZeroWithHugeExponent", "0e99999999999"},
    {"Overflow", "1e309"},
    {"NegativeOverflow", "-1e400"},
    {"HugeExponent", "1e99999999999999999999"},
    {"LargestDouble", "1.7976931348623157e308"},
    {"JustBelowOverflowRounding", "1.7976931348623158e308"},
    {"RoundsToInfinity", "1.7976931348623159e308"},
    {"Underflow", "1e-400"},
    {"HalfSmallestSubnormalIsZero", "2.4703282292062327e-324"},
    {"AboveHalfSmallestSubnormal", "2.4703282292062328e-324"},
    {"SmallestSubnormal", "4.9406564584124654e-324"},
    {"Subnormal", "1e-310"},
    {"SmallestNormal", "2.2250738585072014e-308"},
    {"BelowSmallestNormal", "2.2250738585072011e-308"},
    {"RoundsUpToSmallestNormal", "2.2250738585072013e-308"},
    {"HalfwayRoundsToEven", "9007199254740993"},
    {"HalfwayPlusALittle", "9007199254740993.0000000000000000001"},
    {"LongZeros", "0.0000000000000000000000000000000000000000000000000001e52"},
    {"ManyDigits",
     "3.1415926535897932384626433832795028841971693993751058209749445923078164062862089986"},
    {"Infinity", "inf"},
    {"InfinityWord", "-Infinity"},
    {"InfinityCut", "infinit"},
    {"NotANumber", "nan"},
    {"NotANumberWithPayload", "NaN(0x1f_a)"},
    {"NotANumberUnclosed", "nan(12"},
    {"Hex", "0x1p-1074"},
    {"HexFraction", "0X1.8P1"},
    {"HexLargest", "0x1.fffffffffffffp1023"},
    {"HexOverflowRounding", "0x1.fffffffffffff8p1023"},
    {"HexNoDigits", "0x"},
    {"HexPointOnly", "0x.p1"},
    {"HexExponentWithoutDigits", "0x1p"},
    {"HexLongMantissa", "0x1.000000000000080000000001p0"},
    {"HexSubnormalTie", "0x0.00000000000018p-1022"},
    {"FieldFloatLimit", "3.37E+38"},
};

class StrtodTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(StrtodTexts, ConvertAsGlibcDoes) { EXPECT_TRUE(SameAsGlibc(GetParam().text)); }

INSTANTIATE_TEST_SUITE_P(Texts, StrtodTexts, ::testing::ValuesIn(kTexts),
                         RowName());

// Every double printed with 17 digits reads back as itself; shorter and
// longer texts round as glibc rounds them.
TEST(StrtodSweep, PrintedDoublesConvertAsGlibc) {
  std::mt19937_64 random(7);
  int failures = 0;
  for (int i = 0; i < 30000 && failures < 10; ++i) {
    const double value = FromBits(random());
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", static_cast<int>(random() % 20), value);
    const ::testing::AssertionResult same = SameAsGlibc(text);
    if (!same) {
      ++failures;
      ADD_FAILURE() << same.message();
    }
  }
}

// The exact midpoints between neighbouring doubles, which only a correct
// rounding gets right: on the point ties go to even; a digit more above or
// below decides.
TEST(StrtodSweep, MidpointsRoundAsGlibc) {
  std::mt19937_64 random(9);
  int failures = 0;
  for (int i = 0; i < 3000 && failures < 10; ++i) {
    const double low = std::fabs(FromBits(random()));
    if (!std::isfinite(low)) continue;
    const double high = std::nextafter(low, HUGE_VAL);
    // x87's long double holds the midpoint of two doubles exactly.
    const long double middle = (static_cast<long double>(low) + high) / 2;
    char text[1200];
    std::snprintf(text, sizeof text, "%.800Le", middle);
    char* mark = std::strchr(text, 'e');
    ASSERT_NE(mark, nullptr);
    const std::string mantissa(text, mark);
    const std::string exponent(mark);
    for (const std::string& candidate :
         {mantissa + exponent, mantissa + "1" + exponent, mantissa.substr(0, 30) + exponent}) {
      const ::testing::AssertionResult same = SameAsGlibc(candidate);
      if (!same) {
        ++failures;
        ADD_FAILURE() << same.message();
      }
    }
  }
}

}  // namespace

namespace {

// The one place the runtime parts from glibc on purpose: glibc reads the
// sequence of "nan(...)" as a number and reports ERANGE when it overflows;
// the runtime gives the NaN, takes the whole text, and reports no range
// error, since the sequence's meaning is the implementation's.
TEST(StrtodNotANumber, ALongSequenceIsNoRangeError) {
  const std::string text = "nan(111111111111111111111111111)x";
  const Converted ours = Convert(vrt::strtod, text);
  EXPECT_TRUE(ours.notANumber);
  EXPECT_EQ(ours.end, static_cast<long>(text.size()) - 1);
  EXPECT_FALSE(ours.range);
}

}  // namespace
