// The runtime's formatted output beside glibc's: the same format and value
// must give the same text, the same length and the same cutting.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "dos/lib/format.h"
#include "tests/support/double_bits.h"
#include "tests/support/row_name.h"

namespace {

// Prints the same format and arguments through vrt::snprintf and glibc's std::snprintf, then
// compares the text and the returned length. Tables of doubles and integers feed parameterized
// tests, and a seeded random sweep goes beyond the rows picked by hand. Since glibc is called at
// run time, these comparisons hold no expected strings of their own. Fixed text is expected just
// where the two are meant to differ: a row's alternateG, and conversions the runtime copies
// unchanged.
struct Formatted {
  std::string text;
  int length;
};

template <typename... Args>
Formatted Ours(const char* format, Args... args) {
  // The longest table result has to fit: DBL_MAX under "%.400f" takes 309 digits, a point and 400
  // decimals, 710 characters.
  char text[2048];
  // Through a pointer: the formats come from the tables, not as literals.
  auto* print = &vrt::snprintf;
  const int length = print(text, sizeof text, format, args...);
  return {text, length};
}

template <typename... Args>
Formatted Glibc(const char* format, Args... args) {
  char text[2048];
  const int length = std::snprintf(text, sizeof text, format, args...);
  return {text, length};
}

// Both checks are needed: the text is read back up to its terminator, so a wrong return value
// would not show in it.
template <typename... Args>
void ExpectAsGlibc(const char* format, Args... args) {
  const Formatted ours = Ours(format, args...);
  const Formatted glibc = Glibc(format, args...);
  EXPECT_EQ(ours.text, glibc.text) << format;
  EXPECT_EQ(ours.length, glibc.length) << format;
}

struct DoubleCase {
  const char* name;
  double value;
  // What "%#G" must give where glibc is wrong: after rounding up to the next
  // power of ten it drops the zeros that '#' keeps ("1.E+06" for 999999.5).
  const char* alternateG = nullptr;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DoubleCase; without it a failing row is shown as raw bytes.
void PrintTo(const DoubleCase& row, std::ostream* out) { *out << row.name; }

// Several rows sit where "%G" changes notation, which is decided after rounding to six digits:
// 999999.0 prints as 999999 but 999999.5 as 1E+06, and 1e-4 as 0.0001 but 9.99999e-5 as
// 9.99999E-05.
const DoubleCase kDoubles[] = {
    {"Zero", 0.0},
    {"NegativeZero", -0.0},
    {"One", 1.0},
    {"Tenth", 0.1},
    {"Third", 1.0 / 3.0},
    {"SixNines", 999999.0},
    {"SixNinesAndAHalf", 999999.5, "1.00000E+06"},
    {"RoundsUpToTheNextPower", 9999995.0},
    {"Million", 1e6},
    {"TenThousandth", 1e-4},
    {"BelowTenThousandth", 9.99999e-5},
    {"HalfRoundsToEven", 0.5},
    {"TwoAndAHalf", 2.5},
    {"TieBelowInBinary", 1.0000005},
    {"Pi", 3.14159265358979},
    {"NegativeValue", -123.456},
    {"LargestDouble", DBL_MAX},
    {"SmallestNormal", DBL_MIN},
    {"SmallestSubnormal", FromBits(1)},
    {"LargestSubnormal", FromBits(0x000FFFFFFFFFFFFF)},
    {"FloatMaxAsDouble", static_cast<double>(FLT_MAX)},
    {"FloatFieldLimit", 3.37E+38},
    {"FloatTinyLimit", 8.43E-37},
    {"PowerOfTwo", 1125899906842624.0},
    {"Infinity", HUGE_VAL},
    {"NegativeInfinity", -HUGE_VAL},
    {"NotANumber", std::nan("")},
    {"NegativeNotANumber", -std::nan("")},
};

class DoubleFormats : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleFormats, PrintAsGlibcDoes) {
  const double value = GetParam().value;
  for (const char* format : {"%G", "%g", "%E", "%e", "%.0G", "%.1G", "%.17G", "%.40G", "%#G",
                             "%+G", "% G", "%12G", "%-12G|", "%012G", "%#.3G", "%.3E", "%#.0E",
                             "%.0e", "%.10e", "%*.*G"}) {
    // The stars take two int arguments ahead of the double, so this format needs its own call.
    // Width 15 and precision 4 turn -123.456 into nine spaces and "-123.5".
    if (std::strcmp(format, "%*.*G") == 0) {
      ExpectAsGlibc(format, 15, 4, value);
    } else if (std::strcmp(format, "%#G") == 0 && GetParam().alternateG != nullptr) {
      EXPECT_EQ(Ours(format, value).text, GetParam().alternateG);
    } else {
      ExpectAsGlibc(format, value);
    }
  }
  // Fixed notation prints every integer digit: up to 309 for DBL_MAX.
  for (const char* format : {"%f", "%F", "%.0f", "%#.0f", "%.2f", "%.30f", "%+010.3f", "%.400f"}) {
    ExpectAsGlibc(format, value);
  }
}

INSTANTIATE_TEST_SUITE_P(Values, DoubleFormats, ::testing::ValuesIn(kDoubles),
                         RowName());

// Random bit patterns cover every exponent and mantissa shape; the fields
// print with "%G".
TEST(DoubleFormatsSweep, RandomDoublesPrintAsGlibc) {
  // A fixed seed repeats the same draws on each run, so a mismatch can be reproduced.
  std::mt19937_64 random(12);
  int mismatches = 0;
  // Stops after ten mismatches, so that one broken path does not flood the log.
  for (int i = 0; i < 40000 && mismatches < 10; ++i) {
    double value = FromBits(random());
    // Thousandths from 0 to 1999.999, the everyday sizes that raw bit patterns seldom hit.
    if (i % 4 == 1) value = static_cast<double>(random() % 2000000) / 1000.0;
    // A small integer times a power of two from -40 to 39 is exact in binary, so real rounding
    // ties turn up: 5 * 2^-1 is 2.5, halfway for "%.0E".
    if (i % 4 == 2) value = std::ldexp(static_cast<double>(random() % 1024), static_cast<int>(random() % 80) - 40);
    const char* formats[] = {"%G", "%.3G", "%.17G", "%E", "%.0E"};
    // Five formats against a cycle of four value kinds: 5 and 4 share no factor, so every pairing
    // comes up once in 20 rounds.
    const char* format = formats[i % 5];
    const Formatted ours = Ours(format, value);
    const Formatted glibc = Glibc(format, value);
    if (ours.text != glibc.text || ours.length != glibc.length) {
      ++mismatches;
      ADD_FAILURE() << format << " of " << glibc.text << ": ours " << ours.text;
    }
  }
}

// The value is a long so that one table serves int and long rows; the test picks the type passed
// from the format.
struct IntegerCase {
  const char* name;
  const char* format;
  long value;
};

void PrintTo(const IntegerCase& row, std::ostream* out) { *out << row.name; }

// Some rows rely on conversion: "%hd" cuts 70000 to 4464, "%hhd" cuts 300 to 44, and "%u" shows -1
// as 4294967295. In "%08.3d" the precision cancels the zero flag, giving five spaces and "042".
const IntegerCase kIntegers[] = {
    {"Decimal", "%d", 42},
    {"NegativeDecimal", "%d", -42},
    {"SmallestInt", "%d", std::numeric_limits<int>::min()},
    {"LargestInt", "%i", std::numeric_limits<int>::max()},
    {"Long", "%ld", 2147483647L},
    {"NegativeLong", "%ld", -2147483647L - 1},
    {"Short", "%hd", 70000},
    {"Char", "%hhd", 300},
    {"Width", "%5d|", 42},
    {"LeftInWidth", "%-5d|", 42},
    {"ZeroPadded", "%05d", -42},
    {"Precision", "%.4d", 42},
    {"ZeroWithPrecisionZero", "%.0d|", 0},
    {"PrecisionBeatsZeroFlag", "%08.3d", 42},
    {"Plus", "%+d", 42},
    {"Space", "% d", 42},
    {"Unsigned", "%u", -1},
    {"Hex", "%x", 0xBEEF},
    {"UpperHex", "%X", 0xBEEF},
    {"AlternateHex", "%#x", 0xBEEF},
    {"AlternateHexOfZero", "%#x", 0},
    {"Octal", "%o", 8},
    {"AlternateOctal", "%#o", 8},
    {"StarWidth", "%*d|", 6},
    {"Percent", "100%%", 0},
};

class IntegerFormats : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerFormats, PrintAsGlibcDoes) {
  const IntegerCase& row = GetParam();
  // Here the row's value is the width and 7 the number printed: 6 gives five spaces and "7|".
  if (std::strstr(row.format, "%*") != nullptr) {
    ExpectAsGlibc(row.format, static_cast<int>(row.value), 7);
  } else if (std::strchr(row.format, 'l') != nullptr) {
    ExpectAsGlibc(row.format, row.value);
  } else {
    // The cast matters, as a variadic call must receive the type its format names. "100%%"
    // consumes nothing, and the extra int is ignored.
    ExpectAsGlibc(row.format, static_cast<int>(row.value));
  }
}

