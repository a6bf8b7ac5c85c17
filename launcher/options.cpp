#include "launcher/options.h"

#include <cstring>

#include "console/platform.h"
#include "launcher/forms.h"
#include "launcher/usage.h"

namespace {

bool Is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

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
  return std::fputs(kUsageText, out) >= 0 && std::fflush(out) == 0;
}

bool PrintVersion(std::FILE* out) {
  return std::fprintf(out, "%s\n", kProgramTitle) >= 0 && std::fflush(out) == 0;
}
