// The program's entry: the options, then the launcher's run on this
// machine's console.
#include <cstdio>

#include "common/exit_codes.h"
#include "console/files.h"
#include "console/platform.h"
#include "launcher/options.h"
#include "launcher/run.h"

int main(int argc, char* argv[]) {
  switch (TakeOptions(argc, argv)) {
    case CommandLineAsks::kUsage:
      return PrintUsage(stdout) ? exitcode::kAccepted : exitcode::kTextNotWritten;
    case CommandLineAsks::kVersion:
      return PrintVersion(stdout) ? exitcode::kAccepted : exitcode::kTextNotWritten;
    case CommandLineAsks::kUnknownOption:
      PrintUnknownOption(stderr, argv[1]);
      return exitcode::kUnknownOption;
    case CommandLineAsks::kRun: break;
  }
  // Refused before the console is taken: the line stays on the screen and
  // the terminal is never put into raw mode.
  con::UseHostSpelling();
  if (const char* name = FindNameThatDoesNotFit(argc, argv)) {
    PrintNameDoesNotFit(stderr, name);
    return exitcode::kNameDoesNotFit;
  }
  const char* reason = nullptr;
  if (!con::OpenHomeConsole(reason)) {
    std::fprintf(stderr, "vorlan: %s\n", reason);
    return exitcode::kNoConsole;
  }
  const int code = RunLauncher(argc, argv);
  con::CloseHomeConsole();
  return code;
}
