// The seam between the console and what shows it: the real terminal, or the
// memory console that the tests script.
#pragma once

#include <cstdint>

namespace con {

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the text buffer and places and shapes the cursor (1-based place).
  virtual void present(const std::uint8_t* cells, int cursorColumn, int cursorRow,
                       int cursorShape) = 0;
  // The next key as a key code: 1-255 for an ordinary key, 0 minus the scan
  // code for an extended key, 0 when none is waiting. Never blocks.
  virtual std::int16_t pollKey() = 0;
  // Blocks until pollKey has a key to give.
  virtual void waitKey() = 0;
  // Whether an Esc is among the keys typed and not yet taken, for a program
  // busy between two looks at the keyboard. Never blocks. What was typed
  // stays for pollKey, in order; a backend that reads ahead to find the Esc
  // keeps the keys in a queue of its own (console/key_queue.h), which drops
  // those beyond its room, never the Esc.
  virtual bool escapeWaiting() = 0;
  // The colour byte the console starts with and normvideo returns to (the
  // console clears its blink bit): that of the cell under the cursor when
  // the program started. Light grey on black where no cell can be read back
  // (a terminal).
  virtual std::uint8_t startAttribute() const { return kLightGreyOnBlack; }

  static constexpr std::uint8_t kLightGreyOnBlack = 0x07;
};

// Makes the backend the console's, and starts the console afresh: a blank
// buffer in the backend's start attribute, the cursor at (1, 1) in the
// normal shape, that attribute current. Null installs nothing (every
// output is kept in the buffer only, in light grey on black, and no key
// ever waits).
void installBackend(Backend* backend);
Backend* installedBackend();

}  // namespace con
