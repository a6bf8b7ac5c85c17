#include "console/unix/frame.h"

#include <cstdio>
#include <cstring>

#include "console/cp437.h"

namespace con {

namespace {

// The ANSI colour number of each PC colour 0-7: red and blue swap places.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// DECSCUSR shapes: a blinking block for shape 1, a blinking underline for
// the normal shape 2, as the PC's hardware cursor looks.
int DecscusrFor(int shape) { return shape == kSolidCursor ? 1 : 3; }

// The look of a cell the terminal may show in any way: outside the values
// of the cells, so that it matches none of them.
constexpr std::uint32_t kUnknown = 0x10000;

bool IsBlank(std::uint32_t cell) {
  if (cell == kUnknown) return true;
  return isBlankCell(static_cast<std::uint8_t>(cell >> 8), static_cast<std::uint8_t>(cell & 0xFF));
}

// The colour byte that most blank cells (spaces) of the buffer have, or -1
// when it holds none.
int CommonestBlankColour(const std::uint8_t* cells) {
  int count[256] = {};
  for (int i = 0; i < kColumns * kRows; ++i) {
    if (cells[i * 2] == ' ') ++count[cells[i * 2 + 1]];
  }
  int commonest = -1;
  for (int colour = 0; colour < 256; ++colour) {
    if (count[colour] > 0 && (commonest < 0 || count[colour] > count[commonest])) commonest = colour;
  }
  return commonest;
}

}  // namespace

void FrameWriter::setSize(int columns, int rows) {
  if (columns < 1) columns = 1;
  if (rows < 1) rows = 1;
  if (columns == columns_ && rows == rows_) return;
  columns_ = columns;
  rows_ = rows;
  valid_ = false;
}

// The cells the terminal can show without wrapping or scrolling: inside its
// size, and never its bottom-right cell.
bool FrameWriter::visible(int column, int row) const {
  if (column >= columns_ || row >= rows_) return false;
  return !(column == columns_ - 1 && row == rows_ - 1);
}

std::string_view FrameWriter::frame(const std::uint8_t* cells, int cursorColumn, int cursorRow,
                                    int cursorShape) {
  length_ = 0;
  if (!valid_) clearTerminal(cells);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const std::uint8_t* cell = cells + (row * kColumns + column) * 2;
      if (visible(column, row)) drawCell(column, row, cell[0], cell[1]);
    }
  }
  finishCursor(cursorColumn, cursorRow, cursorShape);
  everDrawn_ = true;
  return std::string_view(out_, length_);
}

std::string_view FrameWriter::sizeNotice() {
  length_ = 0;
  clearTerminal(nullptr);
  char text[96];
  int count = std::snprintf(text, sizeof text, "Terminal Is %d x %d: Vorlan Needs %d x %d", columns_,
                            rows_, kColumns, kRows - 1);
  if (count > columns_) count = std::snprintf(text, sizeof text, "%dx%d: Needs %dx%d", columns_,
                                              rows_, kColumns, kRows - 1);
  // Never into the last column of the last row, which would scroll.
  const int room = rows_ > 1 ? columns_ : columns_ - 1;
  if (count > room) count = room;
  if (count > 0) {
    placeCursor((columns_ - count) / 2, rows_ / 2);
    append(std::string_view(text, static_cast<std::size_t>(count)));
  }
  column_ = -1;
  valid_ = false;
  everDrawn_ = true;
  return std::string_view(out_, length_);
}

// The whole screen blank, so that cells outside the 80 x 25 buffer show
// nothing left over. Where an erase fills with the current background, it
// is made in the colours of the buffer's commonest blank cell, and every
// cell is then known to show that blank: the cells that differ from it are
// all that is sent. Elsewhere the erase is in the terminal's own colours,
// which may be any, and every cell is sent; so too when there are no cells
// to draw (the size notice).
void FrameWriter::clearTerminal(const std::uint8_t* cells) {
  colour_ = -1;
  int blank = -1;
  if (cells != nullptr && traits_.backColourErase && traits_.colours >= 8) {
    blank = CommonestBlankColour(cells);
  }
  if (blank >= 0) {
    setColour(static_cast<std::uint8_t>(blank));
    append("\x1b[H\x1b[2J");
  } else {
    append("\x1b[0m\x1b[H\x1b[2J");
  }
  const std::uint32_t known = blank >= 0 ? static_cast<std::uint32_t>(' ' << 8 | blank) : kUnknown;
  for (std::uint32_t& cell : shown_) cell = known;
  column_ = 0;
  row_ = 0;
  valid_ = true;
}

void FrameWriter::drawCell(int column, int row, std::uint8_t character, std::uint8_t colour) {
  const auto look = static_cast<std::uint32_t>(character << 8 | colour);
  std::uint32_t& shown = shown_[row * kColumns + column];
  if (shown == look) return;
  placeCursor(column, row);
  setColour(colour);
  append(traits_.glyphs[character]);
  shown = look;
  // At the last column the terminal waits to wrap; place the cursor anew.
  column_ = column + 1 < columns_ ? column + 1 : -1;
}

