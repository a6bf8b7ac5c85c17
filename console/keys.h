// The key codes that getch and every backend deliver: an ordinary key is its
// character code (1-255), an extended key 0 minus its PC scan code, and 0
// means that no key is waiting. getch hands an extended key over as 0 and
// then its scan code, so every scan code here fits in a byte.
#pragma once

#include <cstdint>

namespace con::key {

constexpr std::int16_t kNone = 0;

// Ordinary keys that the forms act on.
constexpr std::int16_t kBackspace = 8;
constexpr std::int16_t kTab = 9;
constexpr std::int16_t kEnter = 13;
constexpr std::int16_t kEscape = 27;

// Extended keys.
constexpr std::int16_t kShiftTab = -15;
constexpr std::int16_t kF1 = -59;
constexpr std::int16_t kF2 = -60;
constexpr std::int16_t kF3 = -61;
constexpr std::int16_t kF4 = -62;
constexpr std::int16_t kF5 = -63;
constexpr std::int16_t kF6 = -64;
constexpr std::int16_t kF7 = -65;
constexpr std::int16_t kF8 = -66;
constexpr std::int16_t kF9 = -67;
constexpr std::int16_t kF10 = -68;
constexpr std::int16_t kHome = -71;
constexpr std::int16_t kUp = -72;
constexpr std::int16_t kPageUp = -73;
constexpr std::int16_t kLeft = -75;
constexpr std::int16_t kRight = -77;
constexpr std::int16_t kEnd = -79;
constexpr std::int16_t kDown = -80;
constexpr std::int16_t kPageDown = -81;
constexpr std::int16_t kInsert = -82;
constexpr std::int16_t kDelete = -83;
constexpr std::int16_t kF11 = -133;
constexpr std::int16_t kF12 = -134;

}  // namespace con::key
