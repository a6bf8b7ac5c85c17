// SETMODE N [50]: sets video mode N through the BIOS (and with 50, the 8 x 8
// font: 50 rows), so the DOSBox tests can start VORLAN.COM from a screen
// that is not 80 x 25 colour text.
#include <cstdint>
#include <cstring>

#include "dos/services.h"

int main(int argc, char* argv[]) {
  if (argc < 2) return 2;
  int mode = 0;
  for (const char* p = argv[1]; *p >= '0' && *p <= '9'; ++p) mode = mode * 10 + (*p - '0');
  dos::biosSetVideoMode(static_cast<std::uint8_t>(mode));
  if (argc > 2 && std::strcmp(argv[2], "50") == 0) dos::biosLoad8x8Font();
  return dos::biosVideoMode() == mode ? 0 : 1;
}
