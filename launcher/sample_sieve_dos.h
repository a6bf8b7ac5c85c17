// The DOS build's read block, which may lie outside the program's own
// segment: the scan reads it through FS (level_scan_dos.cpp), a segment
// register that the compiler's code leaves alone. A FarBytes pointer is an
// offset into that segment.
#pragma once

#include <cstddef>
#include <cstdint>

using FarBytes = const __seg_fs std::uint8_t*;

// NextLikelySample (launcher/sample_sieve.h) over the block FS holds. It
// may also give a place whose neighbour past `stop` happens to fit, and
// reads up to two bytes past `stop`: the caller tests each place exactly.
std::size_t NextLikelyFarSample(FarBytes bytes, std::size_t at, std::size_t stop, const std::uint8_t* classes);

// The pairs' table: 65536 bytes, a whole segment, read through GS. Fills
// the segment with it and loads GS.
void FillPairTable(std::uint16_t segment);
// The first of the pairs at, at + 4, at + 8, ... before `stop` (the bytes
// at each place and the one after it) that is likely part of a code: an
// 'E' of the pair with an 'M' two places on, or an 'M' with an 'E' two
// places before; a place at or past `stop` when none is. Every code that
// starts in [q - 2, q + 1] leaves its 'E' or its 'M' in the pair at q, in
// a shape the table knows (a code starting at q + 1 only its 'E'). Reads
// two bytes before `at` and up to three past `stop`; GS holds the table.
std::size_t NextLikelyPair(FarBytes bytes, std::size_t at, std::size_t stop);
