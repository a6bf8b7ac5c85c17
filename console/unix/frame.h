// Builds the bytes that bring a terminal from what it shows to the text
// buffer: only the cells that changed, each as its code page 437 glyph in
// UTF-8 with the colours of its colour byte, then the cursor's place and
// shape. The result is one block for one write(). No byte of the buffer is
// ever sent as a control code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/cp437.h"

namespace con {

// Room for a cursor control from the terminal description, with its end.
constexpr std::size_t kCursorControlBytes = 32;

// What the terminal description says the terminal can do.
struct TerminalTraits {
  int colours = 8;           // 16 or more: bright colours of their own; 8: bright shown bold
  bool cursorStyle = false;  // the terminal takes DECSCUSR (CSI n SP q)
  bool backColourErase = false;  // an erase fills with the current background (terminfo bce)
  const char* const* glyphs = kCp437Glyphs;  // what to send for each byte: its glyph in the terminal's set
  // Without DECSCUSR, what the description sends for a very visible cursor
  // (cvvis: a block on the Linux console) and for the normal one (cnorm);
  // both empty unless it has both.
  char veryVisibleCursor[kCursorControlBytes] = {};
  char normalCursor[kCursorControlBytes] = {};
};

class FrameWriter {
 public:
  // Room for a whole screen of the longest cells; a frame never needs more.
  static constexpr std::size_t kCapacity = 64 * 1024;

  // Room for the bytes that give the terminal back; they never need more.
  static constexpr std::size_t kRestoreCapacity = 128;

  explicit FrameWriter(const TerminalTraits& traits) : traits_(traits) {}
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // The terminal's size; a change makes the next frame redraw everything.
  void setSize(int columns, int rows);
  // The terminal may no longer show what was sent (resize, resume after a
  // suspend): the next frame clears it and sends every cell.
  void invalidate() { valid_ = false; }
  // The terminal was given back to the user in between (a suspend): besides
  // the cells, the cursor's shape and visibility are to be sent again.
  void forgetTerminal();
  bool drawn() const { return everDrawn_; }

  // The update for the buffer of kBufferBytes bytes with the cursor at the
  // 1-based place in the shape of _setcursortype; valid until the next call.
  std::string_view frame(const std::uint8_t* cells, int cursorColumn, int cursorRow,
                         int cursorShape);

  // Whether the terminal shows every row and column the program uses (the
  // 25th row stays free, so 80 x 24 is enough).
  bool largeEnough() const { return columns_ >= kColumns && rows_ >= kRows - 1; }
  // In place of a frame while the terminal is too small: the screen cleared
  // and one centred line that gives its size and the size needed. The next
  // frame draws every cell again.
  std::string_view sizeNotice();

  // What leaves the terminal as the user had it: colours reset, the cursor
  // visible in its own shape, at the start of the line after the last row
  // that shows anything (the screen stays as it is). Building it changes
  // nothing of what the writer knows of the terminal, and leaves the last
  // frame's bytes as they are; valid until the next call of either restore.
  std::string_view restoreSequence();
  // The same for a frame whose write may be cut short: the terminal may be
  // inside a control sequence and its cursor anywhere, so it first cancels
  // the sequence (CAN) and always places the cursor. Built after frame(), it
  // puts the cursor below everything that frame shows.
  std::string_view restoreSequenceMidFrame();

 private:
  bool visible(int column, int row) const;
  void clearTerminal(const std::uint8_t* cells);
  void drawCell(int column, int row, std::uint8_t character, std::uint8_t colour);
  void placeCursor(int column, int row);  // 0-based
  void setColour(std::uint8_t colour);
  void finishCursor(int cursorColumn, int cursorRow, int cursorShape);
  int lastShownRow() const;
  void append(std::string_view text);
  void appendNumber(int number);
  std::string_view buildRestore(bool midFrame);

  TerminalTraits traits_;
  int columns_ = kColumns;           // the terminal's size
  int rows_ = kRows;
  bool valid_ = false;               // shown_ matches the terminal
  bool everDrawn_ = false;           // a frame was sent since the start
  // character << 8 | colour of each cell as shown; a value above 0xFFFF
  // when its look is not known (every 16-bit value is a real cell)
  std::uint32_t shown_[kColumns * kRows];
  int column_ = -1;                  // the terminal's cursor, 0-based; -1 when not known
  int row_ = -1;
  int colour_ = -1;                  // the colour byte the terminal draws in; -1 when not known
  int shapeSent_ = -1;               // the DECSCUSR shape last sent (or its cvvis or cnorm); -1 for the user's own
  bool cursorHidden_ = false;        // the cursor was hidden for shape 0
  char frameBytes_[kCapacity];       // the last frame or size notice
  char restoreBytes_[kRestoreCapacity];  // the last restore sequence
  char* out_ = frameBytes_;          // the bytes being built: one of the two
  std::size_t capacity_ = kCapacity;
  std::size_t length_ = 0;
};

}  // namespace con
