// The number a DOS test program's argument starts with, in decimal digits
// (0 where it starts with none): the DOS runtime has no strtoul.
#pragma once

#include <cstdint>

inline std::uint32_t Decimal(const char* text) {
  std::uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<std::uint32_t>(*text - '0');
  return value;
}
