// The PC cursor's look for each shape of _setcursortype, in the scan lines
// that INT 10h AH=01h takes (CGA numbering; the VGA BIOS scales them).
#pragma once

#include <cstdint>

#include "console/console.h"

namespace con {

struct CursorScanLines {
  std::uint8_t first;  // bit 5 set hides the cursor
  std::uint8_t last;
};

// Indexed by kNoCursor, kSolidCursor, kNormalCursor.
constexpr CursorScanLines kCursorScanLines[3] = {{0x20, 0x00}, {0x00, 0x07}, {0x06, 0x07}};

}  // namespace con
