// The inner step of the level scan's sampled path: the next of every
// fourth byte that can be part of a level code. The DOS build has its own,
// in string-free assembly for the 386 and DOSBox's interpreter, which count
// instructions; every other build takes the portable one. Which file is
// built is the build's choice (launcher/CMakeLists.txt).
#pragma once

#include <cstddef>
#include <cstdint>

// The first of the places at, at + 4, at + 8, ... before `stop` whose byte
// has a class other than 0 in `classes` (256 entries, on a 256-byte
// boundary); a place at or past `stop` when none has.
std::size_t NextClassedSample(const std::uint8_t* bytes, std::size_t at, std::size_t stop,
                              const std::uint8_t* classes);

// Whether this build's NextClassedSample is its own machine code, which
// makes the sampled path the fastest where no vectors run.
extern const bool kSampleStepIsNative;
