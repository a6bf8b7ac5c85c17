#include "toolkit/dtext.h"

#include "console/console.h"

unsigned char ColBitsToByte(unsigned char foreground, unsigned char background, unsigned char blink) {
  auto colour = static_cast<unsigned char>((background << 4) + foreground);
  if (blink != 0) colour |= 0x80;
  return colour;
}

unsigned char ByteBitsToCol(unsigned char colour, int selector) {
  switch (selector) {
    case kColBlink:
      return (colour & 0x80) != 0 ? 255 : 0;
    case kColForeground:
      return colour & 0x0F;
    case kColBackground:
      return (colour >> 4) & 0x07;
    default:
      return 0;
  }
}

void DirectText(int column, int row, char character, unsigned char colour) {
  // The page offset as the hardware computes it; only a write that would
  // land outside the page (negative coordinates included) is dropped.
  if (column < 0 || row < 0) return;
  const long offset = static_cast<long>(row) * con::kColumns * 2 + static_cast<long>(column) * 2;
  if (offset > con::kBufferBytes - 2) return;
  con::TextBuffer[offset] = static_cast<std::uint8_t>(character);
  con::TextBuffer[offset + 1] = colour;
}

void OutString(int column, int row, const char* text, unsigned char colour) {
  if (column > kLastColumn) column = kLastColumn;
  if (row > kLastRow) row = kLastRow;
  for (const char* p = text; *p != '\0'; ++p) {
    DirectText(column, row, *p, colour);
    if (column < kLastColumn) ++column;
  }
}
