// Key scripts written as text: ordinary characters stand for themselves and
// named keys go in braces, so "{END}{BS}A.WAD{ENTER}" reads as typed.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/field.h"

inline std::vector<std::int16_t> KeyScript(const std::string& text) {
  struct Named {
    const char* name;
    std::int16_t code;
  };
  static const Named kNamed[] = {
      {"ENTER", FK_ENTER}, {"ESC", FK_ESC},   {"TAB", FK_TAB},       {"BTAB", FK_SHIFT_TAB},
      {"BS", FK_BACKSPACE}, {"DEL", FK_DELETE}, {"HOME", FK_HOME},   {"END", FK_END},
      {"UP", FK_UP},       {"DOWN", FK_DOWN},  {"LEFT", FK_LEFT},    {"RIGHT", FK_RIGHT},
      {"INS", FK_INSERT},
  };
  std::vector<std::int16_t> keys;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A brace that is never closed stands for itself, like an ordinary character.
    const std::size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
    if (close == std::string::npos) {
      // Through the unsigned type a byte above 127 stays positive: 0xE4 gives 228, not a negative
      // code like an extended key's.
      keys.push_back(static_cast<std::uint8_t>(text[i]));
      continue;
    }
    const std::string name = text.substr(i + 1, close - i - 1);
    // A name not in the table adds no key and raises no error.
    for (const Named& named : kNamed) {
      if (name == named.name) keys.push_back(named.code);
    }
    // In "{BS}A" close is 3, so the loop's own step goes on at the A.
    i = close;
  }
  return keys;
}
