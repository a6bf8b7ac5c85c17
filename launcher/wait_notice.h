// The wait between the two forms: the blinking notice that the WAD files
// are being read, how far the scan of a long file has come, and the
// keyboard looked at between the blocks of every read, so that Esc ends
// the run there as it does on a form.
#pragma once

#include <cstdint>

#include "launcher/read_watch.h"

class WaitNotice : public ReadWatch {
 public:
  // Milliseconds from a start of the clock's own, only going forward.
  using Clock = std::uint32_t (*)();

  // The home's clock unless a test gives another.
  WaitNotice();
  explicit WaitNotice(Clock clock) : clock_(clock) {}

  // Draws the notice and puts it on the display before a long read begins.
  void show();
  // Blanks the notice (and the progress, where it was shown) in black on
  // black; nothing when it is not up.
  void erase();
  // A read of a file of `size` bytes begins: once it has taken a second,
  // how far it has come is shown beside the notice. None for size 0.
  void startFile(std::uint64_t size);
  // False, for this read and every later one, once an Esc waits among the
  // keys typed; shows the progress no more often than four times a second.
  bool goOn(std::uint64_t done) override;
  // Whether an Esc ended a read.
  bool cancelled() const { return cancelled_; }

 private:
  void showProgress(std::uint64_t done);

  Clock clock_;
  bool shown_ = false;          // the notice is up
  bool progressShown_ = false;  // and a progress beside it
  bool cancelled_ = false;
  std::uint64_t size_ = 0;      // of the file being read; 0: no progress
  std::uint32_t start_ = 0;     // when its read began
  std::uint32_t drawn_ = 0;     // when its progress was last drawn
  bool drawnOnce_ = false;      // for this file
};
