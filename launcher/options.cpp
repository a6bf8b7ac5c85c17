#include "launcher/options.h"

#include <cstring>

#include "console/platform.h"
#include "launcher/forms.h"

namespace {

bool Is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

constexpr const char* kUsage =
    "Usage: vorlan [WAD [ADDON1 [ADDON2 [ADDON3]]]]\n"
    "       vorlan --help | --version\n"
    "\n"
    "Prepares the start of a networked game. The first form asks for the WAD file\n"
    "and up to three add-on WADs; the WAD is scanned for its first level code\n"
    "(E digit M digit). The second form asks for episode, level, skill,\n"
    "deathmatch (-1), COM port, link type (-1 IPX, 0 serial) and IPX players.\n"
    "\n"
    "Writes, in the current folder:\n"
    "  LoadWad.bat  one line that runs SERsetup or IPXsetup with those settings\n"
    "  Pelvorn.CFG  the five settings, for the next run\n"
    "\n"
    "Exit codes: 0 accepted, 1 cancelled with Esc, 2 LoadWad.bat not written,\n"
    "3 no usable terminal or screen, 128 + N ended by signal N (Ctrl-C 130).\n"
    "\n"
    "Put -- before a WAD name that begins with --. See vorlan(1), or VORLAN.TXT\n"
    "on DOS.\n";

}  // namespace

CommandLineAsks TakeOptions(int& argc, char* argv[]) {
  int kept = 1;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (!optionsEnded) {
      if (Is(argument, "--help") || Is(argument, con::kHomeHelpOption)) {
        return CommandLineAsks::kUsage;
      }
      if (Is(argument, "--version")) return CommandLineAsks::kVersion;
      if (Is(argument, "--")) {
        optionsEnded = true;
        continue;
      }
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
  argv[argc] = nullptr;
  return CommandLineAsks::kRun;
}

bool PrintUsage(std::FILE* out) {
  return std::fputs(kUsage, out) >= 0 && std::fflush(out) == 0;
}

bool PrintVersion(std::FILE* out) {
  return std::fprintf(out, "%s\n", kProgramTitle) >= 0 && std::fflush(out) == 0;
}
