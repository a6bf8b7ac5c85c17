// The signal handlers of the terminal backend, from one table of every
// signal they take, and the console's CriticalSection on Unix.
#include "console/unix/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/console.h"

namespace con {

SignalSide signalSide;

namespace {

SignalSide& side = signalSide;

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

// By signal number: the disposition that ours replaced, and whether ours
// was installed at all.
struct sigaction previous[NSIG];
bool installed[NSIG];

// The signals held off around a frame's write and while a handler runs:
// all but the faults, which must be acted on when they happen.
sigset_t AsynchronousSignals() {
  sigset_t set;
  sigemptyset(&set);
  ForEachHandledSignal([&set](int number, Role role) {
    if (role != Role::kFaults) sigaddset(&set, number);
  });
  return set;
}

// The signals that a critical section holds off.
sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  ForEachHandledSignal([&set](int number, Role role) {
    if (role == Role::kEnds) sigaddset(&set, number);
  });
  return set;
}

void GiveTerminalBack() {
  if (!side.active) return;
  WriteAll(side.outputFd, side.restore, side.restoreLength);
  tcsetattr(side.inputFd, TCSANOW, &side.userModes);
}

void WakeTheWait(char why) {
  if (write(side.wakeWrite, &why, 1) < 0) {
    // A full pipe already wakes the wait.
  }
}

void TakeTerminalAgain() {
  if (!side.active) return;
  tcsetattr(side.inputFd, TCSANOW, &side.rawModes);
  side.resumed = 1;
  WakeTheWait('c');
}

void OnEndingSignal(int signal) {
  GiveTerminalBack();
  _exit(128 + signal);
}

// The action from before ours happens as soon as this handler returns and
// the signal is no longer blocked.
void OnFault(int signal) {
  GiveTerminalBack();
  sigaction(signal, &previous[signal], nullptr);
  raise(signal);
}

void OnSuspend(int);

void SetSuspendHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  action.sa_mask = AsynchronousSignals();
  sigaction(SIGTSTP, &action, nullptr);
}

// Reads what was typed and not yet taken, so the shell does not get it
// while the program is stopped (the terminal keeps it at Ctrl-Z: NOFLSH).
void HoldTypedAhead() {
  if (!side.active) return;
  pollfd input = {side.inputFd, POLLIN, 0};
  std::size_t count = static_cast<std::size_t>(side.heldCount);
  while (count < sizeof side.held && poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0) {
    const ssize_t got = read(side.inputFd, side.held + count, sizeof side.held - count);
    if (got <= 0) break;
    count += static_cast<std::size_t>(got);
  }
  side.heldCount = static_cast<sig_atomic_t>(count);
}

// Ctrl-Z: the shell gets its terminal back while the program is stopped.
void OnSuspend(int) {
  int savedErrno = errno;
  HoldTypedAhead();
  GiveTerminalBack();
  SetSuspendHandler(SIG_DFL);
  sigset_t suspend;
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &suspend, nullptr);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &suspend, nullptr);
  SetSuspendHandler(OnSuspend);
  TakeTerminalAgain();
  errno = savedErrno;
}

void OnContinue(int) {
  int savedErrno = errno;
  TakeTerminalAgain();
  errno = savedErrno;
}

void OnResize(int) {
  int savedErrno = errno;
  side.resized = 1;
  WakeTheWait('w');
  errno = savedErrno;
}

void (*HandlerFor(Role role))(int) {
  switch (role) {
    case Role::kEnds: return OnEndingSignal;
    case Role::kFaults: return OnFault;
    case Role::kStops: return OnSuspend;
    case Role::kResumes: return OnContinue;
    case Role::kResizes: return OnResize;
  }
  return OnEndingSignal;
}

bool IsIgnored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

void Install(int number, Role role) {
  struct sigaction current {};
  if (number >= NSIG || sigaction(number, nullptr, &current) != 0) return;
  // A signal the program was started with ignored (nohup, a shell without
  // job control) neither ends nor stops it: leave it so.
  const bool endsOrStops = role == Role::kEnds || role == Role::kFaults || role == Role::kStops;
  if (endsOrStops && IsIgnored(current)) return;
  struct sigaction action {};
  action.sa_handler = HandlerFor(role);
  action.sa_mask = AsynchronousSignals();
  // A handler that returns to the program (a stop, a resume, a resize)
  // must not break the file reads and writes it happens to interrupt.
  const bool ends = role == Role::kEnds || role == Role::kFaults;
  action.sa_flags = ends ? 0 : SA_RESTART;
  if (sigaction(number, &action, &previous[number]) == 0) installed[number] = true;
}

// Puts the old disposition back, unless something replaced ours meanwhile.
void Uninstall(int number, Role role) {
  if (number >= NSIG || !installed[number]) return;
  installed[number] = false;
  struct sigaction current {};
  if (sigaction(number, nullptr, &current) != 0) return;
  const bool ours = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == HandlerFor(role);
  if (ours) sigaction(number, &previous[number], nullptr);
}

// A last resort when the program calls exit() without closing the terminal.
void GiveTerminalBackAtExit() {
  SignalBlock block;
  GiveTerminalBack();
  side.active = false;
}

// The number of critical sections alive, and the mask before the first.
int criticalDepth = 0;
sigset_t beforeCritical;

}  // namespace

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

bool PrepareSignals(int inputFd, int outputFd, const termios& userModes,
                    const termios& rawModes) {
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  SignalBlock block;
  side.inputFd = inputFd;
  side.outputFd = outputFd;
  side.userModes = userModes;
  side.rawModes = rawModes;
  side.wakeRead = wake[0];
  side.wakeWrite = wake[1];
  side.resized = 0;
  side.resumed = 0;
  return true;
}

void StartSignals() {
  static bool exitHookSet = false;
  if (!exitHookSet) exitHookSet = std::atexit(GiveTerminalBackAtExit) == 0;
  side.active = true;
  ForEachHandledSignal(Install);
}

void StopSignals() {
  WriteAll(side.outputFd, side.restore, side.restoreLength);
  tcsetattr(side.inputFd, TCSADRAIN, &side.userModes);
  side.active = false;
  ForEachHandledSignal(Uninstall);
  close(side.wakeRead);
  close(side.wakeWrite);
  side.wakeRead = side.wakeWrite = -1;
}

int TakeHeldByte() {
  if (side.heldCount == 0) return -1;
  const int byte = side.held[0];
  side.heldCount = side.heldCount - 1;
  std::memmove(side.held, side.held + 1, static_cast<std::size_t>(side.heldCount));
  return byte;
}

void SetRestoreSequence(std::string_view bytes) {
  std::size_t length = bytes.size() < sizeof side.restore ? bytes.size() : sizeof side.restore;
  std::memcpy(side.restore, bytes.data(), length);
  side.restoreLength = length;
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