void FrameWriter::placeCursor(int column, int row) {
  if (column == column_ && row == row_) return;
  append("\x1b[");
  appendNumber(row + 1);
  append(";");
  appendNumber(column + 1);
  append("H");
  column_ = column;
  row_ = row;
}

// One SGR that sets every part of the colour byte: foreground, background
// and blink (bit 7), as far as the terminal can show them.
void FrameWriter::setColour(std::uint8_t colour) {
  if (colour == colour_) return;
  int foreground = colour & 0x0F;
  int background = (colour >> 4) & 0x07;
  bool bright = foreground >= 8;
  append("\x1b[0");
  if (traits_.colours >= 16) {
    append(";");
    appendNumber((bright ? 90 : 30) + kAnsiOfPc[foreground & 7]);
    append(";");
    appendNumber(40 + kAnsiOfPc[background]);
  } else if (traits_.colours >= 8) {
    if (bright) append(";1");
    append(";");
    appendNumber(30 + kAnsiOfPc[foreground & 7]);
    append(";");
    appendNumber(40 + kAnsiOfPc[background]);
  } else {
    // No colours: as on a monochrome adapter, a cell on any background but
    // black stands out in reverse video, so fields and prompts still show.
    if (bright) append(";1");
    if (background != 0) append(";7");
  }
  if ((colour & 0x80) != 0) append(";5");
  append("m");
  colour_ = colour;
}

void FrameWriter::finishCursor(int cursorColumn, int cursorRow, int cursorShape) {
  int column = cursorColumn - 1;
  int row = cursorRow - 1;
  if (column < 0) column = 0;
  if (row < 0) row = 0;
  if (column >= columns_) column = columns_ - 1;
  if (row >= rows_) row = rows_ - 1;
  placeCursor(column, row);
  if (cursorShape == kNoCursor) {
    if (!cursorHidden_) append("\x1b[?25l");
    cursorHidden_ = true;
    return;
  }
  if (cursorHidden_) append("\x1b[?25h");
  cursorHidden_ = false;
  const int wanted = DecscusrFor(cursorShape);
  if (wanted == shapeSent_) return;
  if (traits_.cursorStyle) {
    append("\x1b[");
    appendNumber(wanted);
    append(" q");
  } else if (traits_.normalCursor[0] != '\0') {
    append(cursorShape == kSolidCursor ? traits_.veryVisibleCursor : traits_.normalCursor);
  } else {
    return;
  }
  shapeSent_ = wanted;
}

int FrameWriter::lastShownRow() const {
  for (int row = (rows_ < kRows ? rows_ : kRows) - 1; row >= 0; --row) {
    for (int column = 0; column < kColumns; ++column) {
      if (!IsBlank(shown_[row * kColumns + column])) return row;
    }
  }
  return -1;
}

std::string_view FrameWriter::restoreSequence() { return buildRestore(false); }

std::string_view FrameWriter::restoreSequenceMidFrame() { return buildRestore(true); }

std::string_view FrameWriter::buildRestore(bool midFrame) {
  // Only built here, not sent yet: what the terminal shows stays as known,
  // and the frame's bytes stay where they are.
  const int column = column_, row = row_, colour = colour_;
  const std::size_t frameLength = length_;
  out_ = restoreBytes_;
  capacity_ = kRestoreCapacity;
  length_ = 0;
  if (midFrame) {
    append("\x18");
    column_ = -1;
  }
  append("\x1b[0m");
  // The shape the user set for the terminal, or its normal cursor.
  if (shapeSent_ >= 0) append(traits_.cursorStyle ? "\x1b[0 q" : traits_.normalCursor);
  append("\x1b[?25h");
  if (everDrawn_) {
    int line = valid_ ? lastShownRow() + 1 : rows_;
    if (line < rows_) {
      placeCursor(0, line);
    } else {
      // The last row is in use: move on to a fresh line below it.
      placeCursor(0, rows_ - 1);
      append("\r\n");
    }
  }
  const std::string_view restore(restoreBytes_, length_);
  column_ = column;
  row_ = row;
  colour_ = colour;
  out_ = frameBytes_;
  capacity_ = kCapacity;
  length_ = frameLength;
  return restore;
}

void FrameWriter::forgetTerminal() {
  valid_ = false;
  shapeSent_ = -1;
  cursorHidden_ = false;
}

void FrameWriter::append(std::string_view text) {
  if (text.size() > capacity_ - length_) return;  // cannot happen: a frame fits
  std::memcpy(out_ + length_, text.data(), text.size());
  length_ += text.size();
}

void FrameWriter::appendNumber(int number) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0 && count < 11);
  char text[12];
  for (int i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
  append(std::string_view(text, static_cast<std::size_t>(count)));
}

}  // namespace con
