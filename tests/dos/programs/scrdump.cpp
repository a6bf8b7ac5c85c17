// SCRDUMP FILE [ROWS]: writes what the screen shows into FILE, for the
// DOSBox tests to read: the first ROWS rows (25 unless given, at most 50)
// of the colour text page, 160 bytes each, then the cursor's row and column
// (from 0) and its first and last scan line, one byte each.
#include <cstdint>
#include <cstdio>

#include "dos/services.h"

namespace {

constexpr std::uint16_t kRowBytes = 160;
constexpr std::uint16_t kMostRows = 50;
std::uint8_t page[kRowBytes * kMostRows];

std::uint16_t RowsAsked(int argc, char* argv[]) {
  if (argc < 3) return 25;
  std::uint16_t rows = 0;
  for (const char* p = argv[2]; *p >= '0' && *p <= '9'; ++p) rows = static_cast<std::uint16_t>(rows * 10 + (*p - '0'));
  return rows < 1 || rows > kMostRows ? kMostRows : rows;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fputs("usage: SCRDUMP FILE [ROWS]\n", stderr);
    return 2;
  }
  const auto pageBytes = static_cast<std::uint16_t>(RowsAsked(argc, argv) * kRowBytes);
  dos::videoReadTextPage(page, pageBytes);
  std::uint16_t place = 0;
  std::uint16_t shape = 0;
  dos::biosCursor(place, shape);
  const std::uint8_t cursor[4] = {static_cast<std::uint8_t>(place >> 8),
                                  static_cast<std::uint8_t>(place & 0xFF),
                                  static_cast<std::uint8_t>(shape >> 8),
                                  static_cast<std::uint8_t>(shape & 0xFF)};
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  const bool written = std::fwrite(page, 1, pageBytes, out) == pageBytes &&
                       std::fwrite(cursor, 1, sizeof cursor, out) == sizeof cursor;
  return std::fclose(out) == 0 && written ? 0 : 1;
}
