/*
 * Holds one string pointer, a packed colour and a place, which setUp replaces together and show
 * reads at each draw, so the caller's text must stay alive as long as the title may be shown.
 */
#include "toolkit/scrntitl.h"

#include "toolkit/dtext.h"

namespace {

constexpr unsigned char kDefaultForeground = 15;  // white
constexpr unsigned char kDefaultBackground = 0;   // black

}  // namespace

ScreenTitle::ScreenTitle()
    : title(nullptr),
      colour(ColBitsToByte(kDefaultForeground, kDefaultBackground, 0)),
      xPos(0),
      yPos(0) {}

ScreenTitle::ScreenTitle(const char* text, int x, int y, unsigned char foreground,
                         unsigned char background)
    : ScreenTitle() {
  setUp(text, x, y, foreground, background);
}

ScreenTitle::~ScreenTitle() = default;

void ScreenTitle::setUp(const char* text, int x, int y, unsigned char foreground,
                        unsigned char background) {
  // The text is the caller's and is only pointed at; the place is kept as
  // given and clipped only when drawn.
  title = text;
  colour = ColBitsToByte(foreground, background, 0);
  xPos = static_cast<std::int16_t>(x);
  yPos = static_cast<std::int16_t>(y);
}

void ScreenTitle::show() {
  // Setting a null text through setUp therefore hides a title again.
  if (title == nullptr) return;
  OutString(xPos, yPos, title, colour);
}

const char* ScreenTitle::returnTitle() { return title; }

void ScreenTitle::returnPosition(unsigned char& x, unsigned char& y) {
  // A column of 300 comes back as 44, and -1 as 255.
  x = static_cast<unsigned char>(xPos);
  y = static_cast<unsigned char>(yPos);
}

// Foreground and background are not kept separately, so they are unpacked from the colour byte.
unsigned char ScreenTitle::returnColBits(int selector) { return ByteBitsToCol(colour, selector); }
