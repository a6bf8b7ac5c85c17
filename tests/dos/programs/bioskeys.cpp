// BIOSKEYS FILE: writes what the BIOS keyboard holds at this moment, for
// the DOSBox tests of what a program leaves DOS and its shell when it ends:
//   keys WORD...   the key words in its buffer (0040:001A-001D), oldest
//                  first, four hex digits each (scan code, character)
//   break N        its Ctrl-Break flag (0040:0071 bit 7), 0 or 1
//   int1b S:O      where the vector of INT 1Bh points
// It reads the buffer only; it takes nothing out of it.
#include <cstdint>
#include <cstdio>

#include "dos/services.h"

int main(int argc, char* argv[]) {
  if (argc < 2) return 2;
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) return 3;
  constexpr int kMostKeys = 64;
  std::uint16_t keys[kMostKeys];
  const int count = dos::biosQueuedKeys(keys, kMostKeys);
  std::fputs("keys", out);
  for (int i = 0; i < count; ++i) std::fprintf(out, " %04X", keys[i]);
  std::fprintf(out, "\nbreak %d\n", (dos::peekFar(0x0040, 0x0071) & 0x80) != 0 ? 1 : 0);
  const std::uint32_t vector = dos::dosGetVector(0x1B);
  std::fprintf(out, "int1b %04X:%04X\n", static_cast<unsigned>(vector >> 16),
               static_cast<unsigned>(vector & 0xFFFF));
  return std::fclose(out) == 0 ? 0 : 3;
}
