// The inner step of the level scan's sampled path: the next of every
// fourth byte that is likely part of a level code. The DOS build has its
// own, in assembly for the 386 and DOSBox's interpreter, which pay by the
// instruction; every other build takes the portable one. Which file is
// built is the build's choice (launcher/CMakeLists.txt).
#pragma once

#include <cstddef>
#include <cstdint>

// Whether the byte at `at` is likely part of a code: its class in
// `classes` is not 0 ('E', 'M' or a digit), and a neighbour is what the
// byte would have beside it in some code: an 'M' one or two places after
// it or one before it, or an 'E' two before it. Every byte of a code that
// ends before `stop` is likely; bytes from `stop` on count as none.
inline bool IsLikelySample(const std::uint8_t* bytes, std::size_t at, std::size_t stop,
                           const std::uint8_t* classes) {
  if (classes[bytes[at]] == 0) return false;
  return (at + 2 < stop && bytes[at + 2] == 'M') || (at + 1 < stop && bytes[at + 1] == 'M') ||
         bytes[at - 1] == 'M' || bytes[at - 2] == 'E';
}

// The first of the places at, at + 4, at + 8, ... before `stop` that is
// likely; a place at or past `stop` when none is. The two bytes before
// `at` are read; `classes` has 256 entries on a 256-byte boundary. The
// DOS build's may also give a place whose neighbour past `stop` happens
// to fit: the caller tests each place it gets exactly.
std::size_t NextLikelySample(const std::uint8_t* bytes, std::size_t at, std::size_t stop,
                             const std::uint8_t* classes);
