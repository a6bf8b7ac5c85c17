// A fixed text at a screen place in one colour: a heading or a prompt.
// The title points at its caller's text; it never copies or releases it.
#pragma once

#include <cstdint>

#include "containers/anyobj.h"

class ScreenTitle : public ANYOBJECT {
 public:
  ScreenTitle();
  ScreenTitle(const char* text, int x, int y, unsigned char foreground, unsigned char background);
  ~ScreenTitle() override;

  void setUp(const char* text, int x, int y, unsigned char foreground, unsigned char background);
  // Draws the text with OutString; a title without text draws nothing.
  void show();
  const char* returnTitle();
  // The low 8 bits of the column and of the row.
  void returnPosition(unsigned char& x, unsigned char& y);
  unsigned char returnColBits(int selector);

 private:
  const char* title;    // the text shown; null until setUp
  std::uint8_t colour;  // colour byte, blink always off
  std::int16_t xPos;    // 0-based column of the first character
  std::int16_t yPos;    // 0-based row
};
