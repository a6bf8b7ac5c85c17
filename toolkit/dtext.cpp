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
  // The page offset as the hardware computes it, in 16 bits: coordinates
  // off the screen wrap, and a result inside the page is written there.
  // Nothing outside the page is ever written.
  constexpr unsigned kRowBytes = con::kColumns * 2;
  const auto offset = static_cast<std::uint16_t>(static_cast<unsigned>(row) * kRowBytes +
                                                 static_cast<unsigned>(column) * 2u);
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
