// The WAD level scan: the first level code E<digit>M<digit> anywhere in a
// file, read in large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// How much of the file one read takes: a constant of the build, smaller
// on DOS, where the block must fit the heap of one 64 KiB segment.
constexpr std::size_t kScanBlockBytes = VORLAN_SCAN_BLOCK_BYTES;

// Scans an open stream from its current place for the first level code E<digit>M<digit>.
// 0 found (episode and level hold the two digit characters); -2 no code; -1 a read error.
std::int16_t ScanLevelCode(std::FILE* stream, char& episode, char& level);
