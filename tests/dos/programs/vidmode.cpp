// VIDMODE FILE: writes the video mode and the rows of the text screen, as
// the BIOS tells them, into FILE ("3 25"), for the DOSBox tests.
#include <cstdio>

#include "dos/services.h"

int main(int argc, char* argv[]) {
  if (argc < 2) return 2;
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  std::fprintf(out, "%d %d", dos::biosVideoMode(), dos::biosTextRows());
  return std::fclose(out) == 0 ? 0 : 1;
}
