// RAMP FILE: switches into protected mode and back as the scan does, then
// counts how many thousand LOOP instructions DOSBox runs in each of the
// next 20 BIOS clock ticks, and writes the counts into FILE on one line.
// DOSBox's interpreter takes about a cycle an instruction, so a count is
// about the speed DOSBox gave that tick (its cycles a millisecond times
// 55): at cycles=auto, how its speed climbs after the switch.
#include <cstdint>
#include <cstdio>

#include "dos/services.h"

namespace {

constexpr int kTicks = 20;

void ThousandLoops() {
  std::uint32_t count = 1000;
  asm volatile("1: loop 1b" : "+c"(count) : : "cc");
}

std::uint32_t NextTick(std::uint32_t tick) {
  while (dos::biosTickCount() == tick) {
  }
  return dos::biosTickCount();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) return 2;
  dos::cpuVisitProtectedMode();
  std::uint32_t counts[kTicks] = {};
  // Counting starts on a tick's edge, so the first count is a whole tick.
  std::uint32_t tick = NextTick(dos::biosTickCount());
  for (std::uint32_t& count : counts) {
    while (dos::biosTickCount() == tick) {
      ThousandLoops();
      ++count;
    }
    tick = dos::biosTickCount();
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) return 1;
  for (const std::uint32_t count : counts) std::fprintf(out, "%lu ", static_cast<unsigned long>(count));
  std::fprintf(out, "\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
