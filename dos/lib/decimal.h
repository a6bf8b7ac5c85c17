// The decimal digits of a double, rounded half to even on its exact binary
// value: what "%G" (and "%E", "%F") print.
#pragma once

namespace vrt {

// A double's exact decimal expansion never has more significant digits.
constexpr int kMostDecimalDigits = 770;

struct DecimalDigits {
  char digits[kMostDecimalDigits];  // '0'-'9', the most significant first
  int count;                        // digits stored; every later digit is 0
  int exponent;                     // the power of ten of digits[0]
};

// Where rounding stops: after a number of significant digits, or at the
// digit of 10^-amount (after `amount` digits behind the point).
enum class RoundAt { kSignificantDigits, kFractionDigits };

// The digits of a finite magnitude (>= 0). Zero, or a value that rounds to
// zero at the place asked for, gives no digits.
void ToDecimal(double magnitude, RoundAt mode, int amount, DecimalDigits& out);

}  // namespace vrt
