// A double's class read from its bits: the same answer on every machine,
// where x87 comparisons of NaN are not always emulated faithfully.
#pragma once

#include <cstdint>

namespace vrt {

inline std::uint64_t BitsOf(double value) {
  std::uint64_t bits = 0;
  __builtin_memcpy(&bits, &value, sizeof bits);
  return bits;
}

constexpr std::uint64_t kExponentBits = std::uint64_t{0x7FF} << 52;
constexpr std::uint64_t kMantissaBits = (std::uint64_t{1} << 52) - 1;

inline bool IsFinite(double value) { return (BitsOf(value) & kExponentBits) != kExponentBits; }
inline bool IsNan(double value) {
  return !IsFinite(value) && (BitsOf(value) & kMantissaBits) != 0;
}
inline bool IsNegative(double value) { return (BitsOf(value) >> 63) != 0; }

}  // namespace vrt
