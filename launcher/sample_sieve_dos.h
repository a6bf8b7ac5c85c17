// The DOS build's read block, which may lie outside the program's own
// segment: the scan reads it through FS (level_scan_dos.cpp), a segment
// register that the compiler's code leaves alone. A FarBytes pointer is an
// offset into that segment.
#pragma once

#include <cstddef>
#include <cstdint>

using FarBytes = const __seg_fs std::uint8_t*;

// NextLikelySample (launcher/sample_sieve.h) over the block FS holds.
std::size_t NextLikelyFarSample(FarBytes bytes, std::size_t at, std::size_t stop, const std::uint8_t* classes);
