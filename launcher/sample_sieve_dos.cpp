// The sampled path's inner step for the DOS build, over a block that FS
// holds (level_scan_dos.cpp). A 386 and DOSBox's
// interpreter (about one cycle an instruction) pay by the instruction, so
// four samples (16 bytes) cost eleven: for each, its byte into BL, which
// with BH (and the high half of EBX) standing on the class table makes EBX
// the byte's entry, and that entry ORed into DL; the last OR's flags say
// whether any of the four has a class. Only in a window where one has are
// the four looked at one by one, with their neighbours; the few samples
// left over after the last whole window are looked at in C++. The loops
// address through SI and BX alone: the block and the tables lie within
// their segments, and a 32-bit address would cost each instruction a
// prefix, which a 386 pays a clock for and an emulator one more decode.
#include "launcher/sample_sieve_dos.h"

#include "dos/services.h"
#include "launcher/sample_sieve.h"

// The two inner loops' common ends: a likely place 0, 4, 8 or 12 bytes
// into the four being looked at leaves the loop with ESI on that place
// (800 to 812).
#define VORLAN_LIKELY_EXITS \
  "800:\n\t"       \
  "jmp 9f\n"        \
  "804:\n\t"       \
  "addl $4, %%esi\n\t" \
  "jmp 9f\n"        \
  "808:\n\t"       \
  "addl $8, %%esi\n\t" \
  "jmp 9f\n"        \
  "812:\n\t"       \
  "addl $12, %%esi\n\t" \
  "jmp 9f\n"        \
  "9:"

namespace {

// The first sample, in `windows` windows of four from `at`, that is likely
// (see NextLikelySample); past the last window when none is. Its
// neighbours may lie past the window's end: a byte read there can only
// make a sample likely, which the exact test then refuses.
std::uint32_t FirstLikelySample(std::uint32_t at, std::uint32_t windows, const std::uint8_t* classes) {
  asm("xorb %%dl, %%dl\n"
      "1:\n\t"
      "movb %%fs:(%%si), %%bl\n\t"
      "orb (%%bx), %%dl\n\t"
      "movb %%fs:4(%%si), %%bl\n\t"
      "orb (%%bx), %%dl\n\t"
      "movb %%fs:8(%%si), %%bl\n\t"
      "orb (%%bx), %%dl\n\t"
      "movb %%fs:12(%%si), %%bl\n\t"
      "orb (%%bx), %%dl\n\t"
      "jnz 3f\n"
      "2:\n\t"
      "addw $16, %%si\n\t"
      "loop 1b\n\t"
      "jmp 9f\n"
      // A window with a classed sample: each sample with its neighbours.
      "3:\n\t"
      "movb %%fs:0(%%si), %%bl\n\t"
      "cmpb $0, (%%bx)\n\t"
      "je 500f\n\t"
      "cmpb $'M', %%fs:2(%%si)\n\t"
      "je 800f\n\t"
      "cmpb $'M', %%fs:1(%%si)\n\t"
      "je 800f\n\t"
      "cmpb $'M', %%fs:-1(%%si)\n\t"
      "je 800f\n\t"
      "cmpb $'E', %%fs:-2(%%si)\n\t"
      "je 800f\n"
      "500:\n\t"
      "movb %%fs:4(%%si), %%bl\n\t"
      "cmpb $0, (%%bx)\n\t"
      "je 504f\n\t"
      "cmpb $'M', %%fs:6(%%si)\n\t"
      "je 804f\n\t"
      "cmpb $'M', %%fs:5(%%si)\n\t"
      "je 804f\n\t"
      "cmpb $'M', %%fs:3(%%si)\n\t"
      "je 804f\n\t"
      "cmpb $'E', %%fs:2(%%si)\n\t"
      "je 804f\n"
      "504:\n\t"
      "movb %%fs:8(%%si), %%bl\n\t"
      "cmpb $0, (%%bx)\n\t"
      "je 508f\n\t"
      "cmpb $'M', %%fs:10(%%si)\n\t"
      "je 808f\n\t"
      "cmpb $'M', %%fs:9(%%si)\n\t"
      "je 808f\n\t"
      "cmpb $'M', %%fs:7(%%si)\n\t"
      "je 808f\n\t"
      "cmpb $'E', %%fs:6(%%si)\n\t"
      "je 808f\n"
      "508:\n\t"
      "movb %%fs:12(%%si), %%bl\n\t"
      "cmpb $0, (%%bx)\n\t"
      "je 512f\n\t"
      "cmpb $'M', %%fs:14(%%si)\n\t"
      "je 812f\n\t"
      "cmpb $'M', %%fs:13(%%si)\n\t"
      "je 812f\n\t"
      "cmpb $'M', %%fs:11(%%si)\n\t"
      "je 812f\n\t"
      "cmpb $'E', %%fs:10(%%si)\n\t"
      "je 812f\n"
      // None of the four is likely: back to the loop.
      "512:\n\t"
      "xorb %%dl, %%dl\n\t"
      "jmp 2b\n"
      VORLAN_LIKELY_EXITS
      : "+S"(at), "+c"(windows), "+b"(classes)
      :
      : "edx", "cc", "memory");
  return at;
}

}  // namespace

