// The text console: one 80 x 25 colour text buffer, a cursor, a current
// attribute and the keyboard. Positions here count from 1 (column 1-80,
// row 1-25); the text buffer and the toolkit count cells from 0.
//
// What is written into the buffer is shown by the installed backend (the
// real terminal or the memory console of the tests) before every wait for a
// key and on flush().
#pragma once

#include <cstdint>

namespace con {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kBufferBytes = kColumns * kRows * 2;

// Cursor shapes for _setcursortype.
constexpr int kNoCursor = 0;
constexpr int kSolidCursor = 1;
constexpr int kNormalCursor = 2;

// The shared text buffer: 25 rows of 80 cells, each the character byte and
// then its colour byte; cell (x, y) is at y * 160 + x * 2.
extern std::uint8_t TextBuffer[kBufferBytes];

void clrscr();
void gotoxy(int column, int row);
void textcolor(int colour);
void textbackground(int colour);
void clreol();
void normvideo();
// Formatted text at the cursor in the current attribute; the cursor advances.
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The console's standard output, as a program's printf shows on a PC:
// formatted text at the cursor that keeps the colour bytes of the cells it
// covers; the cursor advances.
int printKeepingColours(const char* format, ...) __attribute__((format(printf, 1, 2)));
void _setcursortype(int shape);
// Copy the inclusive rectangle to or from a buffer of width * height * 2
// bytes; a rectangle not inside the screen copies nothing and gives 0.
int gettext(int left, int top, int right, int bottom, void* destination);
int puttext(int left, int top, int right, int bottom, const void* source);
// Non-zero while a keystroke waits; neither waits nor takes it.
int kbhit();
// The next keystroke, waiting for one (the codes of console/keys.h); an
// extended key gives 0 and then its scan code on the next call.
int getch();

// Whether an Esc is among the keystrokes typed and not yet taken; getch
// still gives them all, in order, but for those a backend's queue had no
// room for. Never blocks.
bool escapeWaiting();

// Blocks, using no processor time, until a keystroke waits.
void waitForKey();
// Puts everything written so far on the display now.
void flush();

// Whether a cell shows nothing: a blank glyph on a black background.
bool isBlankCell(std::uint8_t character, std::uint8_t colour);
// The last row (1-25) that shows anything other than a blank glyph on the
// start attribute's background; 0 when the screen is blank.
int lastUsedRow();
// The screen as a program leaves it: the normal cursor at the start of the
// first row below everything shown, the rows scrolled up by one when the
// last row is in use.
void leaveScreen();

int wherex();
int wherey();
int cursorShape();
std::uint8_t currentAttribute();
// The attribute normvideo returns to: what the screen had at the start.
std::uint8_t normalAttribute();

// Holds off the signals that end the program for as long as it lives, so a
// file being written is never left half done; they are acted on when the
// outermost section ends. Each platform's console supplies it (on Unix,
// console/unix/signals.cpp; on DOS, console/dos/dos_console.cpp).
class CriticalSection {
 public:
  CriticalSection();
  ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
};

}  // namespace con
