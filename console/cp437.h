// Code page 437: the glyph each byte of the text buffer shows, as UTF-8.
#pragma once

#include <cstdint>

namespace con {

// The UTF-8 text of the glyph of each byte; byte 0 shows as a blank, and no
// entry is a control code.
extern const char* const kCp437Glyphs[256];

// A plain ASCII character that stands in for each byte's glyph on a
// terminal whose character set lacks it: a letter without its accent, '+'
// for a box corner, '#' for a block.
extern const char kCp437AsciiStandIns[257];

// The code page 437 byte whose glyph is the Unicode character, or -1 when the
// code page has no such glyph. Byte 0 is never given (a blank is 0x20).
int Cp437FromUnicode(std::uint32_t codePoint);

// The Unicode character of a byte's glyph.
std::uint32_t UnicodeOfCp437(std::uint8_t byte);

}  // namespace con
