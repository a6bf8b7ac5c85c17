// The console's state and services over the shared text buffer; the
// installed backend only shows the buffer and delivers keys.
#include "console/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console/backend.h"
#include "console/keys.h"

namespace con {

// Two bytes a cell, the character and then its colour, row after row from the top left.
std::uint8_t TextBuffer[kBufferBytes];

namespace {

constexpr std::uint8_t kStartAttribute = Backend::kLightGreyOnBlack;

// One instance serves the whole console. The cursor stays within the screen, since gotoxy refuses
// other places and NewLine wraps and scrolls; CellAt relies on that.
struct ConsoleState {
  Backend* backend = nullptr;
  int column = 1;                        // cursor, 1-based
  int row = 1;
  int shape = kNormalCursor;
  std::uint8_t attribute = kStartAttribute;
  std::uint8_t startAttribute = kStartAttribute;  // what normvideo returns to
  // Coded as pollKey gives it, with 0 for no key.
  std::int16_t lookahead = 0;            // a key that kbhit took from the backend
  int pendingScanCode = 0;               // second half of an extended key for getch
};

ConsoleState state;

// Does no range check: both numbers must be 1-based and on the screen. Column 3 of row 1 is at
// byte 4, column 1 of row 2 at byte kColumns * 2.
std::uint8_t* CellAt(int column, int row) {
  return &TextBuffer[(row - 1) * kColumns * 2 + (column - 1) * 2];
}

// A count beyond the end of the row runs on into the next, which is how one call blanks the whole
// screen. The caller keeps it within the buffer.
void FillCells(int column, int row, int count, std::uint8_t attribute) {
  std::uint8_t* cell = CellAt(column, row);
  for (int i = 0; i < count; ++i) {
    cell[i * 2] = ' ';
    cell[i * 2 + 1] = attribute;
  }
}

// Moves the rows up by one and blanks the last, as a console does when
// output runs past its bottom row.
void ScrollUp(std::uint8_t attribute) {
  // The two ranges overlap, so this has to be memmove rather than memcpy.
  std::memmove(TextBuffer, TextBuffer + kColumns * 2, kBufferBytes - kColumns * 2);
  FillCells(1, kRows, kColumns, attribute);
}

void NewLine() {
  state.column = 1;
  if (state.row < kRows) {
    ++state.row;
  } else {
    ScrollUp(state.attribute);
  }
}

// Writes text at the cursor: '\n' and '\r' move it, every other byte is
// stored as a character. keepColours leaves the cells' colour bytes alone.
void WriteAtCursor(const char* text, bool keepColours) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      NewLine();
      continue;
    }
    if (*p == '\r') {
      state.column = 1;
      continue;
    }
    std::uint8_t* cell = CellAt(state.column, state.row);
    cell[0] = static_cast<std::uint8_t>(*p);
    if (!keepColours) cell[1] = state.attribute;
    // Wraps as soon as the last column is filled, not at the next character, so a character
    // written in the bottom right cell scrolls the screen at once.
    if (++state.column > kColumns) NewLine();
  }
}

// Text beyond 1023 characters is cut, and the result counts what was kept: 1500 formatted
// characters give 1023. A formatting error writes nothing and returns vsnprintf's negative value.
int FormatAtCursor(bool keepColours, const char* format, va_list args) {
  char text[1024];
  int length = std::vsnprintf(text, sizeof text, format, args);
  if (length < 0) return length;
  WriteAtCursor(text, keepColours);
  return length < static_cast<int>(sizeof text) ? length : static_cast<int>(sizeof text) - 1;
}

bool InsideScreen(int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && right <= kColumns && bottom <= kRows && left <= right &&
         top <= bottom;
}

void Present() {
  if (state.backend != nullptr) {
    state.backend->present(TextBuffer, state.column, state.row, state.shape);
  }
}

}  // namespace

void installBackend(Backend* backend) {
  // Also drops a key held in lookahead and a pending scan code, so none carries over from the
  // previous backend.
  state = ConsoleState{};
  state.backend = backend;
  if (backend != nullptr) {
    // Bit 7 is the blink bit: 0x87 becomes 0x07.
    state.startAttribute = static_cast<std::uint8_t>(backend->startAttribute() & 0x7F);
    state.attribute = state.startAttribute;
  }
  FillCells(1, 1, kColumns * kRows, state.startAttribute);
}

Backend* installedBackend() { return state.backend; }

void clrscr() {
  FillCells(1, 1, kColumns * kRows, state.attribute);
  state.column = 1;
  state.row = 1;
}

void gotoxy(int column, int row) {
  // A place off the screen leaves the cursor where it was.
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  state.column = column;
  state.row = row;
}

void textcolor(int colour) {
  // Keeps the background and takes the foreground and blink bits from `colour`: 0x17 with colour
  // 0x0E gives 0x1E. A colour without 0x80 ends blinking.
  state.attribute = static_cast<std::uint8_t>((state.attribute & 0x70) | (colour & 0x8F));
}

