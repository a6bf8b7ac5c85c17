// The program's entry: the launcher's run on this machine's console.
#include <cstdio>

#include "console/platform.h"
#include "launcher/run.h"

int main(int argc, char* argv[]) {
  const char* reason = nullptr;
  if (!con::OpenHomeConsole(reason)) {
    std::fprintf(stderr, "vorlan: %s\n", reason);
    return 3;
  }
  const int code = RunLauncher(argc, argv);
  con::CloseHomeConsole();
  return code;
}
