// The level scan done the slow, obvious way: one byte at a time through the
// buffered stream, stepping back three bytes after each 'E' that does not
// start a code. The fast scan must give exactly its results; the tests, the
// benchmark and the fuzzer compare the two.
#pragma once

#include <cstdint>
#include <cstdio>

inline bool ReferenceIsDigit(int byte) { return byte >= '0' && byte <= '9'; }

// The same contract as ScanLevelCode: 0 found (episode and level hold the
// two digits), -2 no code, -1 a read error. The stream must be seekable.
inline std::int16_t ReferenceScanLevelCode(std::FILE* stream, char& episode, char& level) {
  std::int16_t result = -2;
  int tested = std::getc(stream);
  while (tested != EOF && result == -2) {
    if (tested != 'E') {
      tested = std::getc(stream);
      continue;
    }
    const int first = std::getc(stream);
    const int second = std::getc(stream);
    const int third = std::getc(stream);
    // The end of the file among the three: no complete code can follow.
    if (first == EOF || second == EOF || third == EOF) break;
    if (ReferenceIsDigit(first) && second == 'M' && ReferenceIsDigit(third)) {
      episode = static_cast<char>(first);
      level = static_cast<char>(third);
      result = 0;
      break;
    }
    // Go on with the byte right after the 'E'.
    if (std::fseek(stream, -3, SEEK_CUR) != 0) return -1;
    tested = std::getc(stream);
  }
  if (result != 0 && std::ferror(stream) != 0) return -1;
  return result;
}
