// The console's key codes: 1-255 for an ordinary key, 0 minus the PC scan
// code for an extended key, 0 for none.
#pragma once

#include <cstdint>

namespace con {

// Key codes of the extended keys: 0 minus their PC scan codes.
namespace key {
constexpr std::int16_t kShiftTab = -15;
constexpr std::int16_t kF1 = -59;  // F1-F10 are -59 to -68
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
constexpr std::int16_t kBackspace = 8;
constexpr std::int16_t kTab = 9;
constexpr std::int16_t kEnter = 13;
constexpr std::int16_t kEscape = 27;
}  // namespace key

}  // namespace con
