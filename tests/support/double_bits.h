// The double whose IEEE bits are given, for tables of exact values.
#pragma once

#include <cstdint>
#include <cstring>

inline double FromBits(std::uint64_t bits) {
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
