// What every build's level scan shares: the byte-by-byte test, the
// sampled path (one byte in four) and the choice of the next block's sieve.
// Which other paths a build has, and which it takes, is its path table's
// (level_sieves_all.cpp with every path, or level_sieves_sampled.cpp with
// the sampled path alone), chosen by the build (launcher/CMakeLists.txt).
#include "launcher/level_sieves.h"

#include <cstdint>

#include "launcher/sample_sieve.h"

namespace {

bool isDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

bool isCodeAt(const std::uint8_t* at) {
  return at[0] == 'E' && isDigit(at[1]) && at[2] == 'M' && isDigit(at[3]);
}

std::size_t findInBytes(const std::uint8_t* bytes, std::size_t at, std::size_t end) {
  for (; at < end; ++at) {
    if (isCodeAt(bytes + at)) return at;
  }
  return end;
}

// ---- The sampled path: one byte in four ----------------------------------
//
// A code's four bytes hold exactly one of every fourth place, so only those
// places are looked at first, and only where the byte can be part of a
// code ('E', 'M' or a digit) and a neighbour fits are the codes that hold
// it tested: as its 'E', its 'M', or one of its digits. Few bytes of most
// contents are any of these twelve, so the path costs about what looking
// at one byte in four does; it takes no sieve of the others.

enum : std::uint8_t { kSampleE = 1, kSampleM = 2, kSampleDigit = 4 };

struct SampleClasses {
  alignas(256) std::uint8_t of[256];
};

constexpr SampleClasses makeSampleClasses() {
  SampleClasses classes{};
  classes.of[static_cast<std::uint8_t>('E')] = kSampleE;
  classes.of[static_cast<std::uint8_t>('M')] = kSampleM;
  for (char digit = '0'; digit <= '9'; ++digit) classes.of[static_cast<std::uint8_t>(digit)] = kSampleDigit;
  return classes;
}

constexpr SampleClasses kSampleClasses = makeSampleClasses();

// The first code among those that hold the byte at `sample`, which can be
// part of one, starting in [at, end); or end. They start at most three
// places before it, in file order: the byte as the last digit, the 'M', the
// first digit, the 'E'.
std::size_t firstCodeHolding(const std::uint8_t* bytes, std::size_t sample, std::size_t at,
                             std::size_t end) {
  const std::uint8_t kind = kSampleClasses.of[bytes[sample]];
  const std::size_t backs[] = {3, 2, 1, 0};
  const std::uint8_t needs[] = {kSampleDigit, kSampleM, kSampleDigit, kSampleE};
  for (int k = 0; k < 4; ++k) {
    if (kind != needs[k] || sample < at + backs[k]) continue;
    const std::size_t start = sample - backs[k];
    if (start < end && isCodeAt(bytes + start)) return start;
  }
  return end;
}

// Every code that starts in [at, end) holds one of the places at + 3,
// at + 7, ...: the samples run to the last byte a code there can take.
std::size_t findBySamples(const std::uint8_t* bytes, std::size_t at, std::size_t end, std::size_t&) {
  if (at >= end) return end;
  const std::size_t stop = end + 3;
  for (std::size_t sample = at + 3;; sample += 4) {
    sample = NextLikelySample(bytes, sample, stop, kSampleClasses.of);
    if (sample >= stop) return end;
    const std::size_t found = firstCodeHolding(bytes, sample, at, end);
    if (found < end) return found;
  }
}

}  // namespace

const Finders kSampledFinders = {{findBySamples, findBySamples, findBySamples}};

std::size_t FindCodeInBytes(const std::uint8_t* bytes, std::size_t at, std::size_t end) {
  return findInBytes(bytes, at, end);
}

void SieveChoice::afterBlock(std::size_t blockBytes, std::size_t sifted) {
  if (sieve_ == Sieve::kNone) {
    if (--blocksLeft_ == 0) sieve_ = Sieve::kEAndM;
    return;
  }
  if (sifted <= blockBytes / kSiftedBytesPerWindow) return;
  if (sieve_ == Sieve::kEAndM) {
    sieve_ = Sieve::kMAndDigit;
    return;
  }
  sieve_ = Sieve::kNone;
  blocksLeft_ = kBlocksWithoutSieve;
}

const char* ScanPathName(ScanPath path) {
  switch (path) {
    case ScanPath::kSse2:
      return "sse2";
    case ScanPath::kAvx2:
      return "avx2";
    case ScanPath::kSampled:
      return "sampled";
    case ScanPath::kPortable:
      break;
  }
  return "portable";
}
