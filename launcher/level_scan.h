// The level scan on its own: the first level code E<digit>M<digit> anywhere
// in a stream, read in large blocks. It knows nothing of the console or the
// forms, so the benchmarks and the fuzzer link it alone.
//
// Read this first; the scan's files, from the top:
//   level_scan.h/.cpp       this interface, and the block reader that hands
//                           each block to a path's finder
//   level_sieves.h/.cpp     the finders' contract, the host's sampled path
//                           and the choice of the next sieve
//   level_sieves_all.cpp    the host's path table: the portable path (machine
//                           words) and the SSE2 path, and which path runs
//   vector_sieve.h          the vector paths' one loop, over vector traits
//   level_sieves_avx2.cpp   the AVX2 path, the one file built for AVX2
//   level_scan_dos.cpp      the DOS build's own block reader: 60 KiB blocks
//                           beside its segment, the samples or the pairs
//   sample_sieve.h          the byte-by-byte test and the sampled path's
//                           tests, shared by both builds
//   sample_sieve_portable.cpp, sample_sieve_dos.h/.cpp
//                           the sampled path's inner step, in C++ or in the
//                           DOS build's own machine code (and its pairs)
// launcher/CMakeLists.txt chooses the files of each build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "launcher/read_watch.h"

// How much of the file one read takes: a constant of the build
// (VORLAN_SCAN_BLOCK_BYTES, set by CMake), smaller on DOS, where it is the
// block on the heap of the program's one 64 KiB segment that the scan
// takes only where DOS has no memory beside the program for its 60 KiB.
constexpr std::size_t kScanBlockBytes = VORLAN_SCAN_BLOCK_BYTES;
static_assert(kScanBlockBytes >= 256 && kScanBlockBytes % 64 == 0,
              "the read block is a whole number of 64-byte cache lines, at least four");

// The results of the scan, and of SearchLevel, which passes them on.
constexpr std::int16_t kScanFound = 0;        // a level code was found
constexpr std::int16_t kScanCannotOpen = -1;  // the file cannot be opened or read
constexpr std::int16_t kScanNoCode = -2;      // the file holds no level code
constexpr std::int16_t kScanStopped = -3;     // the watch ended the scan before its end

// The ways of testing a block for a code. Every one gives the same result;
// they differ in how many places they test at once.
enum class ScanPath : std::uint8_t {
  kPortable,  // whole machine words: eight places per 64-bit word, four per 32-bit word
  kSse2,      // 16 places at once (x86 with SSE2)
  kAvx2,      // 32 places at once (x86 with AVX2, chosen at run time)
  kSampled,   // one byte in four, its neighbours only where it can be part of a code
};

// Whether this build on this processor can take the path.
bool ScanPathRuns(ScanPath path);
// The fastest path that runs here: the one ScanLevelCode takes.
ScanPath FastestScanPath();
// The path's name as the benchmarks print it: "portable", "sse2", "avx2" or
// "sampled".
const char* ScanPathName(ScanPath path);

// Scans an open stream from its current place for the first level code.
// kScanFound with the two digit characters in episode and level;
// kScanNoCode; or kScanCannotOpen after a read error (or without memory for
// the read block); or kScanStopped when the watch, asked after each block
// that left the scan undecided (on DOS no more often than once per 60 KiB
// and per 5 clock ticks), said no.
std::int16_t ScanLevelCode(std::FILE* stream, char& episode, char& level,
                           ReadWatch* watch = nullptr);
// The same on a path of the caller's choice; a path that does not run here
// is taken as the portable one, or in a build with the sampled path alone
// (DOS's), as that one.
std::int16_t ScanLevelCodeOn(ScanPath path, std::FILE* stream, char& episode, char& level,
                             ReadWatch* watch = nullptr);
