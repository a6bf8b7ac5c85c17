// SCRDUMP FILE: writes what the screen shows into FILE, for the DOSBox
// tests to read: the 4000 bytes of the colour text page, then the cursor's
// row and column (from 0) and its first and last scan line, one byte each.
#include <cstdint>
#include <cstdio>

#include "dos/services.h"

namespace {

constexpr std::uint16_t kPageBytes = 4000;
std::uint8_t page[kPageBytes];

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fputs("usage: SCRDUMP FILE\n", stderr);
    return 2;
  }
  dos::videoReadTextPage(page, kPageBytes);
  std::uint16_t place = 0;
  std::uint16_t shape = 0;
  dos::biosCursor(place, shape);
  const std::uint8_t cursor[4] = {static_cast<std::uint8_t>(place >> 8),
                                  static_cast<std::uint8_t>(place & 0xFF),
                                  static_cast<std::uint8_t>(shape >> 8),
                                  static_cast<std::uint8_t>(shape & 0xFF)};
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  const bool written = std::fwrite(page, 1, kPageBytes, out) == kPageBytes &&
                       std::fwrite(cursor, 1, sizeof cursor, out) == sizeof cursor;
  return std::fclose(out) == 0 && written ? 0 : 1;
}
