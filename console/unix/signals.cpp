// The signal handlers of the terminal backend, from one table of every
// signal they take, and the console's CriticalSection on Unix.
#include "console/unix/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/exit_codes.h"
#include "console/console.h"

namespace con {

namespace {

// The one piece of static storage the handlers use: the started
// TerminalSignals, or null. Set and cleared only with the handled signals
// blocked (by start() and stop()), so a handler never sees it change.
TerminalSignals* started = nullptr;

// What a handled signal does while a terminal is open.
enum class Role {
  kEnds,     // give the terminal back, then exit with 128 + the signal's number
  kFaults,   // give the terminal back, then the action from before ours (the
             // default: a core dump and the signal in the wait status)
  kStops,    // give the terminal back while stopped, take it again on resume
  kResumes,  // take the terminal again
  kResizes,  // note the new size for the next redraw
};

struct HandledSignal {
  int number;
  Role role;
};

// Every signal whose default action ends or stops the program, and the two
// that tell of a resume and a resize. The real-time signals, which end the
// program too, follow them (see ForEachHandledSignal).
constexpr HandledSignal kSignals[] = {
    {SIGHUP, Role::kEnds},     // the terminal went away
    {SIGINT, Role::kEnds},     // Ctrl-C
    {SIGQUIT, Role::kEnds},    // Ctrl-backslash
    {SIGTERM, Role::kEnds},    // asked to end
    {SIGPIPE, Role::kEnds},    // a write to a pipe nobody reads
    {SIGALRM, Role::kEnds},    // timers
    {SIGVTALRM, Role::kEnds},
    {SIGPROF, Role::kEnds},
    {SIGUSR1, Role::kEnds},    // the user's own
    {SIGUSR2, Role::kEnds},
    {SIGXCPU, Role::kEnds},    // the processor time limit
    {SIGXFSZ, Role::kEnds},    // the file size limit
#if defined(SIGPOLL)
    {SIGPOLL, Role::kEnds},    // pollable event
#endif
#if defined(__linux__)
    {SIGSTKFLT, Role::kEnds},  // coprocessor stack fault
    {SIGPWR, Role::kEnds},     // power failure
#endif
    {SIGSEGV, Role::kFaults},  // bad memory access
    {SIGBUS, Role::kFaults},   // memory that cannot be reached
    {SIGFPE, Role::kFaults},   // arithmetic fault
    {SIGILL, Role::kFaults},   // illegal instruction
    {SIGTRAP, Role::kFaults},  // breakpoint
    {SIGSYS, Role::kFaults},   // bad system call
    {SIGABRT, Role::kFaults},  // abort()
    {SIGTSTP, Role::kStops},   // Ctrl-Z
    {SIGCONT, Role::kResumes}, // fg after Ctrl-Z
    {SIGWINCH, Role::kResizes}, // the window's size changed
};

template <typename Visit>
void ForEachHandledSignal(Visit visit) {
  for (const HandledSignal& handled : kSignals) visit(handled.number, handled.role);
#if defined(SIGRTMIN)
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) visit(number, Role::kEnds);
#endif
}

// The handled signals whose role is one that `wanted` takes.
template <typename Wanted>
sigset_t SignalsWhose(Wanted wanted) {
  sigset_t set;
  sigemptyset(&set);
  ForEachHandledSignal([&set, &wanted](int number, Role role) {
    if (wanted(role)) sigaddset(&set, number);
  });
  return set;
}

// The signals held off while a handler runs and while what the handlers
// read changes: all but the faults, which must be acted on when they happen.
sigset_t AsynchronousSignals() {
  return SignalsWhose([](Role role) { return role != Role::kFaults; });
}

// The signals that a critical section holds off.
sigset_t EndingSignals() {
  return SignalsWhose([](Role role) { return role == Role::kEnds; });
}

// The signals after whose handler the program goes on: held off while a
// frame goes out, so none of them writes to the terminal in its middle.
sigset_t ReturningSignals() {
  return SignalsWhose([](Role role) { return role != Role::kFaults && role != Role::kEnds; });
}

long MillisecondsNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

bool IsIgnored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

// The number of critical sections alive, and the mask before the first.
int criticalDepth = 0;
sigset_t beforeCritical;

}  // namespace

// The handlers, each acting on the started TerminalSignals.
struct SignalHandlers {
  static void onEndingSignal(int signal) {
    if (started != nullptr) started->giveTerminalBack();
    _exit(exitcode::kEndedBySignal + signal);
  }

  // The action from before ours happens as soon as this handler returns and
  // the signal is no longer blocked.
  static void onFault(int signal) {
    if (started != nullptr) {
      started->giveTerminalBack();
      sigaction(signal, &started->previous_[signal], nullptr);
    }
    raise(signal);
  }

