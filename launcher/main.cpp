// The program's entry: the options, then the launcher's run on this
// machine's console.
#include <cstdio>

#include "console/files.h"
#include "console/platform.h"
#include "launcher/options.h"
#include "launcher/run.h"

int main(int argc, char* argv[]) {
  switch (TakeOptions(argc, argv)) {
    case CommandLineAsks::kUsage: return PrintUsage(stdout) ? 0 : 1;
    case CommandLineAsks::kVersion: return PrintVersion(stdout) ? 0 : 1;
    case CommandLineAsks::kRun: break;
  }
  // Refused before the console is taken: the line stays on the screen and
  // the terminal is never put into raw mode.
  con::UseHostSpelling();
  if (const char* name = FindNameThatDoesNotFit(argc, argv)) {
    PrintNameDoesNotFit(stderr, name);
    return kNameDoesNotFitExit;
  }
  const char* reason = nullptr;
  if (!con::OpenHomeConsole(reason)) {
    std::fprintf(stderr, "vorlan: %s\n", reason);
    return 3;
  }
  const int code = RunLauncher(argc, argv);
  con::CloseHomeConsole();
  return code;
}
