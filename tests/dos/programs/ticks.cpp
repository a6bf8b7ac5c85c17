// TICKS FILE: writes the BIOS clock's ticks since midnight (18.2 a second)
// into FILE, so a batch file can time the commands between two calls.
#include <cstdio>

#include "dos/services.h"

int main(int argc, char* argv[]) {
  if (argc < 2) return 2;
  const unsigned long ticks = dos::biosTicks();
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "%lu\n", ticks);
  return std::fclose(out) == 0 ? 0 : 1;
}
