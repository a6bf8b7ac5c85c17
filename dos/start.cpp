// The start-up after entry.S: the program's memory made ready, the
// command line split into arguments, static constructors run, main called
// and its result handed to DOS as the exit code.
#include <cstdint>
#include <cstdlib>

#include "common/exit_codes.h"
#include "dos/runtime.h"
#include "dos/services.h"

int main(int argc, char* argv[]);

extern "C" {
// Laid out by the linker script.
extern std::uint8_t __bss_start[];
extern std::uint8_t __bss_end[];
extern std::uint8_t __heap_start[];
extern std::uint8_t __heap_end[];
extern std::uint8_t __stack_top[];
// The byte entry.S paints the stack with.
extern const std::uint8_t StackPaint;
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
// The handlers in entry.S.
void CriticalErrorHandler();

[[noreturn]] void RefuseToStart();
[[noreturn]] void StartProgram();
}

namespace {

constexpr std::uint8_t kCriticalErrorVector = 0x24;
// The PSP: the environment's segment, and the command tail (a length,
// then the text up to a CR).
constexpr std::uintptr_t kEnvironmentSegment = 0x2C;
constexpr std::uintptr_t kCommandTail = 0x80;
constexpr int kTailBytes = 127;
// A tail of 127 characters holds at most 64 words.
constexpr int kMostArguments = 64;
constexpr int kProgramNameBytes = 80;

char tailCopy[kTailBytes + 1];
char programName[kProgramNameBytes];
char* arguments[kMostArguments + 2];

void ZeroBss() {
  for (std::uint8_t* p = __bss_start; p < __bss_end; ++p) *p = 0;
}

void RunConstructors() {
  for (void (**constructor)() = __init_array_start; constructor < __init_array_end; ++constructor) {
    (*constructor)();
  }
}

// DOS 3 and later put the program's full name after the environment: the
// strings, an empty one, a count word, then the name.
void ReadProgramName() {
  const auto* psp = reinterpret_cast<const volatile std::uint16_t*>(kEnvironmentSegment);
  const std::uint16_t segment = *psp;
  std::uint16_t offset = 0;
  // The strings end at two NULs in a row; an environment has at most 32 KiB.
  while (offset < 0x8000 && (dos::peekFar(segment, offset) != 0 ||
                             dos::peekFar(segment, offset + 1) != 0)) {
    ++offset;
  }
  offset += 4;
  int length = 0;
  for (; length < kProgramNameBytes - 1; ++length) {
    const char c = static_cast<char>(dos::peekFar(segment, static_cast<std::uint16_t>(offset + length)));
    if (c == '\0') break;
    programName[length] = c;
  }
  programName[length] = '\0';
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits the command tail at blanks as DOS programs do; double quotes keep
// blanks inside one argument and are not part of it.
int SplitCommandTail() {
  const auto* tail = reinterpret_cast<const volatile char*>(kCommandTail);
  int length = static_cast<std::uint8_t>(tail[0]);
  if (length > kTailBytes) length = kTailBytes;
  for (int i = 0; i < length && tail[1 + i] != '\r'; ++i) tailCopy[i] = tail[1 + i];
  int count = 0;
  arguments[count++] = programName;
  char* read = tailCopy;
  while (count <= kMostArguments) {
    while (IsBlank(*read)) ++read;
    if (*read == '\0') break;
    char* word = read;
    char* write = read;
    bool quoted = false;
    for (; *read != '\0' && (quoted || !IsBlank(*read)); ++read) {
      if (*read == '"') {
        quoted = !quoted;
        continue;
      }
      *write++ = *read;
    }
    if (*read != '\0') ++read;
    *write = '\0';
    arguments[count++] = word;
  }
  arguments[count] = nullptr;
  return count;
}

}  // namespace

namespace vrt {

std::size_t StackBytes() { return static_cast<std::size_t>(__stack_top - __heap_end); }

// The lowest byte that no longer holds the paint marks the deepest use (a
// push of the paint's own value there would be missed by a byte or so).
std::size_t StackDeepestUse() {
  const std::uint8_t* floor = __heap_end;
  while (floor < __stack_top && *floor == StackPaint) ++floor;
  return static_cast<std::size_t>(__stack_top - floor);
}

}  // namespace vrt

void RefuseToStart() {
  static const char kMessage[] = "Not enough memory: a full 64 KiB segment is needed.\r\n";
  dos::dosWrite(2, kMessage, sizeof kMessage - 1);
  dos::dosExit(exitcode::kNoWholeSegment);
}

void StartProgram() {
  ZeroBss();
  vrt::StartHeap(__heap_start, static_cast<std::size_t>(__heap_end - __heap_start));
  dos::dosSetVector(kCriticalErrorVector, CriticalErrorHandler);
  RunConstructors();
  ReadProgramName();
  const int count = SplitCommandTail();
  std::exit(main(count, arguments));
}
