// On Unix the home console is the terminal the program runs in.
#include <time.h>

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

std::uint32_t HomeMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

const char* const kHomeHelpOption = "--help";
const char kHomeSwitchCharacter = '-';

}  // namespace con
