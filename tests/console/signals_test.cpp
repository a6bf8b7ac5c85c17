// The signal handlers on a pseudo-terminal. A child process starts them on
// the pty in raw modes and then gets a signal; the parent reads how the
// child ended, what it wrote to the pty, and the pty's modes afterwards.
#include "console/unix/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"

namespace {

constexpr const char* kRestore = "<back>";  // the bytes that give the screen back
constexpr int kSurvived = 99;              // the child's exit code when it lives on

struct Pty {
  int master = -1;
  int slave = -1;
};

Pty OpenPty() {
  Pty pty;
  pty.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (pty.master < 0 || grantpt(pty.master) != 0 || unlockpt(pty.master) != 0) return pty;
  pty.slave = open(ptsname(pty.master), O_RDWR | O_NOCTTY);
  return pty;
}

termios RawModes(termios modes) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
  return modes;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

void SetDisposition(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// How the child ended and what it left behind.
struct Outcome {
  bool exited = false;
  int exitCode = -1;
  bool killed = false;
  int signal = 0;
  std::string written;  // what reached the pty
  bool userModes = false;  // the pty's modes are the user's again
  bool rawModes = false;   // the pty's modes are still the program's
};

std::string Describe(const Outcome& outcome) {
  std::string text = outcome.exited   ? "exited " + std::to_string(outcome.exitCode)
                     : outcome.killed ? "killed by signal " + std::to_string(outcome.signal)
                                      : "did not end";
  return text + ", wrote \"" + outcome.written + "\"";
}

std::string Drain(int fd) {
  std::string bytes;
  char chunk[256];
  pollfd ready{fd, POLLIN, 0};
  while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
    const ssize_t count = read(fd, chunk, sizeof chunk);
    if (count <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(count));
  }
  return bytes;
}

// Forks a child that readies it (its own dispositions, before ours), starts
// the handlers on the pty in raw modes, and then does what `act` does.
// Nothing in the child may dump core into the build folder.
template <typename Ready, typename Act>
Outcome RunOnPty(Ready ready, Act act) {
  Outcome outcome;
  Pty pty = OpenPty();
  if (pty.slave < 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return outcome;
  }
  termios user{};
  tcgetattr(pty.slave, &user);
  const termios raw = RawModes(user);
  const pid_t child = fork();
  if (child == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    ready();
    con::TerminalSignals signals;
    if (!signals.prepare(pty.slave, pty.slave, user, raw)) _exit(kSurvived + 1);
    {
      con::SignalBlock block;
      signals.setRestoreSequence(kRestore);
      signals.start();
      tcsetattr(pty.slave, TCSANOW, &raw);
    }
    act(signals);
    _exit(kSurvived);
  }
  int status = 0;
  waitpid(child, &status, 0);
  outcome.exited = WIFEXITED(status);
  outcome.exitCode = outcome.exited ? WEXITSTATUS(status) : -1;
  outcome.killed = WIFSIGNALED(status);
  outcome.signal = outcome.killed ? WTERMSIG(status) : 0;
  outcome.written = Drain(pty.master);
  termios after{};
  tcgetattr(pty.slave, &after);
  outcome.userModes = SameModes(after, user);
  outcome.rawModes = SameModes(after, raw);
  close(pty.slave);
  close(pty.master);
  return outcome;
}

// The dispositions of a plain program: a sanitizer's own fault handlers
// (in the sanitizer build) are put out of the way.
void DefaultDispositions() {
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) {
    SetDisposition(signal, SIG_DFL);
  }
}

struct SignalCase {
  const char* name;
  int signal;
};

// Every signal whose default action ends the process and does not dump core,
// and those among the core-dumping ones that do not tell of a fault: the
// program gives the terminal back and exits with 128 + the signal's number.
TEST(Signals, EveryEndingSignalGivesTheTerminalBackAndExitsWith128PlusItsNumber) {
  std::vector<SignalCase> cases = {
      {"SIGHUP", SIGHUP},       {"SIGINT", SIGINT},       {"SIGQUIT", SIGQUIT},
      {"SIGTERM", SIGTERM},     {"SIGPIPE", SIGPIPE},     {"SIGALRM", SIGALRM},
      {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF},     {"SIGUSR1", SIGUSR1},
      {"SIGUSR2", SIGUSR2},     {"SIGXCPU", SIGXCPU},     {"SIGXFSZ", SIGXFSZ},
      {"SIGPOLL", SIGPOLL},     {"SIGRTMIN", SIGRTMIN},   {"SIGRTMAX", SIGRTMAX},
#if defined(__linux__)
      {"SIGSTKFLT", SIGSTKFLT}, {"SIGPWR", SIGPWR},
#endif
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunOnPty(DefaultDispositions, [&c](con::TerminalSignals&) { raise(c.signal); });
    EXPECT_TRUE(outcome.exited && outcome.exitCode == 128 + c.signal) << Describe(outcome);
    EXPECT_EQ(outcome.written, kRestore);
    EXPECT_TRUE(outcome.userModes) << "the terminal's modes were not given back";
  }
}

