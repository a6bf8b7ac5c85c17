#include "dos/lib/decimal.h"

#include <cstdint>

#include "dos/lib/big_number.h"

namespace vrt {

namespace {

// Words enough for a double's value over a power of ten, times ten.
constexpr int kWords = 40;

// The double as mantissa * 2^exponent, exactly.
void SplitDouble(double value, std::uint64_t& mantissa, int& exponent) {
  std::uint64_t bits = 0;
  __builtin_memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) {
    exponent = -1074;
  } else {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biased - 1075;
  }
}

void SetWide(BigNumber& number, std::uint64_t value) {
  number.setSmall(static_cast<std::uint32_t>(value >> 32));
  number.shiftLeft(32);
  number.multiplyAdd(1, static_cast<std::uint32_t>(value));
}

// Brings num / den into [1, 10) and gives the power of ten it was divided by.
int Normalise(BigNumber& num, BigNumber& den) {
  const int bits = num.bitLength() - den.bitLength();
  // floor((bits - 1) * log10(2)): at most one below the true exponent.
  int exponent = ((bits - 1) * 78913) >> 18;
  if (exponent > 0) den.multiplyByPowerOf10(exponent);
  if (exponent < 0) num.multiplyByPowerOf10(-exponent);
  while (num.compare(den) < 0) {
    num.multiplyAdd(10, 0);
    --exponent;
  }
  for (;;) {
    den.multiplyAdd(10, 0);
    if (num.compare(den) < 0) break;
    ++exponent;
  }
  // den went one step too far: scale num alike instead of dividing den back.
  num.multiplyAdd(10, 0);
  return exponent;
}

// Adds one unit at the last digit; a carry out of the first digit makes the
// digits "1" one place higher.
void RoundUp(DecimalDigits& out) {
  for (int i = out.count - 1; i >= 0; --i) {
    if (out.digits[i] != '9') {
      ++out.digits[i];
      return;
    }
    out.digits[i] = '0';
  }
  out.digits[0] = '1';
  out.count = 1;
  ++out.exponent;
}

}  // namespace

void ToDecimal(double magnitude, RoundAt mode, int amount, DecimalDigits& out) {
  out.count = 0;
  out.exponent = 0;
  if (!(magnitude > 0)) return;
  std::uint64_t mantissa = 0;
  int binaryExponent = 0;
  SplitDouble(magnitude, mantissa, binaryExponent);

  std::uint32_t numWords[kWords];
  std::uint32_t denWords[kWords];
  BigNumber num(numWords, kWords);
  BigNumber den(denWords, kWords);
  SetWide(num, mantissa);
  den.setSmall(1);
  if (binaryExponent > 0) num.shiftLeft(binaryExponent);
  if (binaryExponent < 0) den.shiftLeft(-binaryExponent);
  const int exponent = Normalise(num, den);

  const int last = mode == RoundAt::kSignificantDigits ? exponent - amount + 1 : -amount;
  const int wanted = exponent - last + 1;
  if (wanted <= 0) {
    // No digit is kept: one unit at the last place when the value is above
    // half of it (a tie goes to the even 0).
    den.multiplyAdd(5, 0);
    if (wanted == 0 && num.compare(den) > 0) {
      out.digits[0] = '1';
      out.count = 1;
      out.exponent = last;
    }
    return;
  }
  out.exponent = exponent;
  for (int i = 0; i < wanted && out.count < kMostDecimalDigits; ++i) {
    char digit = '0';
    while (num.compare(den) >= 0) {
      num.subtract(den);
      ++digit;
    }
    out.digits[out.count++] = digit;
    if (num.isZero()) return;  // exact: every later digit is 0
    if (i + 1 < wanted) num.multiplyAdd(10, 0);
  }
  // What is left is the remainder below the last digit: compare it with half.
  num.shiftLeft(1);
  const int side = num.compare(den);
  const bool odd = (out.digits[out.count - 1] - '0') % 2 == 1;
  if (side > 0 || (side == 0 && odd)) RoundUp(out);
}

}  // namespace vrt
