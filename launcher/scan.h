// The WAD level scan: the first level code E<digit>M<digit> anywhere in a
// file, read in large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// How much of the file one read takes.
constexpr std::size_t kScanBlockBytes = 64 * 1024;

// Scans an open stream from its current place for the first level code E<digit>M<digit>.
// 0 found (episode and level hold the two digit characters); -2 no code; -1 a read error.
std::int16_t ScanLevelCode(std::FILE* stream, char& episode, char& level);
