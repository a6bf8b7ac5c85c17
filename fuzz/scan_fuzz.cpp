// The block scan against the byte-by-byte reference on arbitrary bytes: the
// same result and the same digits, always, on every path this processor
// runs (AVX2, SSE2, the portable words and the sampled path that the DOS
// build takes), each on the same input. Each
// input is scanned whole, from a place inside it, and (for one input in
// four) behind a lead that puts its bytes across the boundary of two read
// blocks: zero bytes, or near misses that make the scan change its sieve
// for the input's block.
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
std::FILE* OpenBytes(std::vector<std::uint8_t>& bytes, long start) {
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

template <typename Scanner>
Outcome Scan(std::vector<std::uint8_t>& bytes, long start, Scanner scanner) {
  Outcome outcome{-9, 0, 0};
  std::FILE* stream = OpenBytes(bytes, start);
  outcome.result = scanner(stream, outcome.episode, outcome.level);
  std::fclose(stream);
  return outcome;
}

constexpr ScanPath kPaths[] = {ScanPath::kAvx2, ScanPath::kSse2, ScanPath::kPortable, ScanPath::kSampled};

// Every path's scan of `bytes` against the reference scan of
// `referenceBytes` (the same bytes, or bytes that must give the same result).
void Compare(std::vector<std::uint8_t>& bytes, long start, std::vector<std::uint8_t>& referenceBytes,
             long referenceStart) {
  const Outcome reference = Scan(referenceBytes, referenceStart, ReferenceScanLevelCode);
  for (ScanPath path : kPaths) {
    if (!ScanPathRuns(path)) continue;
    const Outcome fast = Scan(bytes, start, [path](std::FILE* stream, char& episode, char& level) {
      return ScanLevelCodeOn(path, stream, episode, level);
    });
    const bool same = fast.result == reference.result &&
                      (fast.result != 0 ||
                       (fast.episode == reference.episode && fast.level == reference.level));
    if (same) continue;
    std::fprintf(stderr,
                 "the %s scan differs from the reference on %zu bytes from %ld: %d %c%c, reference %d %c%c\n",
                 ScanPathName(path), bytes.size(), start, fast.result, fast.episode ? fast.episode : '-',
                 fast.level ? fast.level : '-', reference.result,
                 reference.episode ? reference.episode : '-', reference.level ? reference.level : '-');
    std::abort();
  }
}

// Near misses that no byte after them can complete, `blocks` read blocks
// of them, the last 16 bytes zero so that a lead cut short there ends in no
// 'E'.
std::vector<std::uint8_t> NearMisses(const char* pattern, std::size_t blocks) {
  const std::size_t length = std::strlen(pattern);
  std::vector<std::uint8_t> bytes(blocks * kScanBlockBytes, 0);
  for (std::size_t i = 0; i + 16 + length <= bytes.size(); i += length) std::memcpy(&bytes[i], pattern, length);
  return bytes;
}

// What stands before the input: a block of zero bytes; a block of "E5Mx",
// which makes the next block be sifted on the second sieve; or two blocks
// of "E5MxyM5z", which defeats both sieves, so that the next block is tested
// for whole codes.
enum class Lead { kZeros, kFirstSieveMisses, kBothSievesMisses };

// The lead the first byte of an input asks for (its bits 0x80 and 0x10).
Lead LeadFor(std::uint8_t first) {
  if ((first & 0x80) == 0) return (first & 0x10) == 0 ? Lead::kZeros : Lead::kFirstSieveMisses;
  return (first & 0x10) == 0 ? Lead::kFirstSieveMisses : Lead::kBothSievesMisses;
}

const std::vector<std::uint8_t>& LeadBytes(Lead lead) {
  static const std::vector<std::uint8_t> zeros(kScanBlockBytes, 0);
  static const std::vector<std::uint8_t> firstSieveMisses = NearMisses("E5Mx", 1);
  static const std::vector<std::uint8_t> bothSievesMisses = NearMisses("E5MxyM5z", 2);
  switch (lead) {
    case Lead::kFirstSieveMisses:
      return firstSieveMisses;
    case Lead::kBothSievesMisses:
      return bothSievesMisses;
    case Lead::kZeros:
      break;
  }
  return zeros;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  Compare(bytes, 0, bytes, 0);
  if (size == 0) return 0;
  const long inside = static_cast<long>(data[0] % size);
  Compare(bytes, inside, bytes, inside);

  if ((data[0] & 0x60) == 0) {
    // Behind the lead the input alone decides the result; it starts a few
    // bytes before the block after the lead. The first byte chooses the lead
    // and, in its low four bits, how far before.
    const std::vector<std::uint8_t>& before = LeadBytes(LeadFor(data[0]));
    const std::size_t length = before.size() - 4 * (data[0] & 0x03) - (data[0] & 0x0C) / 4;
    std::vector<std::uint8_t> straddling(before.begin(), before.begin() + static_cast<long>(length));
    straddling.insert(straddling.end(), bytes.begin(), bytes.end());
    Compare(straddling, 0, bytes, 0);
  }
  return 0;
}
