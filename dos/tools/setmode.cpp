// SETMODE N: sets video mode N through the BIOS, so the DOSBox tests can
// start VORLAN.COM from a screen that is not 80 x 25 colour text.
#include <cstdint>

#include "dos/services.h"

int main(int argc, char* argv[]) {
  if (argc < 2) return 2;
  int mode = 0;
  for (const char* p = argv[1]; *p >= '0' && *p <= '9'; ++p) mode = mode * 10 + (*p - '0');
  dos::biosSetVideoMode(static_cast<std::uint8_t>(mode));
  return dos::biosVideoMode() == mode ? 0 : 1;
}
