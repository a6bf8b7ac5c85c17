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
  // Keys the user types while the code is busy between looks at the
  // keyboard: one of them is typed at each look for an Esc, ahead of the
  // script, whose keys are typed only when the code asks for a key.
  void typeWhileBusy(std::initializer_list<std::int16_t> keys);
  // How often the code looked for an Esc.
  int escapeLooks() const { return escapeLooks_; }
  std::size_t keysLeft() const { return keys_.size(); }
  bool ranDry() const { return ranDry_; }
  void setDryHandler(DryHandler handler) { onDry_ = handler; }
  int presentCount() const { return presents_; }
  // The colour under the cursor the console is to start with, as on DOS;
  // read when the console is installed.
  void setStartAttribute(std::uint8_t colour) { startAttribute_ = colour; }

  // The cell (x, y), 0-based, of the text buffer.
  static char charAt(int x, int y);
  static std::uint8_t colourAt(int x, int y);

  void present(const std::uint8_t* cells, int cursorColumn, int cursorRow, int cursorShape) override;
  std::int16_t pollKey() override;
  void waitKey() override;
  bool escapeWaiting() override;
  std::uint8_t startAttribute() const override { return startAttribute_; }

 private:
  std::deque<std::int16_t> keys_;  // the script, first key first
  std::deque<std::int16_t> busy_;   // keys still to be typed while the code is busy
  std::deque<std::int16_t> typed_;  // keys typed while it was busy, not yet taken
  int escapeLooks_ = 0;
  bool ranDry_ = false;            // a wait found the script empty
  DryHandler onDry_;               // what to do then
  int presents_ = 0;               // how often the console showed the buffer
  std::uint8_t startAttribute_ = kLightGreyOnBlack;
};

}  // namespace con
