// The sieves of the level scan: how each kind of processor tests a block
// of bytes for the first level code, and which sieve tests the next block.
// The block reader (level_scan.cpp) hands them whole blocks. What every
// host build shares is in
// level_sieves.cpp; the paths it has, and which it takes, are in its path
// table, level_sieves_all.cpp. The DOS build has a block reader of its own
// with the sampled path alone (level_scan_dos.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "launcher/level_scan.h"

// Which two of a code's tests a window takes first; the other two follow
// only where some place of the window passes both.
enum class Sieve : std::uint8_t {
  kEAndM,      // an 'E', and an 'M' two bytes on
  kMAndDigit,  // an 'M' two bytes on, and a digit after it
  kNone,       // all four tests at once
};
constexpr int kSieveKinds = 3;

// A finder gives the first place in [at, end) where a code starts, or end.
// Every place it tests has its three following bytes in the buffer. One
// that sifts adds to `sifted` each window that passed the sieve.
using FindCodeStart = std::size_t (*)(const std::uint8_t* bytes, std::size_t at, std::size_t end,
                                      std::size_t& sifted);

// The finders of a path, one for each sieve, in the order of Sieve.
struct Finders {
  FindCodeStart bySieve[kSieveKinds];
};

// The finders of the path; where the path does not run, the portable ones.
const Finders& FindersFor(ScanPath path);

// The sampled path's finders: the same for every sieve, which it takes none of.
extern const Finders kSampledFinders;

// In the table with every path (level_sieves_all.cpp): the portable path's
// finders, which also test what is left after a vector path's last whole
// window; and, built for AVX2 alone (level_sieves_avx2.cpp), the AVX2
// path's, taken only where the processor has AVX2.
extern const Finders kWordFinders;
extern const Finders kAvx2Finders;

// The loops over the few vectors or words of a window are unrolled, so that
// their tests stay in registers; not where the build asks for small code.
#if defined(__OPTIMIZE_SIZE__)
#define VORLAN_UNROLL
#else
#define VORLAN_UNROLL _Pragma("GCC unroll 8")
#endif

// Which sieve tests the next block. One that passed in more than one window
// in every 512 bytes of a block (one in four or eight, by the path's window)
// hands over to the next: about where a sieve's mispredicted branches begin
// to cost what it saves. After no sieve at all, for a few blocks, the first
// is tried again.
class SieveChoice {
 public:
  Sieve next() const { return sieve_; }
  // Takes the block's bytes and how many of its windows passed the sieve.
  void afterBlock(std::size_t blockBytes, std::size_t sifted);

 private:
  static constexpr std::size_t kSiftedBytesPerWindow = 512;
  static constexpr int kBlocksWithoutSieve = 8;
  Sieve sieve_ = Sieve::kEAndM;
  int blocksLeft_ = 0;  // while there is no sieve
};
