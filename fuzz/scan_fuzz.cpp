// The block scan against the byte-by-byte reference on arbitrary bytes: the
// same result and the same digits, always. Each input is scanned whole, from
// a place inside it, and (for one input in eight) behind a filler that puts
// its bytes across the boundary of two read blocks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "launcher/level_scan.h"
#include "tests/support/reference_scan.h"

namespace {

struct Outcome {
  std::int16_t result;
  char episode;
  char level;
};

// Opens the bytes as a read-only stream placed at `start`.
std::FILE* openBytes(std::vector<std::uint8_t>& bytes, long start) {
  // A stream over no bytes still needs a buffer to point at.
  if (bytes.empty()) bytes.reserve(1);
  std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
  if (stream == nullptr) {
    std::perror("fmemopen");
    std::abort();
  }
  if (std::fseek(stream, start, SEEK_SET) != 0) std::abort();
  return stream;
}

template <typename Scan>
Outcome scan(std::vector<std::uint8_t>& bytes, long start, Scan scanner) {
  Outcome outcome{-9, 0, 0};
  std::FILE* stream = openBytes(bytes, start);
  outcome.result = scanner(stream, outcome.episode, outcome.level);
  std::fclose(stream);
  return outcome;
}

// The fast scan of `bytes` against the reference scan of `referenceBytes`
// (the same bytes, or bytes that must give the same result).
void compare(std::vector<std::uint8_t> bytes, long start, std::vector<std::uint8_t> referenceBytes,
             long referenceStart) {
  const Outcome fast = scan(bytes, start, ScanLevelCode);
  const Outcome reference = scan(referenceBytes, referenceStart, ReferenceScanLevelCode);
  const bool same = fast.result == reference.result &&
                    (fast.result != 0 ||
                     (fast.episode == reference.episode && fast.level == reference.level));
  if (same) return;
  std::fprintf(stderr,
               "scan differs from the reference on %zu bytes from %ld: %d %c%c, reference %d %c%c\n",
               bytes.size(), start, fast.result, fast.episode ? fast.episode : '-',
               fast.level ? fast.level : '-', reference.result,
               reference.episode ? reference.episode : '-', reference.level ? reference.level : '-');
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  compare(bytes, 0, bytes, 0);
  if (size == 0) return 0;
  const long inside = static_cast<long>(data[0] % size);
  compare(bytes, inside, bytes, inside);

  if ((data[0] & 0x70) == 0) {
    // Zero bytes hold no 'E', so behind them the input alone decides the
    // result; it starts a few bytes before the second block.
    const std::size_t lead = kScanBlockBytes - (data[0] & 0x0F);
    std::vector<std::uint8_t> straddling(lead, 0);
    straddling.insert(straddling.end(), bytes.begin(), bytes.end());
    compare(straddling, 0, bytes, 0);
  }
  return 0;
}