  static void setSuspendHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    action.sa_mask = AsynchronousSignals();
    sigaction(SIGTSTP, &action, nullptr);
  }

  // Ctrl-Z: the shell gets its terminal back while the program is stopped.
  static void onSuspend(int) {
    int savedErrno = errno;
    if (started != nullptr) {
      started->holdTypedAhead();
      started->giveTerminalBack();
    }
    setSuspendHandler(SIG_DFL);
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, SIGTSTP);
    raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &suspend, nullptr);  // stops here until SIGCONT
    sigprocmask(SIG_BLOCK, &suspend, nullptr);
    setSuspendHandler(onSuspend);
    if (started != nullptr) started->takeTerminalAgain();
    errno = savedErrno;
  }

  static void onContinue(int) {
    int savedErrno = errno;
    if (started != nullptr) started->takeTerminalAgain();
    errno = savedErrno;
  }

  static void onResize(int) {
    int savedErrno = errno;
    if (started != nullptr) {
      started->resized_ = 1;
      started->wake('w');
    }
    errno = savedErrno;
  }

  static void (*handlerFor(Role role))(int) {
    switch (role) {
      case Role::kEnds: return onEndingSignal;
      case Role::kFaults: return onFault;
      case Role::kStops: return onSuspend;
      case Role::kResumes: return onContinue;
      case Role::kResizes: return onResize;
    }
    return onEndingSignal;
  }

  static void install(TerminalSignals& signals, int number, Role role) {
    struct sigaction current {};
    if (number >= NSIG || sigaction(number, nullptr, &current) != 0) return;
    // A signal the program was started with ignored (nohup, a shell without
    // job control) neither ends nor stops it: leave it so.
    const bool endsOrStops = role == Role::kEnds || role == Role::kFaults || role == Role::kStops;
    if (endsOrStops && IsIgnored(current)) return;
    struct sigaction action {};
    action.sa_handler = handlerFor(role);
    action.sa_mask = AsynchronousSignals();
    // A handler that returns to the program (a stop, a resume, a resize)
    // must not break the file reads and writes it happens to interrupt.
    const bool ends = role == Role::kEnds || role == Role::kFaults;
    action.sa_flags = ends ? 0 : SA_RESTART;
    if (sigaction(number, &action, &signals.previous_[number]) == 0) {
      signals.installed_[number] = true;
    }
  }

  // Puts the old disposition back, unless something replaced ours meanwhile.
  static void uninstall(TerminalSignals& signals, int number, Role role) {
    if (number >= NSIG || !signals.installed_[number]) return;
    signals.installed_[number] = false;
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) != 0) return;
    const bool ours =
        (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == handlerFor(role);
    if (ours) sigaction(number, &signals.previous_[number], nullptr);
  }

  // A last resort when the program calls exit() without closing the terminal.
  static void giveTerminalBackAtExit() {
    SignalBlock block;
    if (started == nullptr) return;
    started->giveTerminalBack();
    started = nullptr;
  }
};



void WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone; nothing more can be shown
    }
    data += written;
    length -= static_cast<std::size_t>(written);
  }
}

SignalBlock::SignalBlock() {
  sigset_t set = AsynchronousSignals();
  sigprocmask(SIG_BLOCK, &set, &before_);
}

SignalBlock::~SignalBlock() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

TerminalSignals::~TerminalSignals() {
  if (started != this) return;
  SignalBlock block;
  stop();
}

bool TerminalSignals::anyStarted() { return started != nullptr; }

