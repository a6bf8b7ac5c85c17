// The level scan's sampled path: one byte in four. A code's four bytes
// hold exactly one of every fourth place, so only those places are looked
// at first, and only where the byte can be part of a code ('E', 'M' or a
// digit) and a neighbour fits are the codes that hold it tested: as its
// 'E', its 'M', or one of its digits. Few bytes of most contents are any
// of these twelve, so the path costs about what looking at one byte in
// four does; it takes no sieve of the others.
//
// The tests are templates over the bytes' pointer: the DOS build reads its
// blocks through a segment register of their own (level_scan_dos.cpp),
// every other build through a plain pointer (level_sieves.cpp). The inner
// step is C++ on the host (NextLikelySample, sample_sieve_portable.cpp) and
// the DOS build's own machine code there (NextLikelyFarSample, with the
// pairs' step, sample_sieve_dos.h/.cpp); launcher/CMakeLists.txt chooses.
#pragma once

#include <cstddef>
#include <cstdint>

enum : std::uint8_t { kSampleE = 1, kSampleM = 2, kSampleDigit = 4 };

struct SampleClasses {
  alignas(256) std::uint8_t of[256];
};

constexpr SampleClasses MakeSampleClasses() {
  SampleClasses classes{};
  classes.of[static_cast<std::uint8_t>('E')] = kSampleE;
  classes.of[static_cast<std::uint8_t>('M')] = kSampleM;
  for (char digit = '0'; digit <= '9'; ++digit) classes.of[static_cast<std::uint8_t>(digit)] = kSampleDigit;
  return classes;
}

// Each byte's class: 0 for a byte no code holds. On a 256-byte boundary,
// which the DOS build's inner step needs.
inline constexpr SampleClasses kSampleClasses = MakeSampleClasses();

inline bool IsCodeDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

template <typename Bytes>
bool IsCodeAt(Bytes at) {
  return at[0] == 'E' && IsCodeDigit(at[1]) && at[2] == 'M' && IsCodeDigit(at[3]);
}

// The first place in [at, end) where a code starts, or end, byte by byte.
template <typename Bytes>
std::size_t FindCodeByBytes(Bytes bytes, std::size_t at, std::size_t end) {
  for (; at < end; ++at) {
    if (IsCodeAt(bytes + at)) return at;
  }
  return end;
}

constexpr std::size_t kCodeBytes = 4;                // E, digit, M, digit
constexpr std::size_t kCarryBytes = kCodeBytes - 1;  // an 'E' and what follows it

// The first code in a block's bytes [0, count), or count, where the first
// `carried` bytes came from the block before: those are tested one by one
// (so that the finder's loads start where the read did), the rest by
// `find(bytes, at, end)`, which gives the first code in [at, end) or end.
// Only a code that starts at least four bytes before the end is decided
// here: `undecided` is set to the place from which one could still begin
// once more bytes follow.
template <typename Bytes, typename Find>
std::size_t FindCodeAfterCarry(Bytes bytes, std::size_t count, std::size_t carried, std::size_t& undecided,
                               Find find) {
  undecided = count >= kCarryBytes ? count - kCarryBytes : 0;
  if (count < kCodeBytes) return count;
  const std::size_t end = count - kCarryBytes;
  const std::size_t head = carried < end ? carried : end;
  std::size_t at = FindCodeByBytes(bytes, 0, head);
  if (at == head) at = find(bytes, head, end);
  return at < end ? at : count;
}

// Whether the byte at `at` is likely part of a code: its class in
// `classes` is not 0 ('E', 'M' or a digit), and a neighbour is what the
// byte would have beside it in some code: an 'M' one or two places after
// it or one before it, or an 'E' two before it. Every byte of a code that
// ends before `stop` is likely; bytes from `stop` on count as none.
template <typename Bytes>
bool IsLikelySample(Bytes bytes, std::size_t at, std::size_t stop, const std::uint8_t* classes) {
  if (classes[bytes[at]] == 0) return false;
  return (at + 2 < stop && bytes[at + 2] == 'M') || (at + 1 < stop && bytes[at + 1] == 'M') ||
         bytes[at - 1] == 'M' || bytes[at - 2] == 'E';
}

// The first of the places at, at + 4, at + 8, ... before `stop` that is
// likely; a place at or past `stop` when none is. The two bytes before
// `at` are read; `classes` has 256 entries on a 256-byte boundary. The
// caller tests each place it gets exactly.
std::size_t NextLikelySample(const std::uint8_t* bytes, std::size_t at, std::size_t stop,
                             const std::uint8_t* classes);

// The first code among those that hold the byte at `sample`, which can be
// part of one, starting in [at, end); or end. They start at most three
// places before it, in file order: the byte as the last digit, the 'M', the
// first digit, the 'E'.
template <typename Bytes>
std::size_t FirstCodeHolding(Bytes bytes, std::size_t sample, std::size_t at, std::size_t end) {
  const std::uint8_t kind = kSampleClasses.of[bytes[sample]];
  const std::size_t backs[] = {3, 2, 1, 0};
  const std::uint8_t needs[] = {kSampleDigit, kSampleM, kSampleDigit, kSampleE};
  for (int k = 0; k < 4; ++k) {
    if (kind != needs[k] || sample < at + backs[k]) continue;
    const std::size_t start = sample - backs[k];
    if (start < end && IsCodeAt(bytes + start)) return start;
  }
  return end;
}

// The first place in [at, end) where a code starts, or end, where the
// three bytes after `end` are in the buffer. Every code that starts in
// [at, end) holds one of the places at + 3, at + 7, ...: the samples run
// to the last byte a code there can take. `next` is the inner step
// (NextLikelySample, or the DOS build's over its own segment).
template <typename Bytes, typename NextSample>
std::size_t FindCodeBySamples(Bytes bytes, std::size_t at, std::size_t end, NextSample next) {
  if (at >= end) return end;
  const std::size_t stop = end + 3;
  for (std::size_t sample = at + 3;; sample += 4) {
    sample = next(bytes, sample, stop, kSampleClasses.of);
    if (sample >= stop) return end;
    const std::size_t found = FirstCodeHolding(bytes, sample, at, end);
    if (found < end) return found;
  }
}
