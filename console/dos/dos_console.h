// The DOS backend: the text buffer copied into the colour text page at
// B800:0000, the cursor placed and shaped through the video BIOS, keys read
// through DOS (from the keyboard, or from a file when standard input is
// redirected). Ctrl-C and Ctrl-Break end the run with exit code 130,
// except inside a CriticalSection, at whose end they take effect; either
// leaves DOS no break to act on once the program has ended.
#pragma once

#include <cstdint>

#include "console/backend.h"
#include "console/key_queue.h"

namespace con {

class DosConsole : public Backend {
 public:
  DosConsole() = default;
  ~DosConsole() override;
  DosConsole(const DosConsole&) = delete;
  DosConsole& operator=(const DosConsole&) = delete;

  // Takes over the screen, in 80-column colour text mode (80 x 25 set when
  // the screen is in another mode; 28, 43 or 50 rows kept, the forms on the
  // top 25 and the rows below blanked); false with a one-line reason when
  // it cannot be had.
  bool open(const char*& reason);
  // Shows the last picture with the normal cursor below it.
  void close();

  void present(const std::uint8_t* cells, int cursorColumn, int cursorRow, int cursorShape) override;
  std::int16_t pollKey() override;
  void waitKey() override;
  // Takes the keys the BIOS holds into the queue, up to the first Esc,
  // Ctrl-C or Ctrl-Break: keys beyond the queue's room are dropped, never
  // the one behind them that ends the wait. A Ctrl-C or Ctrl-Break ends the
  // run at once; what was typed after it stays in the BIOS buffer.
  bool escapeWaiting() override;
  // The colour of the cell under the cursor when the console opened.
  std::uint8_t startAttribute() const override { return startAttribute_; }

 private:
  // The next key of a redirected standard input (a file, or a device such
  // as NUL); Esc once it has ended.
  std::int16_t keyFromFile();
  // The next key from the keyboard, 0 when none waits.
  std::int16_t keyFromKeyboard();
  // The next key the program took ahead, from a file or the BIOS; 0: none.
  std::int16_t keyTakenAhead();

  bool open_ = false;
  bool inputIsFile_ = false;  // standard input is not the keyboard
  bool inputEnded_ = false;   // and has no more bytes
  std::int16_t ahead_ = 0;    // a key a wait read from the file, not yet taken
  KeyQueue queue_;            // keys a look for Esc took from the BIOS, not yet taken
  std::uint32_t keyboardBreakVector_ = 0;  // INT 1Bh as DOS had it, put back at close
  int shapeShown_ = -1;       // the cursor shape last set; -1 before the first
  std::uint8_t startAttribute_ = kLightGreyOnBlack;
};

// Ends the run as Ctrl-C does: the screen left as at any end, exit code 130.
[[noreturn]] void EndRunOnBreak();

}  // namespace con
