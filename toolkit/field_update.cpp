// The field's check of its edit text and the write-back into the bound
// variable, with the date parser.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "toolkit/field.h"

namespace {

// Magnitudes that a float field accepts, a little inside the 32-bit range.
constexpr double kLargestFloat = 3.37E+38;
constexpr double kSmallestFloat = 8.43E-37;

// The largest day of each month; 29 February is tested against the year.
constexpr std::int16_t daysInMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal value of a text as a 32-bit long integer: leading white space,
// one sign, then digits up to the first other character; no digits give 0.
// A value beyond the 32-bit range saturates at its end, so the same text
// gives the same value on every machine.
std::int32_t decimalValue(const char* text) {
  constexpr std::int64_t kBeyondRange = std::int64_t{INT32_MAX} + 2;
  while (isSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  std::int64_t magnitude = 0;
  for (; isDigit(*text); ++text) {
    // Stop growing once the value cannot come back into range.
    if (magnitude < kBeyondRange) magnitude = magnitude * 10 + (*text - '0');
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

std::int16_t low16Bits(std::int32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

std::int8_t low8Bits(std::int32_t value) {
  return static_cast<std::int8_t>(static_cast<std::uint8_t>(value));
}

// Half-way from the largest float (0x1.fffffep+127) to the next power of
// two: the point from which rounding to nearest gives infinity.
constexpr double kFloatOverflowPoint = 0x1.ffffffp+127;

// A double rounded to a float as IEEE rounding to nearest does it, without
// the conversion that is undefined for values beyond the float's range:
// those give the largest float up to the overflow point and infinity of
// their sign from it on.
float narrowToFloat(double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude > FLT_MAX)) return static_cast<float>(value);  // NaN included
  const float nearest = magnitude < kFloatOverflowPoint ? FLT_MAX : HUGE_VALF;
  return std::signbit(value) ? -nearest : nearest;
}

// The conversion for the write pass; the range error was the check's to
// report, so the write leaves errno as it found it.
double convertForWrite(const char* text) {
  const int saved = errno;
  const double value = std::strtod(text, nullptr);
  errno = saved;
  return value;
}

}  // namespace

std::int16_t Field::upDate(std::uint8_t flags) {
  if (editBuffer == nullptr) return -1;
  const bool check = (flags & UD_CHECK) != 0;
  const bool write = (flags & UD_WRITE) != 0;

  if (validator != nullptr && check) {
    const std::int16_t verdict = validator(editBuffer);
    // The validator holds the buffer itself: whatever it did, the text stays
    // terminated inside the buffer, the cursor inside the text, and the
    // window shows the text as it now stands.
    editBuffer[returnBufferLength()] = '\0';
    keepCursorInText();
    redrawString(static_cast<std::int16_t>(editPos - cursorCol));
    if (verdict != 0) return verdict;
  }

  switch (fieldType) {
    case FT_DATE:
      return dateFormatCheck(*static_cast<date*>(variable), flags);
    case FT_INT:
      if (write) *static_cast<std::int16_t*>(variable) = low16Bits(decimalValue(editBuffer));
      return 0;
    case FT_LONG:
      if (write) *static_cast<std::int32_t*>(variable) = decimalValue(editBuffer);
      return 0;
    case FT_FLOAT:
    case FT_DOUBLE:
      break;
    case FT_STRING:
      if (write) std::strcpy(static_cast<char*>(variable), editBuffer);
      return 0;
    default:
      return 0;
  }

  if (check) {
    // A range error left over from elsewhere must not refuse this text.
    errno = 0;
    char* stop = nullptr;
    const double value = std::strtod(editBuffer, &stop);
    const bool rangeError = errno == ERANGE;
    if (fieldType == FT_FLOAT) {
      const double magnitude = std::fabs(value);
      if (magnitude > kLargestFloat || (value != 0.0 && magnitude < kSmallestFloat)) return -2;
    }
    if (*stop != '\0') return -1;
    if (rangeError) {
      errno = 0;
      return -2;
    }
  }
  if (write) {
    const double value = convertForWrite(editBuffer);
    if (fieldType == FT_FLOAT) {
      *static_cast<float*>(variable) = narrowToFloat(value);
    } else {
      *static_cast<double*>(variable) = value;
    }
  }
  return 0;
}

std::int16_t Field::dateFormatCheck(date& record, std::uint8_t flags) {
  if (editBuffer == nullptr) return -1;
  const char* text = editBuffer;
  int first = -1;
  int second = -1;
  int length = 0;
  for (; text[length] != '\0'; ++length) {
    if (isDigit(text[length])) continue;
    if (first < 0) {
      first = length;
    } else if (second < 0) {
      second = length;
    } else {
      return 1;
    }
  }
  if (second < 0) return 1;
  if (first == 0) return 2;
  // Every separator is a non-digit, so each value's digits end at the next
  // separator or at the end of the text.
  const std::int32_t day = decimalValue(text);
  if (second == first + 1) return 3;
  const std::int32_t month = decimalValue(text + first + 1);
  if (second == length - 1) return 4;
  const std::int32_t year = decimalValue(text + second + 1);

  // The record holds day and month in 8 bits and the year in 16; the tests
  // are made on the values it will hold.
  const std::int8_t storedDay = low8Bits(day);
  const std::int8_t storedMonth = low8Bits(month);
  const std::int16_t storedYear = low16Bits(year);

  if ((flags & UD_CHECK) != 0) {
    if (storedMonth < 1 || storedMonth > 12) return 5;
    if (storedDay > daysInMonth[storedMonth - 1] || storedDay < 1) return 6;
    if (storedDay == 29 && storedMonth == 2 && storedYear % 4 > 0) return 7;
  }
  if ((flags & UD_WRITE) != 0) {
    record.year = storedYear;
    record.day = storedDay;
    record.month = storedMonth;
  }
  return 0;
}
