// A script of stream moves and reads, run on one file by the C library at
// hand: RTCHECK runs it on DOS over the DOS runtime, the DOSBox test on the
// host over glibc, and the two outputs must be the same. Each step is a
// letter and, for most, a signed number, steps apart by blanks:
//   S<n> C<n> E<n>  fseek to n from the start, the current place, the end
//   R<n>            fread of n bytes (at most 64)
//   G               fgetc
//   T               ftell
// Each step writes one word: "s0" or "s-1" (the fseek's result), "r3[abc]"
// (the count and the bytes), "g97" or "g-1", "t12".
#pragma once

#include <cstdio>

namespace seek_script {

// The signed decimal number at `text`; `text` moves past it.
inline long Number(const char*& text) {
  bool negative = *text == '-';
  if (negative) ++text;
  long value = 0;
  while (*text >= '0' && *text <= '9') value = value * 10 + (*text++ - '0');
  return negative ? -value : value;
}

// Runs the steps on the stream, writing their words, one line in all.
inline void Run(std::FILE* stream, const char* steps, std::FILE* out) {
  for (const char* at = steps; *at != '\0';) {
    const char step = *at++;
    if (step == ' ') continue;
    const long n = Number(at);
    if (step == 'S' || step == 'C' || step == 'E') {
      const int whence = step == 'S' ? SEEK_SET : step == 'C' ? SEEK_CUR : SEEK_END;
      std::fprintf(out, "s%d ", std::fseek(stream, n, whence));
    } else if (step == 'R') {
      char bytes[64];
      const std::size_t want = n < 0 ? 0 : n > 64 ? 64 : static_cast<std::size_t>(n);
      const std::size_t got = std::fread(bytes, 1, want, stream);
      std::fprintf(out, "r%d[", static_cast<int>(got));
      for (std::size_t k = 0; k < got; ++k) std::fputc(bytes[k], out);
      std::fputs("] ", out);
    } else if (step == 'G') {
      std::fprintf(out, "g%d ", std::fgetc(stream));
    } else if (step == 'T') {
      std::fprintf(out, "t%ld ", std::ftell(stream));
    }
  }
  std::fputc('\n', out);
}

}  // namespace seek_script
