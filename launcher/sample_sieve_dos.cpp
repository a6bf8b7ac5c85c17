// The sampled path's inner step for the DOS build. A 386 and DOSBox's
// interpreter (about one cycle an instruction) pay by the instruction, so
// four samples (16 bytes) cost eleven: for each, its byte into BL, which
// with BH (and the high half of EBX) standing on the class table makes EBX
// the byte's entry, and that entry ORed into DL; the last OR's flags say
// whether any of the four has a class. The few samples left over, and the
// window with a hit, are looked at one by one.
#include "launcher/sample_sieve.h"

namespace {

// The first window of four samples, of `windows` from `at`, with a sample
// of some class; past the last window when none has.
const std::uint8_t* firstHitWindow(const std::uint8_t* at, std::uint32_t windows,
                                   const std::uint8_t* classes) {
  asm("xorb %%dl, %%dl\n"
      "1:\n\t"
      "movb (%%esi), %%bl\n\t"
      "orb (%%ebx), %%dl\n\t"
      "movb 4(%%esi), %%bl\n\t"
      "orb (%%ebx), %%dl\n\t"
      "movb 8(%%esi), %%bl\n\t"
      "orb (%%ebx), %%dl\n\t"
      "movb 12(%%esi), %%bl\n\t"
      "orb (%%ebx), %%dl\n\t"
      "jnz 2f\n\t"
      "addl $16, %%esi\n\t"
      "loop 1b\n"
      "2:"
      : "+S"(at), "+c"(windows), "+b"(classes)
      :
      : "edx", "cc", "memory");
  return at;
}

}  // namespace

std::size_t NextClassedSample(const std::uint8_t* bytes, std::size_t at, std::size_t stop,
                              const std::uint8_t* classes) {
  if (at >= stop) return at;
  // The loop's counter is CX: at most 65535 windows a call.
  std::size_t windows = (stop - at + 3) / 16;
  if (windows > 0xFFFF) windows = 0xFFFF;
  if (windows > 0) at = static_cast<std::size_t>(firstHitWindow(bytes + at, windows, classes) - bytes);
  for (; at < stop; at += 4) {
    if (classes[bytes[at]] != 0) return at;
  }
  return at;
}

const bool kSampleStepIsNative = true;
