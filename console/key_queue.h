// The keys a backend has read from the keyboard and not yet handed out,
// first typed first. A program busy between two looks at the keyboard reads
// ahead into it, up to the first Esc, so that an Esc behind many keys is
// still seen: the queue never grows, and what does not fit is dropped,
// except an Esc, for which the last place is kept.
#pragma once

#include <cstdint>

namespace con {

class KeyQueue {
 public:
  static constexpr int kSize = 32;

  bool empty() const { return count_ == 0; }
  // Whether an ordinary key would still find a place.
  bool roomForKey() const { return count_ < kSize - 1; }
  // Puts a key code at the end; key::kNone is no key.
  void put(std::int16_t code);
  // The first key, which leaves the queue; key::kNone when it is empty.
  std::int16_t take();
  bool holdsEscape() const { return escapes_ > 0; }

 private:
  std::int16_t keys_[kSize] = {};  // a ring
  int head_ = 0;                   // the place of the first key
  int count_ = 0;
  int escapes_ = 0;                // how many of the keys are Esc
};

}  // namespace con
