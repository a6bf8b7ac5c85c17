// On Unix the home console is the terminal the program runs in.
#include <string>

#include "console/backend.h"
#include "console/platform.h"
#include "console/unix/signals.h"
#include "console/unix/terminal.h"

namespace con {

namespace {

// The terminal's signal state lives as long as the program, and the
// terminal console draws and reads through it.
TerminalSignals signals;
TerminalConsole terminal(signals);
std::string openError;  // why the terminal could not be opened

}  // namespace

bool OpenHomeConsole(const char*& reason) {
  if (!terminal.open(openError)) {
    reason = openError.c_str();
    return false;
  }
  installBackend(&terminal);
  return true;
}

void CloseHomeConsole() { terminal.close(); }

const char* const kHomeHelpOption = "--help";

}  // namespace con