INSTANTIATE_TEST_SUITE_P(Values, IntegerFormats, ::testing::ValuesIn(kIntegers),
                         RowName());

// What the launcher and the toolkit format, with their own arguments.
TEST(FormatsOfTheCode, PrintAsGlibcDoes) {
  ExpectAsGlibc("%d/%d/%d", 29, 2, 1996);
  ExpectAsGlibc("%d/%d/%d", -1, -128, -32768);
  ExpectAsGlibc("IPXsetup -NODES %d ", 4);
  ExpectAsGlibc("SERsetup -COM%d ", -1);
  ExpectAsGlibc("Couldn't Open %s File!", "A.WAD");
  ExpectAsGlibc("Couldn't Open %s File!", "");
  ExpectAsGlibc("%s Line Is %ld Characters: DOS Cuts It At %ld!", "LoadWad.bat", 130L, 127L);
  ExpectAsGlibc("%c%c", 'A', 0xE9);
  // Precision cuts a string and width pads it: "abc|   ab|ab   |".
  ExpectAsGlibc("%.3s|%5s|%-5s|", "abcdef", "ab", "ab");
}

TEST(FormatCutting, KeepsTheTerminatorAndGivesTheWholeLength) {
  struct Row {
    const char* name;
    std::size_t room;
  };
  // The whole text is "value=1.5", nine characters, and that length is returned even when less
  // fits: room 5 stores "valu" and the terminator. A room must not exceed the 40 bytes of the
  // buffers.
  for (const Row& row : {Row{"NoRoom", 0}, Row{"OnlyTheTerminator", 1}, Row{"Cut", 5},
                         Row{"ExactFit", 12}, Row{"Ample", 40}}) {
    char ours[40];
    char glibc[40];
    // Equal filler in both buffers lets the memcmp over all 40 bytes catch a write past the room,
    // or any write at all when the room is 0.
    std::memset(ours, '#', sizeof ours);
    std::memset(glibc, '#', sizeof glibc);
    const int ourLength = vrt::snprintf(ours, row.room, "%s=%G", "value", 1.5);
    const int glibcLength = std::snprintf(glibc, row.room, "%s=%G", "value", 1.5);
    EXPECT_EQ(ourLength, glibcLength) << row.name;
    EXPECT_EQ(std::memcmp(ours, glibc, sizeof ours), 0) << row.name;
  }
}

// In "%q%d" the 5 must still reach "%d", which shows that the copied "%q" consumed nothing. glibc
// would print a number for "%lld", so the expected text is written out here.
TEST(UnknownConversions, AreCopiedAndTakeNoArgument) {
  EXPECT_EQ(Ours("%q%d", 5).text, "%q5");
  EXPECT_EQ(Ours("%lld", 5).text, "%lld");
  EXPECT_EQ(Ours("ends with %").text, "ends with %");
}

}  // namespace
