// The table of field types: for each one the room of its longest text, what
// typing may add, its text form and the reading of a text back into its
// variable, with the tests that refuse a text.
#include "toolkit/field_types.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Magnitudes that a float field accepts, a little inside the 32-bit range.
constexpr double kLargestFloat = 3.37E+38;
constexpr double kSmallestFloat = 8.43E-37;

// The largest day of each month; 29 February is tested against the year.
constexpr std::int16_t daysInMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal value of a text as a 32-bit long integer: leading white space,
// one sign, then digits up to the first other character; no digits give 0.
// A value beyond the 32-bit range saturates at its end, so the same text
// gives the same value on every machine. The sums stay in 32 bits, which a
// 16-bit processor adds without help.
std::int32_t DecimalValue(const char* text) {
  // A magnitude no sign brings back into range, and the largest one that
  // another digit cannot carry past it.
  constexpr std::uint32_t kBeyondRange = std::uint32_t{INT32_MAX} + 2;
  constexpr std::uint32_t kLargestToGrow = (kBeyondRange - 9) / 10;
  while (IsSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  std::uint32_t magnitude = 0;
  for (; IsDigit(*text); ++text) {
    const auto digit = static_cast<std::uint32_t>(*text - '0');
    magnitude = magnitude <= kLargestToGrow ? magnitude * 10 + digit : kBeyondRange;
  }
  constexpr std::uint32_t kLargestNegative = std::uint32_t{INT32_MAX} + 1;
  if (negative) return magnitude >= kLargestNegative ? INT32_MIN : -static_cast<std::int32_t>(magnitude);
  return magnitude > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(magnitude);
}

std::int16_t Low16Bits(std::int32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

std::int8_t Low8Bits(std::int32_t value) {
  return static_cast<std::int8_t>(static_cast<std::uint8_t>(value));
}

// Half-way from the largest float (0x1.fffffep+127) to the next power of
// two: the point from which rounding to nearest gives infinity.
constexpr double kFloatOverflowPoint = 0x1.ffffffp+127;

// A double rounded to a float as IEEE rounding to nearest does it, without
// the conversion that is undefined for values beyond the float's range:
// those give the largest float up to the overflow point and infinity of
// their sign from it on.
float NarrowToFloat(double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude > FLT_MAX)) return static_cast<float>(value);  // NaN included
  const float nearest = magnitude < kFloatOverflowPoint ? FLT_MAX : HUGE_VALF;
  return std::signbit(value) ? -nearest : nearest;
}

// The conversion for the write; the range error was the check's to report,
// so the write leaves errno as it found it.
double ConvertForWrite(const char* text) {
  const int saved = errno;
  const double value = std::strtod(text, nullptr);
  errno = saved;
  return value;
}

// A date text read as day/month/year: where its separators are, and the
// values the record holds (day and month in 8 bits, the year in 16).
struct DateReading {
  std::int16_t refused;  // 1 to 4 when the text is not of the form, else 0
  std::int8_t day;
  std::int8_t month;
  std::int16_t year;
};

DateReading ReadDate(const char* text) {
  DateReading reading{0, 0, 0, 0};
  int first = -1;
  int second = -1;
  int length = 0;
  for (; text[length] != '\0'; ++length) {
    if (IsDigit(text[length])) continue;
    if (first < 0) {
      first = length;
    } else if (second < 0) {
      second = length;
    } else {
      reading.refused = 1;
      return reading;
    }
  }
  if (second < 0) {
    reading.refused = 1;
  } else if (first == 0) {
    reading.refused = 2;
  } else if (second == first + 1) {
    reading.refused = 3;
  } else if (second == length - 1) {
    reading.refused = 4;
  } else {
    // Every separator is a non-digit, so each value's digits end at the
    // next separator or at the end of the text.
    reading.day = Low8Bits(DecimalValue(text));
    reading.month = Low8Bits(DecimalValue(text + first + 1));
    reading.year = Low16Bits(DecimalValue(text + second + 1));
  }
  return reading;
}

// Parses the text as day/month/year (whatever the flags, so that a write
// without the tests still refuses text of another form), tests it with
// UD_CHECK on the values the record will hold, and stores it with UD_WRITE.
std::int16_t WriteBackDate(void* variable, const char* text, std::uint8_t flags) {
  const DateReading reading = ReadDate(text);
  if (reading.refused != 0) return reading.refused;
  const std::int8_t day = reading.day;
  const std::int8_t month = reading.month;
  if ((flags & UD_CHECK) != 0) {
    if (month < 1 || month > 12) return 5;
    if (day > daysInMonth[month - 1] || day < 1) return 6;
    if (day == 29 && month == 2 && reading.year % 4 > 0) return 7;
  }
  if ((flags & UD_WRITE) != 0) {
    date& record = *static_cast<date*>(variable);
    record.year = reading.year;
    record.day = day;
    record.month = month;
  }
  return 0;
}

