// One variable of every type a field can be bound to, for tests that set
// up fields of each type.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "toolkit/field.h"

struct Bound {
  date day{0, 0, 0};
  std::int16_t integer = 0;
  std::int32_t longInteger = 0;
  float single = 0;
  double real = 0;
  char text[128] = "";

  void* of(FieldType type) {
    switch (type) {
      case FT_DATE: return &day;
      case FT_INT: return &integer;
      case FT_LONG: return &longInteger;
      case FT_FLOAT: return &single;
      case FT_DOUBLE: return &real;
      default: return text;
    }
  }

  // Gives the variable the value whose edit text is `shown`.
  void hold(FieldType type, const char* shown) {
    switch (type) {
      case FT_DATE: {
        int d = 0, m = 0, y = 0;
        std::sscanf(shown, "%d/%d/%d", &d, &m, &y);
        day = {static_cast<std::int16_t>(y), static_cast<std::int8_t>(d), static_cast<std::int8_t>(m)};
        break;
      }
      case FT_INT: integer = static_cast<std::int16_t>(std::atoi(shown)); break;
      case FT_LONG: longInteger = static_cast<std::int32_t>(std::atol(shown)); break;
      case FT_FLOAT: single = std::strtof(shown, nullptr); break;
      case FT_DOUBLE: real = std::strtod(shown, nullptr); break;
      default: std::snprintf(text, sizeof text, "%s", shown); break;
    }
  }
};
