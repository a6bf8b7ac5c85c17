// SCANTIME WHAT FILE BYTES OUT: one timed pass over the first BYTES of FILE
// (0: all of it), for the DOS benchmarks and the DOSBox test of the scan.
// WHAT is
//   read   a bare read loop: INT 21h AH=3Fh in blocks of 8 KiB
//   touch  the same loop, adding up every byte it read
//   scan   the level scan (ScanLevelCode) from the start of the file
// OUT gets one line: the BIOS clock ticks the pass took (18.2 a second),
// then what it found: the bytes read, their sum, or the scan's result and
// digits ("0 E3M7", "-2").
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dos/services.h"
#include "launcher/level_scan.h"
#include "tests/dos/programs/decimal.h"

namespace {

constexpr std::uint16_t kBlock = 8192;
std::uint8_t block[kBlock];

// Reads up to `limit` bytes (0: to the end) in blocks; adds up their bytes
// when asked. Gives the bytes read, or their sum.
std::uint32_t ReadLoop(const char* name, std::uint32_t limit, bool touch) {
  const std::int32_t handle = dos::dosOpen(name, dos::kReadOnly);
  if (handle < 0) return 0;
  std::uint32_t done = 0;
  std::uint32_t sum = 0;
  while (limit == 0 || done < limit) {
    const std::int32_t got = dos::dosRead(static_cast<std::int16_t>(handle), block, kBlock);
    if (got <= 0) break;
    if (touch) {
      for (std::int32_t i = 0; i < got; ++i) sum += block[i];
    }
    done += static_cast<std::uint32_t>(got);
  }
  dos::dosClose(static_cast<std::int16_t>(handle));
  return touch ? sum : done;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 5) {
    std::fputs("usage: SCANTIME read|touch|scan FILE BYTES OUT\n", stderr);
    return 2;
  }
  const char* what = argv[1];
  const std::uint32_t limit = Decimal(argv[3]);
  char found[24] = "";
  const std::uint32_t start = dos::biosTickCount();
  if (std::strcmp(what, "scan") == 0) {
    std::FILE* file = std::fopen(argv[2], "rb");
    if (file == nullptr) return 1;
    char episode = 0;
    char level = 0;
    const std::int16_t result = ScanLevelCode(file, episode, level);
    // The scan leaves the stream's handle open, whichever way it read.
    if (std::fclose(file) != 0) return 1;
    if (result == kScanFound) {
      std::snprintf(found, sizeof found, "0 E%cM%c", episode, level);
    } else {
      std::snprintf(found, sizeof found, "%d", result);
    }
  } else {
    const bool touch = std::strcmp(what, "touch") == 0;
    std::snprintf(found, sizeof found, "%lu", static_cast<unsigned long>(ReadLoop(argv[2], limit, touch)));
  }
  const std::uint32_t ticks = dos::biosTickCount() - start;
  std::FILE* out = std::fopen(argv[4], "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "%lu %s\n", static_cast<unsigned long>(ticks), found);
  return std::fclose(out) == 0 ? 0 : 1;
}
