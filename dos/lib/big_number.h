// An unsigned whole number of many bits, in storage its user provides: the
// exact arithmetic behind decimal conversion (strtod and "%G"), which must
// round as if it worked on the exact value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vrt {

class BigNumber {
 public:
  // The number 0 in `capacity` words of storage.
  BigNumber(std::uint32_t* words, int capacity) : words_(words), capacity_(capacity), used_(0) {}

  void setSmall(std::uint32_t value);
  // this = this * factor + addend.
  void multiplyAdd(std::uint32_t factor, std::uint32_t addend);
  // this = this * 5^exponent, or * 10^exponent.
  void multiplyByPowerOf5(int exponent);
  void multiplyByPowerOf10(int exponent);
  void shiftLeft(int bits);
  // this = this - other; other must not be larger.
  void subtract(const BigNumber& other);
  // Below zero, zero or above zero as this is below, equal to or above other.
  int compare(const BigNumber& other) const;
  // The number of bits up to the highest one set; 0 for the number 0.
  int bitLength() const;
  bool isZero() const { return used_ == 0; }
  // Whether a result ever needed more words than the storage has (the
  // number is then wrong); the users size their storage so it never does.
  bool overflowed() const { return overflowed_; }

 private:
  void trim();
  void append(std::uint32_t word);

  std::uint32_t* words_;  // least significant word first
  int capacity_;          // words of storage
  int used_;              // words in use; the highest is never 0
  bool overflowed_ = false;
};

}  // namespace vrt