bool TerminalSignals::prepare(int inputFd, int outputFd, const termios& userModes,
                              const termios& rawModes) {
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  SignalBlock block;
  inputFd_ = inputFd;
  outputFd_ = outputFd;
  userModes_ = userModes;
  rawModes_ = rawModes;
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  resized_ = 0;
  resumed_ = 0;
  // The handlers' last write must not wait for ever on a terminal that
  // takes no output. The terminal opened anew has a file description of its
  // own, so making it non-blocking changes nothing for the descriptors the
  // program and the shell share.
  char name[256];
  if (ttyname_r(outputFd, name, sizeof name) == 0) {
    restoreFd_ = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  return true;
}

void TerminalSignals::start() {
  static bool exitHookSet = false;
  if (!exitHookSet) exitHookSet = std::atexit(SignalHandlers::giveTerminalBackAtExit) == 0;
  started = this;
  ForEachHandledSignal([this](int number, Role role) { SignalHandlers::install(*this, number, role); });
}

void TerminalSignals::stop() {
  WriteAll(outputFd_, restore_, restoreLength_);
  tcsetattr(inputFd_, TCSADRAIN, &userModes_);
  if (started == this) started = nullptr;
  ForEachHandledSignal([this](int number, Role role) { SignalHandlers::uninstall(*this, number, role); });
  closeDescriptors();
}

void TerminalSignals::closeDescriptors() {
  for (int* fd : {&wakeRead_, &wakeWrite_, &restoreFd_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

int TerminalSignals::takeHeldByte() {
  if (heldCount_ == 0) return -1;
  const int byte = held_[0];
  heldCount_ = heldCount_ - 1;
  std::memmove(held_, held_ + 1, static_cast<std::size_t>(heldCount_));
  return byte;
}

namespace {

std::size_t KeepCopy(std::string_view bytes, char* into, std::size_t room) {
  const std::size_t length = bytes.size() < room ? bytes.size() : room;
  if (length > 0) std::memcpy(into, bytes.data(), length);
  return length;
}

}  // namespace

void TerminalSignals::setRestoreSequence(std::string_view bytes) {
  restoreLength_ = KeepCopy(bytes, restore_, sizeof restore_);
}

void TerminalSignals::beginFrame(std::string_view restoreIfCut) {
  SignalBlock block;
  restoreIfCutLength_ = KeepCopy(restoreIfCut, restoreIfCut_, sizeof restoreIfCut_);
  writingFrame_ = 1;
}

void TerminalSignals::writeFrame(std::string_view frame) const {
  sigset_t returning = ReturningSignals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &returning, &before);
  WriteAll(outputFd_, frame.data(), frame.size());
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void TerminalSignals::endFrame(std::string_view restoreAfter) {
  SignalBlock block;
  setRestoreSequence(restoreAfter);
  writingFrame_ = 0;
}

void TerminalSignals::giveScreenBack(std::string_view restore) {
  writeFrame(restore);
  sigset_t returning = ReturningSignals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &returning, &before);
  while (tcdrain(outputFd_) != 0 && errno == EINTR) {
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  endFrame({});
}

bool TerminalSignals::takeResized() {
  if (resized_ == 0) return false;
  resized_ = 0;
  return true;
}

bool TerminalSignals::takeResumed() {
  if (resumed_ == 0) return false;
  resumed_ = 0;
  return true;
}

void TerminalSignals::drainWake() {
  char drain[64];
  while (read(wakeRead_, drain, sizeof drain) > 0) {
  }
}

// Waits for the terminal to take each part, up to the time limit in all;
// what it has not taken by then is left out.
void TerminalSignals::writeRestore(const char* bytes, std::size_t length) const {
  const int fd = restoreFd_ >= 0 ? restoreFd_ : outputFd_;
  const long until = MillisecondsNow() + kRestoreWaitMs;
  while (length > 0) {
    const long left = until - MillisecondsNow();
    if (left <= 0) return;
    pollfd out = {fd, POLLOUT, 0};
    const int ready = poll(&out, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (out.revents & POLLOUT) == 0) return;
    const ssize_t written = write(fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;  // the terminal is gone; nothing more can be shown
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void TerminalSignals::giveTerminalBack() const {
  if (writingFrame_ != 0) {
    writeRestore(restoreIfCut_, restoreIfCutLength_);
  } else {
    writeRestore(restore_, restoreLength_);
  }
  tcsetattr(inputFd_, TCSANOW, &userModes_);
}

void TerminalSignals::wake(char why) const {
  if (write(wakeWrite_, &why, 1) < 0) {
    // A full pipe already wakes the wait.
  }
}

void TerminalSignals::takeTerminalAgain() {
  tcsetattr(inputFd_, TCSANOW, &rawModes_);
  resumed_ = 1;
  wake('c');
}

// Reads what was typed and not yet taken, so the shell does not get it
// while the program is stopped (the terminal keeps it at Ctrl-Z: NOFLSH).
void TerminalSignals::holdTypedAhead() {
  pollfd input = {inputFd_, POLLIN, 0};
  std::size_t count = static_cast<std::size_t>(heldCount_);
  while (count < sizeof held_ && poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0) {
    const ssize_t got = read(inputFd_, held_ + count, sizeof held_ - count);
    if (got <= 0) break;
    count += static_cast<std::size_t>(got);
  }
  heldCount_ = static_cast<sig_atomic_t>(count);
}

// Only the outermost section lets the signals through again.
CriticalSection::CriticalSection() {
  if (criticalDepth++ > 0) return;
  sigset_t set = EndingSignals();
  sigprocmask(SIG_BLOCK, &set, &beforeCritical);
}

CriticalSection::~CriticalSection() {
  if (--criticalDepth > 0) return;
  sigprocmask(SIG_SETMASK, &beforeCritical, nullptr);
}

}  // namespace con
