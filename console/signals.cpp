// The Unix side of the console's signal handling that is not the terminal's:
// holding off the signals that end the program while files are written.
#include <csignal>
#include <initializer_list>

#include "console/console.h"

namespace con {

namespace {

sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, signal);
  return set;
}

}  // namespace

CriticalSection::CriticalSection() : held_(false) {
  sigset_t set = endingSignals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &set, &before);
  // Only the outermost section lets the signals through again.
  held_ = sigismember(&before, SIGINT) == 0;
}

CriticalSection::~CriticalSection() {
  if (!held_) return;
  sigset_t set = endingSignals();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace con