void textbackground(int colour) {
  // Only the low three bits count, so 9 acts as 1: 0x07 then becomes 0x17. Foreground and blink
  // stay.
  state.attribute = static_cast<std::uint8_t>((state.attribute & 0x8F) | ((colour & 0x07) << 4));
}

// Includes the cursor's own cell, hence the + 1, and does not move the cursor.
void clreol() { FillCells(state.column, state.row, kColumns - state.column + 1, state.attribute); }

void normvideo() { state.attribute = state.startAttribute; }

int cprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int length = FormatAtCursor(false, format, args);
  va_end(args);
  return length;
}

int printKeepingColours(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int length = FormatAtCursor(true, format, args);
  va_end(args);
  return length;
}

void _setcursortype(int shape) { state.shape = shape; }

// The destination needs two bytes for each cell, so 10 columns by 2 rows take 40. An area not
// wholly on the screen copies nothing and returns 0.
int gettext(int left, int top, int right, int bottom, void* destination) {
  if (!InsideScreen(left, top, right, bottom)) return 0;
  auto* out = static_cast<std::uint8_t*>(destination);
  const int rowBytes = (right - left + 1) * 2;
  for (int row = top; row <= bottom; ++row, out += rowBytes) {
    std::memcpy(out, CellAt(left, row), rowBytes);
  }
  return 1;
}

// Reads the layout gettext writes. The colours come from the source; the cursor and the current
// attribute play no part.
int puttext(int left, int top, int right, int bottom, const void* source) {
  if (!InsideScreen(left, top, right, bottom)) return 0;
  const auto* in = static_cast<const std::uint8_t*>(source);
  const int rowBytes = (right - left + 1) * 2;
  for (int row = top; row <= bottom; ++row, in += rowBytes) {
    std::memcpy(CellAt(left, row), in, rowBytes);
  }
  return 1;
}

int kbhit() {
  // Polling only when nothing is held keeps an untaken key from being overwritten.
  if (state.pendingScanCode != 0 || state.lookahead != 0) return 1;
  if (state.backend == nullptr) return 0;
  state.lookahead = state.backend->pollKey();
  return state.lookahead != 0 ? 1 : 0;
}

// An extended key takes two calls: a polled -72 gives 0 first and 72 on the next call. With no
// backend and no key held it returns 0 instead of waiting.
int getch() {
  if (state.pendingScanCode != 0) {
    int scanCode = state.pendingScanCode;
    state.pendingScanCode = 0;
    return scanCode;
  }
  while (kbhit() == 0) {
    if (state.backend == nullptr) return 0;
    waitForKey();
  }
  std::int16_t key = state.lookahead;
  state.lookahead = 0;
  if (key > 0) return key;
  // The loop ended with a key in lookahead, so a key that is not positive is negative here and its
  // scan code is nonzero.
  state.pendingScanCode = -key;
  return 0;
}

// Takes no key: an Esc found in lookahead is still there for getch.
bool escapeWaiting() {
  // A key kbhit took from the backend is the first of those typed.
  if (state.pendingScanCode == 0 && state.lookahead == key::kEscape) return true;
  return state.backend != nullptr && state.backend->escapeWaiting();
}

void waitForKey() {
  // kbhit may move a key into lookahead, where waitKey could not see it, so this check comes
  // before blocking.
  if (kbhit() != 0 || state.backend == nullptr) return;
  // Shows the output written so far before the program stops for the key.
  Present();
  state.backend->waitKey();
}

void flush() { Present(); }

int wherex() { return state.column; }
int wherey() { return state.row; }
int cursorShape() { return state.shape; }
std::uint8_t currentAttribute() { return state.attribute; }
std::uint8_t normalAttribute() { return state.startAttribute; }

// Ignores the foreground and blink bits; only a background other than 0 makes a blank glyph count
// as used.
bool isBlankCell(std::uint8_t character, std::uint8_t colour) {
  const bool blankGlyph = character == 0x00 || character == 0x20 || character == 0xFF;
  return blankGlyph && (colour & 0x70) == 0;
}

// A screen cleared in the start attribute shows nothing: a blank glyph
// on its background is as blank as one on black.
int lastUsedRow() {
  const auto background = static_cast<std::uint8_t>(state.startAttribute & 0x70);
  for (int row = kRows; row >= 1; --row) {
    for (int column = 1; column <= kColumns; ++column) {
      const std::uint8_t* cell = CellAt(column, row);
      // The XOR turns the start background into 0. With a start attribute of 0x17, a space in 0x17
      // tests as 0x07 and is blank, while one in 0x07 tests as 0x17 and counts as used.
      const auto colour = static_cast<std::uint8_t>(cell[1] ^ background);
      if (!isBlankCell(cell[0], colour)) return row;
    }
  }
  return 0;
}

// Puts the cursor on the row below the last used one, or on row 1 of an empty screen. If the
// bottom row is in use, the top row scrolls away to make room. Changes only the buffer and the
// state, so it shows at the next present.
void leaveScreen() {
  int row = lastUsedRow() + 1;
  if (row > kRows) {
    ScrollUp(state.startAttribute);
    row = kRows;
  }
  state.column = 1;
  state.row = row;
  state.shape = kNormalCursor;
}

}  // namespace con