// A fault gives the terminal back and then ends the program as the fault
// would have: killed by the signal, so a core dump and the wait status still
// tell what happened.
TEST(Signals, EveryFaultGivesTheTerminalBackAndEndsWithItsOwnAction) {
  const SignalCase cases[] = {
      {"SIGSEGV", SIGSEGV}, {"SIGBUS", SIGBUS},   {"SIGFPE", SIGFPE}, {"SIGILL", SIGILL},
      {"SIGTRAP", SIGTRAP}, {"SIGSYS", SIGSYS},   {"SIGABRT", SIGABRT},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunOnPty(DefaultDispositions, [&c](con::TerminalSignals&) { raise(c.signal); });
    EXPECT_TRUE(outcome.killed && outcome.signal == c.signal) << Describe(outcome);
    EXPECT_EQ(outcome.written, kRestore);
    EXPECT_TRUE(outcome.userModes) << "the terminal's modes were not given back";
  }
}

void ExitWith77(int) { _exit(77); }

TEST(Signals, AFaultHandlerFromBeforeOursRunsOnceTheTerminalIsBack) {
  const Outcome outcome = RunOnPty([] { SetDisposition(SIGSEGV, ExitWith77); },
                                   [](con::TerminalSignals&) { raise(SIGSEGV); });
  EXPECT_TRUE(outcome.exited && outcome.exitCode == 77) << Describe(outcome);
  EXPECT_EQ(outcome.written, kRestore);
  EXPECT_TRUE(outcome.userModes);
}

// A signal the program was started with ignored (as under nohup) does not
// end it, so the terminal stays the program's.
TEST(Signals, ASignalIgnoredFromTheStartStaysIgnored) {
  for (int signal : {SIGHUP, SIGPIPE, SIGINT, SIGTSTP}) {
    SCOPED_TRACE(strsignal(signal));
    const Outcome outcome = RunOnPty([signal] { SetDisposition(signal, SIG_IGN); },
                                     [signal](con::TerminalSignals&) { raise(signal); });
    EXPECT_TRUE(outcome.exited && outcome.exitCode == kSurvived) << Describe(outcome);
    EXPECT_EQ(outcome.written, "");
    EXPECT_TRUE(outcome.rawModes);
  }
}

void Ignore(int) {}

bool HandlerIs(int signal, void (*handler)(int)) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler == handler;
}

// Closing gives the terminal back and puts back the old dispositions, but
// not over a handler that the program installed after ours.
TEST(Signals, StoppingPutsBackOnlyTheHandlersThatAreStillOurs) {
  const Outcome outcome = RunOnPty(DefaultDispositions, [](con::TerminalSignals& signals) {
    SetDisposition(SIGUSR1, Ignore);
    {
      con::SignalBlock block;
      signals.stop();
    }
    const bool kept = HandlerIs(SIGUSR1, Ignore);
    const bool putBack = HandlerIs(SIGTERM, SIG_DFL) && HandlerIs(SIGSEGV, SIG_DFL) &&
                         HandlerIs(SIGTSTP, SIG_DFL) && HandlerIs(SIGWINCH, SIG_DFL);
    _exit(kept && putBack ? 0 : 1);
  });
  EXPECT_TRUE(outcome.exited && outcome.exitCode == 0) << Describe(outcome);
  EXPECT_EQ(outcome.written, kRestore);
  EXPECT_TRUE(outcome.userModes);
}

// A signal that ends the program waits while a file is being written, and
// is acted on when the outermost section ends.
class CriticalSectionTest : public ::testing::Test {
 protected:
  static void count(int) { arrived = arrived + 1; }

  void SetUp() override {
    arrived = 0;
    struct sigaction action {};
    action.sa_handler = count;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &previous_);
  }
  void TearDown() override { sigaction(SIGTERM, &previous_, nullptr); }

  static volatile sig_atomic_t arrived;

 private:
  struct sigaction previous_ {};
};

volatile sig_atomic_t CriticalSectionTest::arrived = 0;

TEST_F(CriticalSectionTest, HoldsOffEndingSignalsUntilTheOutermostSectionEnds) {
  {
    con::CriticalSection outer;
    {
      con::CriticalSection inner;
      raise(SIGTERM);
      EXPECT_EQ(arrived, 0);
    }
    EXPECT_EQ(arrived, 0) << "the inner section let it through";
  }
  EXPECT_EQ(arrived, 1);
}

}  // namespace
