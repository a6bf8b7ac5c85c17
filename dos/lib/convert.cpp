#include "dos/lib/convert.h"

#include <cerrno>
#include <cstdint>

#include "dos/lib/big_number.h"

namespace vrt {

namespace {

// Decimal digits kept exactly; the rest only tell whether they are all 0.
// A double that lies halfway between two others has at most 767
// significant digits, so a longer text rounds the same as its first 780
// digits with a mark for what follows.
constexpr int kKeptDecimalDigits = 780;
// Hexadecimal digits kept: more than a double's 53 bits and a rounding bit.
constexpr int kKeptHexDigits = 16;
// Words for 5^1110 or 10^780, shifted to one another's length.
constexpr int kWords = 88;
// Exponents beyond this are far outside any double.
constexpr long kExponentLimit = 100000;

constexpr int kMantissaBits = 53;
constexpr int kLowestNormalExponent = -1022;
constexpr int kHighestExponent = 1023;

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Whether the text starts with the word, in any case.
bool StartsWith(const char* text, const char* word) {
  for (; *word != '\0'; ++text, ++word) {
    if (Lower(*text) != *word) return false;
  }
  return true;
}

long Clamped(long value) {
  if (value > kExponentLimit) return kExponentLimit;
  if (value < -kExponentLimit) return -kExponentLimit;
  return value;
}

double FromBits(std::uint64_t bits) {
  double value = 0;
  __builtin_memcpy(&value, &bits, sizeof value);
  return value;
}

double Infinity() { return FromBits(std::uint64_t{0x7FF} << 52); }

// The exact value num / den * 2^binaryExponent (plus a little more when
// `sticky`: digits were dropped that are not all 0), rounded to the
// nearest double, ties to even. Sets ERANGE on overflow and on an inexact
// result below the normal range (tininess judged after rounding).
double RoundToDouble(BigNumber& num, BigNumber& den, long binaryExponent, bool sticky) {
  // Bring num / den into [1, 2).
  int shift = num.bitLength() - den.bitLength();
  if (shift > 0) den.shiftLeft(shift);
  if (shift < 0) num.shiftLeft(-shift);
  if (num.compare(den) < 0) {
    num.shiftLeft(1);
    --shift;
  }
  const long exponent = binaryExponent + shift;  // of the leading bit
  if (exponent > kHighestExponent) {
    errno = ERANGE;
    return Infinity();
  }
  const long bits = exponent >= kLowestNormalExponent ? kMantissaBits : exponent + 1075;
  if (bits < 0) {
    errno = ERANGE;
    return 0.0;
  }
  std::uint64_t mantissa = 0;
  for (long i = 0; i < bits; ++i) {
    mantissa <<= 1;
    if (num.compare(den) >= 0) {
      num.subtract(den);
      mantissa |= 1;
    }
    num.shiftLeft(1);
  }
  // num is now twice the remainder: compare it with den for half a unit.
  const int side = num.compare(den);
  const bool up = side > 0 || (side == 0 && (sticky || (mantissa & 1) != 0));
  const bool inexact = sticky || !num.isZero();
  if (up) ++mantissa;
  bool tiny = exponent < kLowestNormalExponent;
  if (tiny && up && exponent == kLowestNormalExponent - 1 &&
      mantissa == std::uint64_t{1} << (kMantissaBits - 1)) {
    // Rounded into the normal range. It is tiny only if rounding to a
    // full 53 bits would not get there too: that needs the remainder at
    // three quarters of this unit or more.
    num.shiftLeft(1);
    den.multiplyAdd(3, 0);
    tiny = num.compare(den) < 0;
  }
  std::uint64_t result = mantissa;
  if (exponent >= kLowestNormalExponent) {
    // The leading bit in the mantissa adds the exponent's last step.
    result += static_cast<std::uint64_t>(exponent + 1022) << 52;
  }
  if (result >= std::uint64_t{0x7FF} << 52) {
    errno = ERANGE;
    return Infinity();
  }
  if (tiny && inexact) errno = ERANGE;
  return FromBits(result);
}

// The digits of a number in `base`, with at most one point among them.
struct Mantissa {
  int kept;     // digits kept in the number, from the first that is not 0
  long scale;   // what the number is to be scaled by: a power of the base's
                // step (4 binary places a hex digit, 1 decimal place a digit)
  bool sticky;  // a digit not kept was not 0
  bool any;     // there was a digit
};

// Reads digits and a point into `num`, keeping at most `keep` digits; the
// digits after those only move the scale (before the point) and set the
// sticky mark. Gives the place after the digits.
const char* ReadMantissa(const char* p, int base, int keep, long step, BigNumber& num,
                         Mantissa& digits) {
  bool afterPoint = false;
  for (;; ++p) {
    if (*p == '.' && !afterPoint) {
      afterPoint = true;
      continue;
    }
    const int digit = HexValue(*p);
    if (digit < 0 || digit >= base) return p;
    digits.any = true;
    if (num.isZero() && digit == 0) {
      if (afterPoint) digits.scale = Clamped(digits.scale - step);
    } else if (digits.kept < keep) {
      num.multiplyAdd(static_cast<std::uint32_t>(base), static_cast<std::uint32_t>(digit));
      ++digits.kept;
      if (afterPoint) digits.scale -= step;
    } else {
      digits.sticky = digits.sticky || digit != 0;
      if (!afterPoint) digits.scale = Clamped(digits.scale + step);
    }
  }
}

// An exponent after a number's digits, its letter `marker` in either case
// ("e-12", "P+3"): adds its value to `exponent` (clamped) and gives the
// place after it; gives p itself when no exponent with a digit stands there.
const char* ReadExponent(const char* p, char marker, long& exponent) {
  if (*p != marker && *p != marker - 'a' + 'A') return p;
  const char* q = p + 1;
  const bool negative = *q == '-';
  if (*q == '+' || *q == '-') ++q;
  if (!IsDigit(*q)) return p;
  long power = 0;
  for (; IsDigit(*q); ++q) power = Clamped(power * 10 + (*q - '0'));
  exponent = Clamped(exponent + (negative ? -power : power));
  return q;
}

// Hexadecimal digits after "0x": gives the place after the number, or null
// when no digit follows.
const char* ParseHex(const char* p, double& value) {
  std::uint32_t numWords[kWords];
  std::uint32_t denWords[kWords];
  BigNumber num(numWords, kWords);
  BigNumber den(denWords, kWords);
  Mantissa digits{0, 0, false, false};
  p = ReadMantissa(p, 16, kKeptHexDigits, 4, num, digits);
  if (!digits.any) return nullptr;
  p = ReadExponent(p, 'p', digits.scale);  // a power of two
  if (num.isZero()) {
    value = 0.0;
    return p;
  }
  den.setSmall(1);
  value = RoundToDouble(num, den, digits.scale, digits.sticky);
  return p;
}

// Decimal digits, a point and an exponent: gives the place after the
// number, or null when it has no digit.
const char* ParseDecimal(const char* p, double& value) {
  std::uint32_t numWords[kWords];
  std::uint32_t denWords[kWords];
  BigNumber num(numWords, kWords);
  BigNumber den(denWords, kWords);
  Mantissa digits{0, 0, false, false};
  p = ReadMantissa(p, 10, kKeptDecimalDigits, 1, num, digits);
  if (!digits.any) return nullptr;
  const int kept = digits.kept;
  long scale = digits.scale;  // the value is num * 10^scale
  const bool sticky = digits.sticky;
  p = ReadExponent(p, 'e', scale);
  if (num.isZero()) {
    value = 0.0;
    return p;
  }
  // The power of ten of the leading digit decides the far cases at once.
  const long leading = scale + kept - 1;
  if (leading > 310) {
    errno = ERANGE;
    value = Infinity();
    return p;
  }
  if (leading < -330) {
    errno = ERANGE;
    value = 0.0;
    return p;
  }
  // num * 10^scale = num * 5^scale * 2^scale.
  den.setSmall(1);
  if (scale > 0) num.multiplyByPowerOf5(static_cast<int>(scale));
  if (scale < 0) den.multiplyByPowerOf5(static_cast<int>(-scale));
  value = RoundToDouble(num, den, scale, sticky);
  return p;
}

}  // namespace

double strtod(const char* text, char** end) {
  const char* p = text;
  while (IsSpace(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;

  double value = 0.0;
  const char* after = nullptr;
  if (StartsWith(p, "inf")) {
    after = p + (StartsWith(p, "infinity") ? 8 : 3);
    value = Infinity();
  } else if (StartsWith(p, "nan")) {
    after = p + 3;
    // An optional "(letters, digits and _)"; what it holds is not used.
    const char* q = after;
    if (*q == '(') {
      for (++q; IsDigit(*q) || (Lower(*q) >= 'a' && Lower(*q) <= 'z') || *q == '_'; ++q) {
      }
      if (*q == ')') after = q + 1;
    }
    value = FromBits(std::uint64_t{0xFFF} << 51);
  } else if (p[0] == '0' && Lower(p[1]) == 'x') {
    after = ParseHex(p + 2, value);
    // "0x" without a digit after it is the number 0.
    if (after == nullptr) after = p + 1;
  } else {
    after = ParseDecimal(p, value);
  }
  if (after == nullptr) {
    if (end != nullptr) *end = const_cast<char*>(text);
    return 0.0;
  }
  if (end != nullptr) *end = const_cast<char*>(after);
  return negative ? -value : value;
}

}  // namespace vrt
