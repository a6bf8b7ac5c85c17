// The key decoder on any bytes and any timeouts. After every byte and every
// timeout: every code fits getch (a character 1-255, or 0 minus a scan code
// of one byte, or 0 for none); a timeout leaves nothing pending. And the decoder's
// state is all in the decoder: the same events split at any point, the rest
// fed to a copy, give the same keys, and after a timeout a fresh decoder
// gives what the used one gives.
//
// Input: two bytes that choose the split point, then the events: each byte
// is fed as it stands, except that 0xFF stands for a timeout, and 0xFF 0xFF
// for the byte 0xFF itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/keydecoder.h"

namespace {

constexpr std::uint8_t kMark = 0xFF;

struct Event {
  bool timeout;
  std::uint8_t byte;
};

std::vector<Event> ReadEvents(const std::uint8_t* data, std::size_t size) {
  std::vector<Event> events;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != kMark) {
      events.push_back({false, data[i]});
    } else if (i + 1 < size && data[i + 1] == kMark) {
      events.push_back({false, kMark});
      ++i;
    } else {
      events.push_back({true, 0});
    }
  }
  return events;
}

[[noreturn]] void Fail(const char* what, std::size_t at) {
  std::fprintf(stderr, "key decoder: %s at event %zu\n", what, at);
  std::abort();
}

// Feeds events [begin, end) and checks what each one gives; the keys go
// onto `keys`.
void Run(con::KeyDecoder& decoder, const std::vector<Event>& events, std::size_t begin,
         std::size_t end, std::vector<std::int16_t>& keys) {
  for (std::size_t i = begin; i < end; ++i) {
    const Event& event = events[i];
    const std::int16_t code = event.timeout ? decoder.timeout() : decoder.feed(event.byte);
    if (code < -255 || code > 255) Fail("a key code getch cannot give", i);
    if (code != con::key::kNone) keys.push_back(code);
    if (event.timeout && decoder.pending()) Fail("still pending after a timeout", i);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::vector<Event> events = ReadEvents(data + 2, size - 2);
  const std::size_t split = (data[0] | std::size_t{data[1]} << 8) % (events.size() + 1);

  std::vector<std::int16_t> whole;
  con::KeyDecoder decoder;
  Run(decoder, events, 0, events.size(), whole);

  std::vector<std::int16_t> halves;
  con::KeyDecoder first;
  Run(first, events, 0, split, halves);
  con::KeyDecoder second = first;
  Run(second, events, split, events.size(), halves);
  if (halves != whole) Fail("other keys when split", split);

  if (split > 0 && events[split - 1].timeout) {
    std::vector<std::int16_t> used;
    std::vector<std::int16_t> fresh;
    con::KeyDecoder afresh;
    Run(first, events, split, events.size(), used);
    Run(afresh, events, split, events.size(), fresh);
    if (used != fresh) Fail("a timeout left state behind", split);
  }
  return 0;
}
