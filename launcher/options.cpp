#include "launcher/options.h"

#include <cstring>

#include "console/platform.h"
#include "launcher/forms.h"
#include "launcher/usage.h"

namespace {

bool Is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

// What the program does, between the home's synopsis and its details.
constexpr const char* kUsageAbout =
    "Prepares the start of a networked game. The first form asks for the WAD file\n"
    "and up to three add-on WADs; the WAD is scanned for its first level code\n"
    "(E digit M digit). The second form asks for episode, level, skill,\n"
    "deathmatch (-1), COM port, link type (-1 IPX, 0 serial) and IPX players.\n";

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
  return std::fprintf(out, "%s\n%s\n%s", kUsageSynopsis, kUsageAbout, kUsageDetails) >= 0 &&
         std::fflush(out) == 0;
}

bool PrintVersion(std::FILE* out) {
  return std::fprintf(out, "%s\n", kProgramTitle) >= 0 && std::fflush(out) == 0;
}
