// Colour bytes and direct writes into the text buffer. A colour byte is the
// PC text attribute: foreground in bits 0-3, background in bits 4-6, blink
// in bit 7. Columns 0-79 and rows 0-24 count from 0.
#pragma once

#include <cstdint>

// The limits that OutString clips against.
constexpr std::uint8_t kLastColumn = 79;
constexpr std::uint8_t kLastRow = 24;

// Selectors of ByteBitsToCol.
constexpr int kColBlink = 1;
constexpr int kColForeground = 2;
constexpr int kColBackground = 3;

unsigned char ColBitsToByte(unsigned char foreground, unsigned char background, unsigned char blink);
unsigned char ByteBitsToCol(unsigned char colour, int selector);
// One cell at page offset row * 160 + column * 2, computed in 16 bits and
// unclipped: an offset that wraps into the page writes there, one that
// lands outside the page is ignored.
void DirectText(int column, int row, char character, unsigned char colour);
// A text on one row, clipped at column 79 and row 24 (it never wraps).
void OutString(int column, int row, const char* text, unsigned char colour);
