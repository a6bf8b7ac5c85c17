// BRKTEST HELD|OPEN: Ctrl-Break on the DOS console, raised as DOS raises it
// (INT 23h), for the DOSBox tests.
//   HELD: inside a CriticalSection, then writes HELD.TXT whole; the break
//         takes effect when the section ends (exit code 130).
//   OPEN: at a key wait, where it ends the run at once (exit code 130,
//         nothing written).
// Exit code 0 means the break was lost.
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/platform.h"
#include "dos/services.h"

namespace {

bool WriteHeldFile() {
  std::FILE* file = std::fopen("HELD.TXT", "wb");
  if (file == nullptr) return false;
  const char kText[] = "written whole";
  const bool written = std::fwrite(kText, 1, sizeof kText - 1, file) == sizeof kText - 1;
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char* argv[]) {
  const char* reason = nullptr;
  if (argc < 2 || !con::OpenHomeConsole(reason)) return 2;
  con::clrscr();
  if (std::strcmp(argv[1], "HELD") == 0) {
    con::CriticalSection noInterruption;
    dos::dosRaiseBreak();
    if (!WriteHeldFile()) return 3;
  } else {
    dos::dosRaiseBreak();
    con::kbhit();
    std::FILE* file = std::fopen("LOST.TXT", "wb");
    if (file != nullptr) std::fclose(file);
  }
  con::CloseHomeConsole();
  return 0;
}