// With UD_CHECK: -1 when characters follow the number, -2 for a range error
// (reset then) or, in a float field, a magnitude the float cannot hold.
std::int16_t CheckFloating(const char* text, std::uint8_t flags, bool isFloat) {
  if ((flags & UD_CHECK) == 0) return 0;
  // A range error left over from elsewhere must not refuse this text.
  errno = 0;
  char* stop = nullptr;
  const double value = std::strtod(text, &stop);
  const bool rangeError = errno == ERANGE;
  if (isFloat) {
    const double magnitude = std::fabs(value);
    if (magnitude > kLargestFloat || (value != 0.0 && magnitude < kSmallestFloat)) return -2;
  }
  if (*stop != '\0') return -1;
  if (rangeError) {
    errno = 0;
    return -2;
  }
  return 0;
}

// The value is converted again for the store, so that the check leaves
// nothing behind; a float is the double rounded to nearest.
std::int16_t WriteBackFloating(void* variable, const char* text, std::uint8_t flags, bool isFloat) {
  const std::int16_t refused = CheckFloating(text, flags, isFloat);
  if (refused != 0 || (flags & UD_WRITE) == 0) return refused;
  const double value = ConvertForWrite(text);
  if (isFloat) {
    *static_cast<float*>(variable) = NarrowToFloat(value);
  } else {
    *static_cast<double*>(variable) = value;
  }
  return 0;
}

std::int16_t WriteBackFloat(void* variable, const char* text, std::uint8_t flags) {
  return WriteBackFloating(variable, text, flags, true);
}

std::int16_t WriteBackDouble(void* variable, const char* text, std::uint8_t flags) {
  return WriteBackFloating(variable, text, flags, false);
}

// Integers and texts take whatever text they are given.
std::int16_t WriteBackInt(void* variable, const char* text, std::uint8_t flags) {
  if ((flags & UD_WRITE) != 0) *static_cast<std::int16_t*>(variable) = Low16Bits(DecimalValue(text));
  return 0;
}

std::int16_t WriteBackLong(void* variable, const char* text, std::uint8_t flags) {
  if ((flags & UD_WRITE) != 0) *static_cast<std::int32_t*>(variable) = DecimalValue(text);
  return 0;
}

std::int16_t WriteBackString(void* variable, const char* text, std::uint8_t flags) {
  if ((flags & UD_WRITE) != 0) std::strcpy(static_cast<char*>(variable), text);
  return 0;
}

std::int16_t WriteBackNothing(void*, const char*, std::uint8_t) { return 0; }

void FormatDate(const void* variable, char* text, std::size_t room) {
  const date& value = *static_cast<const date*>(variable);
  std::snprintf(text, room, "%d/%d/%d", static_cast<int>(value.day),
                static_cast<int>(value.month), static_cast<int>(value.year));
}

void FormatInt(const void* variable, char* text, std::size_t room) {
  std::snprintf(text, room, "%d", static_cast<int>(*static_cast<const std::int16_t*>(variable)));
}

void FormatLong(const void* variable, char* text, std::size_t room) {
  std::snprintf(text, room, "%ld", static_cast<long>(*static_cast<const std::int32_t*>(variable)));
}

void FormatFloat(const void* variable, char* text, std::size_t room) {
  std::snprintf(text, room, "%G", static_cast<double>(*static_cast<const float*>(variable)));
}

void FormatDouble(const void* variable, char* text, std::size_t room) {
  std::snprintf(text, room, "%G", *static_cast<const double*>(variable));
}

// A bound text, read no further than the room allows, whatever the size of
// the array it is in.
void FormatString(const void* variable, char* text, std::size_t room) {
  const char* from = static_cast<const char*>(variable);
  std::size_t length = 0;
  while (length + 1 < room && from[length] != '\0') {
    text[length] = from[length];
    ++length;
  }
  text[length] = '\0';
}

void FormatNothing(const void*, char* text, std::size_t) { text[0] = '\0'; }

// One row a type, in FieldType's order. The longest texts are
// "-128/-128/-32768", "-32768", "-2147483648", and "%G" of a float and of a
// double ("-1.17549E-38", "-1.79769E+308").
constexpr FieldTypeRules kFieldTypes[] = {
    {16, kTypedSlashes, FormatDate, WriteBackDate},      // FT_DATE
    {6, kTypedMinus, FormatInt, WriteBackInt},           // FT_INT
    {11, kTypedMinus, FormatLong, WriteBackLong},        // FT_LONG
    {12, kNumberMarks, FormatFloat, WriteBackFloat},     // FT_FLOAT
    {13, kNumberMarks, FormatDouble, WriteBackDouble},   // FT_DOUBLE
    {0, kTypedAnything, FormatString, WriteBackString},  // FT_STRING
};

constexpr FieldTypeRules kUnknownType = {0, 0, FormatNothing, WriteBackNothing};

constexpr std::size_t kTypeCount = sizeof kFieldTypes / sizeof kFieldTypes[0];
static_assert(kTypeCount == FT_STRING + 1, "a row for every FieldType");

}  // namespace

const FieldTypeRules& RulesOfType(FieldType type) {
  const bool known = type >= 0 && static_cast<std::size_t>(type) < kTypeCount;
  return known ? kFieldTypes[type] : kUnknownType;
}
