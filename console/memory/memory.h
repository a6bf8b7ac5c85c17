// The memory console: a backend for tests, fed a script of key codes.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>

#include "console/backend.h"

namespace con {

class MemoryConsole : public Backend {
 public:
  // Called when the code waits for a key and the script is empty; after it
  // returns the console hands out Esc, so every key loop ends.
  using DryHandler = void (*)();

  MemoryConsole();
  ~MemoryConsole() override;

  // Appends key codes (1-255, or 0 minus a scan code) to the script.
  void pushKeys(std::initializer_list<std::int16_t> keys);
  void pushKey(std::int16_t key);
  // Appends the characters of a text as ordinary keys.
  void pushText(const char* text);
  std::size_t keysLeft() const { return keys_.size(); }
  bool ranDry() const { return ranDry_; }
  void setDryHandler(DryHandler handler) { onDry_ = handler; }
  int presentCount() const { return presents_; }

  // The cell (x, y), 0-based, of the text buffer.
  static char charAt(int x, int y);
  static std::uint8_t colourAt(int x, int y);

  void present(const std::uint8_t* cells, int cursorColumn, int cursorRow, int cursorShape) override;
  std::int16_t pollKey() override;
  void waitKey() override;

 private:
  std::deque<std::int16_t> keys_;  // the script, first key first
  bool ranDry_ = false;            // a wait found the script empty
  DryHandler onDry_;               // what to do then
  int presents_ = 0;               // how often the console showed the buffer
};

}  // namespace con
