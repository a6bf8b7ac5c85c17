// MEMUSE [ARGUMENTS...]: VORLAN.COM's run, its main and all, then the
// memory it used written into MEMORY.TXT for the memory budget's test:
//
//   heap HIGH-WATER of SMALLEST-HEAP block SCAN-BLOCK
//   stack DEEPEST-USE of STACK
//
// SMALLEST-HEAP is what the linker script lets no layout go below, the
// scan's block included; STACK is the stack's size. The program's stack is
// VORLAN.COM's, and its heap is at least that smallest size, like VORLAN's.
// Before the run MEMUSE takes every paragraph DOS has free beside it, so
// that the scan reads into its block on the heap, as on a full machine:
// the figures are those of the run that uses the heap most.
#include <cstdint>
#include <cstdio>

#include "dos/runtime.h"
#include "dos/services.h"

// launcher/main.cpp, compiled for this program under this name.
int VorlanMain(int argc, char* argv[]);

extern "C" {
// Set by the linker script.
extern std::uint8_t SMALLEST_HEAP[];
extern std::uint8_t SCAN_BLOCK_BYTES[];
}

namespace {

unsigned long LinkerFigure(const std::uint8_t* symbol) {
  return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(symbol));
}

void WriteFigures(unsigned long stackUse) {
  std::FILE* out = std::fopen("MEMORY.TXT", "w");
  if (out == nullptr) return;
  std::fprintf(out, "heap %lu of %lu block %lu\nstack %lu of %lu\n",
               static_cast<unsigned long>(vrt::HeapHighWater()), LinkerFigure(SMALLEST_HEAP),
               LinkerFigure(SCAN_BLOCK_BYTES), stackUse, static_cast<unsigned long>(vrt::StackBytes()));
  std::fclose(out);
}

// Shrinks the program to its segment and takes what DOS has left, in ever
// smaller blocks (held until the program ends, when DOS frees them).
void HoldFreeMemory() {
  dos::dosResizeProgram(0x1000);
  for (std::uint16_t paragraphs = 0x1000; paragraphs > 0;) {
    if (dos::dosAllocate(paragraphs) <= 0) paragraphs /= 2;
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  HoldFreeMemory();
  const int code = VorlanMain(argc, argv);
  // Read before the file's own calls go down the stack.
  WriteFigures(static_cast<unsigned long>(vrt::StackDeepestUse()));
  return code;
}
