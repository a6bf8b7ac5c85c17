// The program's entry: the launcher's run on the real terminal.
#include <cstdio>
#include <string>

#include "console/backend.h"
#include "console/terminal.h"
#include "launcher/run.h"

int main(int argc, char* argv[]) {
  con::TerminalConsole terminal;
  std::string error;
  if (!terminal.open(error)) {
    std::fprintf(stderr, "vorlan: %s\n", error.c_str());
    return 3;
  }
  con::installBackend(&terminal);
  const int code = RunLauncher(argc, argv);
  terminal.close();
  return code;
}