std::size_t NextLikelyFarSample(FarBytes bytes, std::size_t at, std::size_t stop,
                                const std::uint8_t* classes) {
  if (at >= stop) return at;
  // The loop's counter is CX: at most 65535 windows a call.
  std::size_t windows = (stop - at + 3) / 16;
  if (windows > 0xFFFF) windows = 0xFFFF;
  if (windows > 0) {
    const auto offset = reinterpret_cast<std::uintptr_t>(bytes);
    at = FirstLikelySample(static_cast<std::uint32_t>(offset + at), windows, classes) - offset;
  }
  for (; at < stop; at += 4) {
    if (IsLikelySample(bytes, at, stop, classes)) return at;
  }
  return at;
}

// ---- Pairs: two bytes in four, through a table of every pair -----------
//
// The word at a pair's place (its first byte in BL, its second in BH) is
// the index into a table of 65536 entries in the segment GS holds; an
// entry is 1 where the pair has one of the shapes that a code starting up
// to two places before it or one after it leaves there (IsPairOfACode).
// On random bytes a pair has an entry about once in 230 where a sample has
// a class twelve times in 256, so the loop takes eight pairs (32 bytes)
// a pass, for nineteen instructions where four samples cost eleven, and
// still only one window in 29 goes the slow way (of the samples' windows
// one in 5.6).

