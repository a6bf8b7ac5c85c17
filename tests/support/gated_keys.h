// A console backend that hands out a key only after the code waited for
// one: a key loop that keeps asking without waiting never gets a key, and
// is caught.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/memory/memory.h"
#include "toolkit/field.h"

class GatedKeys : public con::Backend {
 public:
  explicit GatedKeys(std::vector<std::int16_t> script) : script_(std::move(script)) {}

  void present(const std::uint8_t*, int, int, int) override {}
  std::int16_t pollKey() override {
    ++polls;
    if (!open_) {
      // Far more asking than one key needs: the loop is spinning.
      if (++pollsSinceWait_ > 100) {
        spun = true;
        return FK_ESC;
      }
      return 0;
    }
    open_ = false;
    pollsSinceWait_ = 0;
    return next_ < script_.size() ? script_[next_++] : std::int16_t{FK_ESC};
  }
  void waitKey() override {
    ++waits;
    open_ = true;
  }
  // Nothing is typed while the code is busy: keys come only to a wait.
  bool escapeWaiting() override { return false; }

  int polls = 0;
  int waits = 0;
  bool spun = false;

 private:
  std::vector<std::int16_t> script_;
  std::size_t next_ = 0;
  bool open_ = false;
  int pollsSinceWait_ = 0;
};

// Gives the console back to a test's memory console on every way out.
struct Reinstall {
  con::MemoryConsole& console;
  ~Reinstall() { con::installBackend(&console); }
};
