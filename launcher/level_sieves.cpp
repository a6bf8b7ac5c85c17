// What every host build's level scan shares: the byte-by-byte test, the
// sampled path (one byte in four, sample_sieve.h) and the choice of the
// next block's sieve. Which other paths it has, and which it takes, is its
// path table's (level_sieves_all.cpp).
#include "launcher/level_sieves.h"

#include <cstdint>

#include "launcher/sample_sieve.h"

namespace {

std::size_t FindBySamples(const std::uint8_t* bytes, std::size_t at, std::size_t end, std::size_t&) {
  return FindCodeBySamples(bytes, at, end, NextLikelySample);
}

}  // namespace

const Finders kSampledFinders = {{FindBySamples, FindBySamples, FindBySamples}};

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