namespace {

// The first pair, in `windows` windows of eight from `at`, that is likely
// (see NextLikelyPair); past the last window when none is. Its neighbours
// may lie past the window's end: the exact test refuses what they add.
std::uint32_t FirstLikelyPair(std::uint32_t at, std::uint32_t windows) {
  asm("xorl %%ebx, %%ebx\n\t"
      "xorb %%dl, %%dl\n"
      "1:\n\t"
      "movw %%fs:(%%si), %%bx\n\t"
      "orb %%gs:(%%bx), %%dl\n\t"
      "movw %%fs:4(%%si), %%bx\n\t"
      "orb %%gs:(%%bx), %%dl\n\t"
      "movw %%fs:8(%%si), %%bx\n\t"
      "orb %%gs:(%%bx), %%dl\n\t"
      "movw %%fs:12(%%si), %%bx\n\t"
      "orb %%gs:(%%bx), %%dl\n\t"
      "movw %%fs:16(%%si), %%bx\n\t"
      "orb %%gs:(%%bx), %%dl\n\t"
      "movw %%fs:20(%%si), %%bx\n\t"
      "orb %%gs:(%%bx), %%dl\n\t"
      "movw %%fs:24(%%si), %%bx\n\t"
      "orb %%gs:(%%bx), %%dl\n\t"
      "movw %%fs:28(%%si), %%bx\n\t"
      "orb %%gs:(%%bx), %%dl\n\t"
      "jnz 3f\n\t"
      "addw $32, %%si\n"
      "2:\n\t"
      "loop 1b\n\t"
      "jmp 9f\n"
      // A window with a pair in the table: its two halves in turn (DH
      // counts them), each pair with its neighbours, an 'M' two places
      // after an 'E' of the pair, an 'E' two before an 'M'.
      "3:\n\t"
      "movb $2, %%dh\n"
      "4:\n\t"
      "movw %%fs:0(%%si), %%bx\n\t"
      "cmpb $0, %%gs:(%%bx)\n\t"
      "je 500f\n\t"
      "cmpb $'M', %%fs:2(%%si)\n\t"
      "je 800f\n\t"
      "cmpb $'M', %%fs:3(%%si)\n\t"
      "je 800f\n\t"
      "cmpb $'E', %%fs:-2(%%si)\n\t"
      "je 800f\n\t"
      "cmpb $'E', %%fs:-1(%%si)\n\t"
      "je 800f\n"
      "500:\n\t"
      "movw %%fs:4(%%si), %%bx\n\t"
      "cmpb $0, %%gs:(%%bx)\n\t"
      "je 504f\n\t"
      "cmpb $'M', %%fs:6(%%si)\n\t"
      "je 804f\n\t"
      "cmpb $'M', %%fs:7(%%si)\n\t"
      "je 804f\n\t"
      "cmpb $'E', %%fs:2(%%si)\n\t"
      "je 804f\n\t"
      "cmpb $'E', %%fs:3(%%si)\n\t"
      "je 804f\n"
      "504:\n\t"
      "movw %%fs:8(%%si), %%bx\n\t"
      "cmpb $0, %%gs:(%%bx)\n\t"
      "je 508f\n\t"
      "cmpb $'M', %%fs:10(%%si)\n\t"
      "je 808f\n\t"
      "cmpb $'M', %%fs:11(%%si)\n\t"
      "je 808f\n\t"
      "cmpb $'E', %%fs:6(%%si)\n\t"
      "je 808f\n\t"
      "cmpb $'E', %%fs:7(%%si)\n\t"
      "je 808f\n"
      "508:\n\t"
      "movw %%fs:12(%%si), %%bx\n\t"
      "cmpb $0, %%gs:(%%bx)\n\t"
      "je 512f\n\t"
      "cmpb $'M', %%fs:14(%%si)\n\t"
      "je 812f\n\t"
      "cmpb $'M', %%fs:15(%%si)\n\t"
      "je 812f\n\t"
      "cmpb $'E', %%fs:10(%%si)\n\t"
      "je 812f\n\t"
      "cmpb $'E', %%fs:11(%%si)\n\t"
      "je 812f\n"
      // None of the half's four is likely: the next half, or the loop.
      "512:\n\t"
      "addw $16, %%si\n\t"
      "decb %%dh\n\t"
      "jnz 4b\n\t"
      "xorb %%dl, %%dl\n\t"
      "jmp 2b\n"
      VORLAN_LIKELY_EXITS
      : "+S"(at), "+c"(windows)
      :
      : "ebx", "edx", "cc", "memory");
  return at;
}

// The shapes the four codes around a pair at q leave in it: the code at
// q + 1 its 'E' second; the code at q its 'E' and a digit; the one at
// q - 1 a digit and its 'M'; the one at q - 2 its 'M' and a digit. (The
// code at q - 3 has only a digit there, but its 'E' is the second byte of
// the pair four places before, which the loop looked at.)
bool IsPairOfACode(std::uint8_t first, std::uint8_t second) {
  if (second == 'E') return true;
  if (first == 'E' || first == 'M') return IsCodeDigit(second);
  return second == 'M' && IsCodeDigit(first);
}

// What the machine code tests of a pair, in C++: the pairs left over after
// the last whole window.
bool IsLikelyPair(FarBytes bytes, std::size_t at) {
  if (!IsPairOfACode(bytes[at], bytes[at + 1])) return false;
  return bytes[at + 2] == 'M' || bytes[at + 3] == 'M' || bytes[at - 2] == 'E' || bytes[at - 1] == 'E';
}

}  // namespace

void FillPairTable(std::uint16_t segment) {
  dos::zeroSegment(segment);
  dos::loadGs(segment);
  auto* table = reinterpret_cast<__seg_gs std::uint8_t*>(std::uintptr_t{0});
  const auto mark = [table](std::uint32_t first, std::uint32_t second) { table[first | second << 8] = 1; };
  for (std::uint32_t other = 0; other < 0x100; ++other) mark(other, 'E');
  for (std::uint32_t digit = '0'; digit <= '9'; ++digit) {
    mark('E', digit);
    mark(digit, 'M');
    mark('M', digit);
  }
}

std::size_t NextLikelyPair(FarBytes bytes, std::size_t at, std::size_t stop) {
  if (at >= stop) return at;
  // The loop's counter is CX: at most 65535 windows a call.
  std::size_t windows = (stop - at + 3) / 32;
  if (windows > 0xFFFF) windows = 0xFFFF;
  if (windows > 0) {
    const auto offset = reinterpret_cast<std::uintptr_t>(bytes);
    const std::size_t last = at + 32 * windows;
    at = FirstLikelyPair(static_cast<std::uint32_t>(offset + at), windows) - offset;
    if (at < last) return at;
  }
  for (; at < stop; at += 4) {
    if (IsLikelyPair(bytes, at)) return at;
  }
  return at;
}

#undef VORLAN_LIKELY_EXITS
