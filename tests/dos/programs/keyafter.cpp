// KEYAFTER READS:KEY[*COUNT]...: types keys while a program runs, for the
// DOSBox tests of what the launcher does with keys that come during a long
// read. Each KEY (four hex digits: scan code, then character, as 011B for
// Esc) goes into the BIOS keyboard buffer COUNT times (once without it)
// once READS reads of a block (INT 21h AH=3Fh of 1 KiB or more, or an
// FCB's block read, AH=27h) have been asked for since KEYAFTER ran; a key
// that finds the buffer full waits for a later read. READS 0 types it at once. KEY 0000 is Ctrl-Break, raised
// as the BIOS raises it (INT 1Bh). KEYAFTER stays resident, its handler in
// front of INT 21h, for the rest of the DOS session.
//
// KEYAFTER COUNTS FILE: writes into FILE the block reads the resident copy
// has counted, then those through an FCB ("5 3"), and sets them to 0.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dos/services.h"

extern "C" {
void KeyAfterHook();
// The handler's state, read by it through CS.
constexpr int kMostKeys = 16;
std::uint16_t HookAt[kMostKeys];   // the reads each key waits for, in order
std::uint16_t HookKey[kMostKeys];  // the keys
std::uint16_t HookLeft[kMostKeys]; // how often each is still to be typed
std::uint16_t HookCount = 0;       // keys in the table
std::uint16_t HookNext = 0;        // the first not yet typed
std::uint16_t HookReads = 0;       // block reads so far
std::uint16_t HookFcbReads = 0;    // of them, an FCB's
std::uint16_t HookChain[2];        // DOS's own handler: offset, segment
extern char __bss_end[];
}

namespace {

// The number of the digits at `text` in the base; `text` moves past them.
unsigned long Number(const char*& text, unsigned base) {
  unsigned long value = 0;
  for (;; ++text) {
    const char c = *text;
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      return value;
    }
    value = value * base + digit;
  }
}

// The resident copy is this very program: INT 21h points at its handler,
// and its counts stand at the same offsets in its segment.
int WriteCounts(const char* name) {
  const std::uint32_t vector = dos::dosGetVector(0x21);
  if ((vector & 0xFFFF) != reinterpret_cast<std::uintptr_t>(KeyAfterHook)) return 1;
  const auto segment = static_cast<std::uint16_t>(vector >> 16);
  const auto count = [segment](const std::uint16_t& at) {
    const auto offset = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(&at));
    const auto value = static_cast<std::uint16_t>(dos::peekFar(segment, offset) | dos::peekFar(segment, offset + 1) << 8);
    const std::uint16_t zero = 0;
    dos::copyToSegment(segment, offset, &zero, sizeof zero);
    return value;
  };
  const unsigned reads = count(HookReads);
  const unsigned fcbReads = count(HookFcbReads);
  std::FILE* out = std::fopen(name, "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "%u %u\n", reads, fcbReads);
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 3 && std::strcmp(argv[1], "COUNTS") == 0) return WriteCounts(argv[2]);
  for (int i = 1; i < argc && HookCount < kMostKeys; ++i) {
    const char* text = argv[i];
    const auto reads = static_cast<std::uint16_t>(Number(text, 10));
    if (*text++ != ':') {
      std::fputs("usage: KEYAFTER READS:KEY[*COUNT]...\n", stderr);
      return 2;
    }
    const auto key = static_cast<std::uint16_t>(Number(text, 16));
    std::uint16_t count = 1;
    if (*text == '*') count = static_cast<std::uint16_t>(Number(++text, 10));
    if (count == 0) continue;
    if (reads == 0) {
      while (count-- > 0) dos::biosStoreKey(key);
      continue;
    }
    HookAt[HookCount] = reads;
    HookKey[HookCount] = key;
    HookLeft[HookCount] = count;
    ++HookCount;
  }
  const std::uint32_t chain = dos::dosGetVector(0x21);
  HookChain[0] = static_cast<std::uint16_t>(chain & 0xFFFF);
  HookChain[1] = static_cast<std::uint16_t>(chain >> 16);
  dos::dosSetVector(0x21, KeyAfterHook);
  // Code and data end where .bss does; the heap and the stack go back to DOS.
  const auto end = reinterpret_cast<std::uintptr_t>(__bss_end);
  dos::dosKeepResident(static_cast<std::uint16_t>((end + 15) / 16), 0);
}
