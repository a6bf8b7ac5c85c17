/*
 * Adds and takes keys in a ring, counting each Esc in and out so that looking for one needs no
 * search.
 */
#include "console/key_queue.h"

#include "console/keys.h"

namespace con {

void KeyQueue::put(std::int16_t code) {
  if (code == key::kNone) return;
  const bool escape = code == key::kEscape;
  // With 31 keys held, only an Esc enters.
  if (count_ == kSize || (!escape && !roomForKey())) return;
  keys_[(head_ + count_) % kSize] = code;
  ++count_;
  if (escape) ++escapes_;
}

std::int16_t KeyQueue::take() {
  if (count_ == 0) return key::kNone;
  const std::int16_t code = keys_[head_];
  head_ = (head_ + 1) % kSize;
  --count_;
  if (code == key::kEscape) --escapes_;
  return code;
}

}  // namespace con
