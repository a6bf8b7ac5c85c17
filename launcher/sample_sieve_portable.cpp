// The sampled path's inner step in plain C++, for every build but DOS's:
// the host's tests and fuzz target check the path through it.
#include "launcher/sample_sieve.h"

std::size_t NextLikelySample(const std::uint8_t* bytes, std::size_t at, std::size_t stop,
                             const std::uint8_t* classes) {
  for (; at < stop; at += 4) {
    if (IsLikelySample(bytes, at, stop, classes)) return at;
  }
  return at;
}
