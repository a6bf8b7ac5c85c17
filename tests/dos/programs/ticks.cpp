// TICKS FILE [IDLE]: writes the BIOS clock's ticks since midnight (18.2 a
// second) into FILE, so a batch file can time the commands between two
// calls; with IDLE, first waits that many ticks as a program waiting for a
// key does (giving up its time slice), as a user's time at a form counts
// for DOSBox's choice of speed at cycles=auto.
#include <cstdint>
#include <cstdio>

#include "dos/services.h"
#include "tests/dos/programs/decimal.h"

int main(int argc, char* argv[]) {
  if (argc < 2) return 2;
  if (argc > 2) {
    const std::uint32_t idle = Decimal(argv[2]);
    const std::uint32_t from = dos::biosTickCount();
    while (dos::biosTickCount() - from < idle) dos::dosIdle();
  }
  const unsigned long ticks = dos::biosTicks();
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "%lu\n", ticks);
  return std::fclose(out) == 0 ? 0 : 1;
}
