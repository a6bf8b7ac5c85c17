// The level scan on its own: the first level code E<digit>M<digit> anywhere
// in a stream, read in large blocks. It knows nothing of the console or the
// forms, so the benchmarks and the fuzzer link it alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// How much of the file one read takes: a constant of the build, smaller
// on DOS, where the block must fit the heap of one 64 KiB segment.
constexpr std::size_t kScanBlockBytes = VORLAN_SCAN_BLOCK_BYTES;

// The results of the scan, and of SearchLevel, which passes them on.
constexpr std::int16_t kScanFound = 0;        // a level code was found
constexpr std::int16_t kScanCannotOpen = -1;  // the file cannot be opened or read
constexpr std::int16_t kScanNoCode = -2;      // the file holds no level code

// Scans an open stream from its current place for the first level code.
// kScanFound with the two digit characters in episode and level;
// kScanNoCode; or kScanCannotOpen after a read error (or without memory for
// the read block).
std::int16_t ScanLevelCode(std::FILE* stream, char& episode, char& level);
