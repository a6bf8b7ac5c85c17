// The key codes that getch and every backend deliver: an ordinary key is its
// character code (1-255), an extended key 0 minus its PC scan code, and 0
// means that no key is waiting. getch hands an extended key over as 0 and
// then its scan code, so every scan code here fits in a byte.
#pragma once

#include <cstdint>

namespace con::key {

// Every key code, ordinary or extended, fits 16 signed bits.
using Code = std::int16_t;

// The code of the extended key whose scan code getch hands over after its 0.
constexpr Code extended(int scanCode) { return static_cast<Code>(-scanCode); }

constexpr Code kNone = 0;

// Ordinary keys that the forms act on.
constexpr Code kBackspace = 8;
constexpr Code kTab = 9;
constexpr Code kEnter = 13;
constexpr Code kEscape = 27;

// Extended keys.
constexpr Code kShiftTab = extended(15);
constexpr Code kF1 = extended(59);
constexpr Code kF2 = extended(60);
constexpr Code kF3 = extended(61);
constexpr Code kF4 = extended(62);
constexpr Code kF5 = extended(63);
constexpr Code kF6 = extended(64);
constexpr Code kF7 = extended(65);
constexpr Code kF8 = extended(66);
constexpr Code kF9 = extended(67);
constexpr Code kF10 = extended(68);
constexpr Code kHome = extended(71);
constexpr Code kUp = extended(72);
constexpr Code kPageUp = extended(73);
constexpr Code kLeft = extended(75);
constexpr Code kRight = extended(77);
constexpr Code kEnd = extended(79);
constexpr Code kDown = extended(80);
constexpr Code kPageDown = extended(81);
constexpr Code kInsert = extended(82);
constexpr Code kDelete = extended(83);
constexpr Code kF11 = extended(133);
constexpr Code kF12 = extended(134);

}  // namespace con::key
