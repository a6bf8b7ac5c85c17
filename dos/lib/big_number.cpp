#include "dos/lib/big_number.h"

namespace vrt {

namespace {

constexpr std::uint32_t kPowerOf5Step = 1220703125u;  // 5^13, the largest in a word
constexpr int kPowerOf5StepExponent = 13;
constexpr std::uint32_t kPowerOf10Step = 1000000000u;  // 10^9
constexpr int kPowerOf10StepExponent = 9;

std::uint32_t SmallPower(std::uint32_t base, int exponent) {
  std::uint32_t value = 1;
  for (int i = 0; i < exponent; ++i) value *= base;
  return value;
}

}  // namespace

void BigNumber::append(std::uint32_t word) {
  if (used_ == capacity_) {
    overflowed_ = true;
    return;
  }
  words_[used_++] = word;
}

void BigNumber::trim() {
  while (used_ > 0 && words_[used_ - 1] == 0) --used_;
}

void BigNumber::setSmall(std::uint32_t value) {
  used_ = 0;
  if (value != 0) append(value);
}

// The factor must not be 0: no trim follows, so words turned to 0 would stay in use. On the number
// 0 the loop is skipped and the addend becomes the value.
void BigNumber::multiplyAdd(std::uint32_t factor, std::uint32_t addend) {
  std::uint32_t carry = addend;
  for (int i = 0; i < used_; ++i) {
    const std::uint64_t product = std::uint64_t{words_[i]} * factor + carry;
    words_[i] = static_cast<std::uint32_t>(product);
    carry = static_cast<std::uint32_t>(product >> 32);
  }
  if (carry != 0) append(carry);
}

void BigNumber::multiplyByPowerOf5(int exponent) {
  for (; exponent >= kPowerOf5StepExponent; exponent -= kPowerOf5StepExponent) {
    multiplyAdd(kPowerOf5Step, 0);
  }
  if (exponent > 0) multiplyAdd(SmallPower(5, exponent), 0);
}

void BigNumber::multiplyByPowerOf10(int exponent) {
  for (; exponent >= kPowerOf10StepExponent; exponent -= kPowerOf10StepExponent) {
    multiplyAdd(kPowerOf10Step, 0);
  }
  if (exponent > 0) multiplyAdd(SmallPower(10, exponent), 0);
}

void BigNumber::shiftLeft(int bits) {
  if (used_ == 0 || bits <= 0) return;
  const int wordShift = bits / 32;
  const int bitShift = bits % 32;
  const int oldUsed = used_;
  // Room for the new words first: the highest may stay 0 and be trimmed.
  for (int i = 0; i < wordShift + 1; ++i) append(0);
  if (overflowed_) return;
  // From the top down: each word moves up and would otherwise overwrite one not yet read.
  for (int i = oldUsed - 1; i >= 0; --i) {
    const std::uint32_t word = words_[i];
    // Shifting a 32-bit word by 32 is undefined, so a shift by whole words carries nothing over.
    words_[i + wordShift + 1] |= bitShift == 0 ? 0 : word >> (32 - bitShift);
    words_[i + wordShift] = word << bitShift;
  }
  for (int i = 0; i < wordShift; ++i) words_[i] = 0;
  trim();
}

void BigNumber::subtract(const BigNumber& other) {
  std::uint32_t borrow = 0;
  for (int i = 0; i < used_; ++i) {
    const std::uint32_t right = i < other.used_ ? other.words_[i] : 0;
    const std::uint64_t difference = std::uint64_t{words_[i]} - right - borrow;
    words_[i] = static_cast<std::uint32_t>(difference);
    // A negative difference wraps and sets the upper half's bits: 0 - 1 leaves 0xFFFFFFFF and
    // borrows 1.
    borrow = static_cast<std::uint32_t>(difference >> 32) & 1;
  }
  trim();
}

int BigNumber::compare(const BigNumber& other) const {
  if (used_ != other.used_) return used_ < other.used_ ? -1 : 1;
  for (int i = used_ - 1; i >= 0; --i) {
    if (words_[i] != other.words_[i]) return words_[i] < other.words_[i] ? -1 : 1;
  }
  return 0;
}

// Words {0, 5} give 32 + 3 = 35.
int BigNumber::bitLength() const {
  if (used_ == 0) return 0;
  std::uint32_t top = words_[used_ - 1];
  int bits = (used_ - 1) * 32;
  while (top != 0) {
    ++bits;
    top >>= 1;
  }
  return bits;
}

}  // namespace vrt
