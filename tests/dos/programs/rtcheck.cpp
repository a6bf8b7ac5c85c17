// RTCHECK CASES RESULTS [ARGUMENTS...]: runs the runtime's conversions on
// DOS for the DOSBox tests, which compare the results with the host's C
// library. Each line of CASES is one case; RESULTS gets one line for each:
//   "F <16 hex digits of a double> <format>"  ->  "<text>|<length>"
//   "S <text>"                                ->  "<16 hex digits>|<end>|<range error 0 or 1>"
//   "A"                                       ->  "<argc>" and "[argument]" for each argument
//   "H"                                       ->  the heap used up and given back: "heap <pieces> <whole>"
//   "M"                                       ->  the KiB of memory DOS gave the program: "memory <KiB>"
//   "K <file> <steps>"                        ->  the words of tests/support/seek_script.h
//   "T"                                       ->  "ticks agree" when the tick count read from the BIOS
//                                                 data area is the clock service's (within a tick)
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dos/runtime.h"
#include "dos/services.h"
#include "tests/support/seek_script.h"

namespace {

constexpr std::size_t kCasesBytes = 16384;
char cases[kCasesBytes + 1];

std::uint64_t HexValue(const char* text) {
  std::uint64_t value = 0;
  for (int i = 0; i < 16; ++i) {
    const char c = text[i];
    const int digit = c <= '9' ? c - '0' : c - 'a' + 10;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

void PrintHex(std::FILE* out, std::uint64_t value) {
  std::fprintf(out, "%08lx%08lx", static_cast<unsigned long>(value >> 32),
               static_cast<unsigned long>(value & 0xFFFFFFFFu));
}

void FormatCase(std::FILE* out, const char* line) {
  const std::uint64_t bits = HexValue(line + 2);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  char text[512];
  const int length = std::snprintf(text, sizeof text, line + 19, value);
  std::fprintf(out, "%s|%d\n", text, length);
}

void StrtodCase(std::FILE* out, const char* line) {
  const char* text = line + 2;
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  const bool range = errno == ERANGE;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PrintHex(out, bits);
  std::fprintf(out, "|%d|%d\n", static_cast<int>(end - text), range ? 1 : 0);
}

void ArgumentsCase(std::FILE* out, int argc, char* argv[]) {
  std::fprintf(out, "%d\n", argc - 3);
  for (int i = 3; i < argc; ++i) std::fprintf(out, "[%s]\n", argv[i]);
}

// Takes pieces of 1000 bytes until the heap has none, gives them back, and
// tells how many there were and whether all the heap came back.
void HeapCase(std::FILE* out) {
  const std::size_t before = vrt::HeapFreeBytes();
  void* pieces[64];
  int count = 0;
  while (count < 64 && (pieces[count] = new (std::nothrow) char[1000]) != nullptr) ++count;
  while (count > 0) delete[] static_cast<char*>(pieces[--count]);
  std::fprintf(out, "heap %s\n", vrt::HeapFreeBytes() == before && before > 10000 ? "whole" : "lost");
}

// The PSP's word at offset 2 is the first paragraph beyond the program's
// memory, which starts at the PSP's own segment.
void MemoryCase(std::FILE* out) {
  std::uint16_t segment = 0;
  asm("movw %%cs, %0" : "=r"(segment));
  const std::uint16_t end = *reinterpret_cast<const volatile std::uint16_t*>(2);
  std::fprintf(out, "memory %u\n", static_cast<unsigned>(end - segment) / 64u);
}

// Runs the steps on the file opened for binary reading; "open failed" when
// it cannot be.
void SeekCase(std::FILE* out, char* line) {
  char* name = line + 2;
  char* steps = std::strchr(name, ' ');
  if (steps != nullptr) *steps++ = '\0';
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) {
    std::fputs("open failed\n", out);
    return;
  }
  seek_script::Run(file, steps != nullptr ? steps : "", out);
  std::fclose(file);
}

void TicksCase(std::FILE* out) {
  const std::uint32_t service = dos::biosTicks();
  const std::uint32_t area = dos::biosTickCount();
  std::fputs(area - service <= 1 ? "ticks agree\n" : "ticks differ\n", out);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fputs("usage: RTCHECK CASES RESULTS [ARGUMENTS...]\n", stderr);
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) return 1;
  const std::size_t length = std::fread(cases, 1, kCasesBytes, in);
  std::fclose(in);
  cases[length] = '\0';
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 1;
  for (char* line = cases; *line != '\0';) {
    char* next = std::strchr(line, '\n');
    if (next != nullptr) *next = '\0';
    switch (line[0]) {
      case 'F':
        FormatCase(out, line);
        break;
      case 'S':
        StrtodCase(out, line);
        break;
      case 'A':
        ArgumentsCase(out, argc, argv);
        break;
      case 'H':
        HeapCase(out);
        break;
      case 'M':
        MemoryCase(out);
        break;
      case 'K':
        SeekCase(out, line);
        break;
      case 'T':
        TicksCase(out);
        break;
      default:
        break;
    }
    if (next == nullptr) break;
    line = next + 1;
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
