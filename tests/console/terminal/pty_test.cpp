// The terminal backend on a pseudo-terminal of the test's own, where the
// test writes the keys' bytes itself and knows when each went out, and
// where it can stop reading what the program shows.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/folder_entries.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tmux_session.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr auto kLimit = std::chrono::seconds(20);  // how long what is awaited may take to come

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Whether the process sits in a write() to its standard output, or (when
// asked) in the ioctl() of tcdrain() that waits until the output is taken.
bool BlockedOnStandardOutput(pid_t pid, bool orDraining = false) {
  const std::string call = tmux::FileText("/proc/" + std::to_string(pid) + "/syscall");
  if (call.rfind(std::to_string(SYS_write) + " 0x1 ", 0) == 0) return true;
  return orDraining && call.rfind(std::to_string(SYS_ioctl) + " 0x1 ", 0) == 0;
}

// A pty of 80 x 25 and a program run on it as its controlling terminal.
class PtyProgram {
 public:
  PtyProgram() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slaveName_ = ptsname(master_);
    const winsize size{25, 80, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
    slave_ = open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    tcgetattr(slave_, &userModes_);
  }

  ~PtyProgram() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }

  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool ready() const { return slave_ >= 0; }
  pid_t pid() const { return pid_; }

  // Fills the pty's output queue to the last byte: the next write to it
  // blocks. Until the master's side holds all it can, the kernel may still
  // move bytes there and make room again, so the filling goes on till then.
  void fillOutput() {
    const int filler = open(slaveName_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (filler < 0) return;
    for (int held = -1; held != waitingAtTheMaster();) {
      held = waitingAtTheMaster();
      for (std::size_t size : {std::size_t{256}, std::size_t{1}}) {
        const std::string chunk(size, 'x');
        while (write(filler, chunk.data(), chunk.size()) > 0) {
        }
      }
    }
    close(filler);
  }

  // The bytes the master could read now.
  int waitingAtTheMaster() const {
    int count = 0;
    return ioctl(master_, FIONREAD, &count) == 0 ? count : -1;
  }

  // Runs the program in the folder, in the environment given besides TERM.
  void start(const std::vector<std::string>& arguments, const std::string& folder,
             const std::vector<std::string>& environment = {}) {
    const std::string terminalType = tmux::InstalledTerminalType();
    pid_ = fork();
    if (pid_ != 0) return;
    setsid();
    const int terminal = open(slaveName_.c_str(), O_RDWR);
    if (terminal < 0 || chdir(folder.c_str()) != 0) _exit(120);
    ioctl(terminal, TIOCSCTTY, 0);
    dup2(terminal, STDIN_FILENO);
    dup2(terminal, STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDERR_FILENO);
    setenv("TERM", terminalType.c_str(), 1);
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(121);
  }

  // Takes what the program showed, so that it never waits for room.
  void readOutput() {
    char chunk[4096];
    pollfd ready = {master_, POLLIN, 0};
    while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
      if (read(master_, chunk, sizeof chunk) <= 0) return;
    }
  }

  // Waits until `done` holds, reading the output meanwhile unless told not
  // to; false when the limit passed first.
  template <typename Done>
  bool waitUntil(Done done, bool readingOutput = true) {
    const auto until = Clock::now() + kLimit;
    while (Clock::now() < until) {
      if (readingOutput) readOutput();
      if (done()) return true;
      std::this_thread::sleep_for(milliseconds(1));
    }
    return false;
  }

  // Types the bytes; the time just before the write began.
  Clock::time_point type(const std::string& bytes) {
    const auto before = Clock::now();
    EXPECT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    return before;
  }

  // Whether the program has ended; its wait status then goes to `status`.
  bool ended(int& status) {
    if (pid_ < 0) return true;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
  }

  // Waits for the program to end; its wait status, or -1 when it did not end.
  int waitForEnd(bool readingOutput) {
    int status = 0;
    return waitUntil([&] { return ended(status); }, readingOutput) ? status : -1;
  }

  // Whether the program waits for a key with every byte typed taken.
  bool waitsWithNothingTyped() const {
    int queued = 0;
    return ioctl(slave_, TIOCINQ, &queued) == 0 && queued == 0 &&
           tmux::WaitsForInputWithoutLimit(pid_);
  }

  bool modesAreTheUsers() const {
    termios now{};
    tcgetattr(slave_, &now);
    return SameModes(now, userModes_);
  }

 private:
  int master_ = -1;
  int slave_ = -1;  // kept open, so the pty outlives the program
  std::string slaveName_;
  termios userModes_{};
  pid_t pid_ = -1;
};

struct EndingCase {
  const char* name;
  int signal;
};

// A pty whose master nobody reads, filled before the launcher starts, so
// that the write of its first frame blocks. A signal that ends the program
// still ends it, as anywhere else, with the terminal's modes given back and
// no file written.
TEST(BlockedTerminal, AnEndingSignalEndsTheRunWhileTheFrameCannotGoOut) {
  ASSERT_FALSE(tmux::InstalledTerminalType().empty()) << "no tmux-256color or screen-256color";
  const EndingCase cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir folder;
    PtyProgram launcher;
    ASSERT_TRUE(launcher.ready()) << "no pseudo-terminal";
    launcher.fillOutput();
    launcher.start({VORLAN_PATH}, folder.path());
    const pid_t pid = launcher.pid();
    ASSERT_TRUE(launcher.waitUntil([pid] { return BlockedOnStandardOutput(pid); }, false))
        << "the launcher never came to write its frame";
    kill(pid, c.signal);
    const int status = launcher.waitForEnd(false);
    ASSERT_NE(status, -1) << "the signal was held while the frame could not go out";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
    EXPECT_EQ(FolderEntries(folder.path()), std::set<std::string>{});
    EXPECT_TRUE(launcher.modesAreTheUsers()) << "the terminal's modes were not given back";
  }
}

// The same at the end of a run: the terminal stops taking output just
// before the probe gives the screen back. The kernel may yet find room for
// the few bytes of the restore, and the probe then ends as usual: such a
// try tells nothing and is made again.
TEST(BlockedTerminal, AnEndingSignalEndsTheRunWhileTheScreenCannotBeGivenBack) {
  ASSERT_FALSE(tmux::InstalledTerminalType().empty()) << "no tmux-256color or screen-256color";
  bool judged = false;
  for (int attempt = 1; attempt <= 20 && !judged; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    ScratchDir folder;
    PtyProgram probe;
    ASSERT_TRUE(probe.ready()) << "no pseudo-terminal";
    probe.start({PROBE_PATH}, folder.path());
    const pid_t pid = probe.pid();
    ASSERT_TRUE(probe.waitUntil([&probe] { return probe.waitsWithNothingTyped(); }))
        << "the probe never waited for a key";
    probe.fillOutput();
    probe.type("q");
    int status = 0;
    ASSERT_TRUE(probe.waitUntil([&] { return BlockedOnStandardOutput(pid, true) || probe.ended(status); },
                                false))
        << "the probe neither ended nor came to give the screen back";
    if (probe.ended(status)) continue;  // the restore found room
    judged = true;
    kill(pid, SIGTERM);
    status = probe.waitForEnd(false);
    ASSERT_NE(status, -1) << "the signal was held while the screen could not be given back";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_TRUE(probe.modesAreTheUsers()) << "the terminal's modes were not given back";
  }
  EXPECT_TRUE(judged) << "the terminal never stayed full until the probe gave the screen back";
}

// The keys the probe took so far, from its key file.
std::vector<std::string> KeysTaken(const std::string& keyFile) {
  return tmux::SplitLines(tmux::FileText(keyFile));
}

struct SplitCase {
  const char* name;
  const char* escDelay;  // ESCDELAY, or null for the default of 300 ms
  const char* rest;      // what follows the ESC (none of the probe's keys A, E, S, q)
  milliseconds leastGap;  // the gap the probe must see at least, after it took the ESC
  milliseconds mostGap;   // and at most, from before the ESC to after the rest
  const char* key;        // the key that must come of it
};

// A key's sequence split in transit (ESC, then the rest later, as over a
// slow remote link) is still its key: the Esc delay waits long enough by
// default, and ESCDELAY sets it as curses programs take it. The rest is
// written once the probe has taken the ESC alone and waits out the delay;
// a try whose measured gap the case cannot use (the machine was too slow to
// write the rest in time) is made again.
TEST(ProbeOnAPty, ASequenceSplitInTransitIsStillItsKey) {
  ASSERT_FALSE(tmux::InstalledTerminalType().empty()) << "no tmux-256color or screen-256color";
#if !defined(SYS_poll)
  GTEST_SKIP() << "poll() is not a system call of its own here";
#endif
  const SplitCase cases[] = {
      {"Down within the default delay", nullptr, "[B", milliseconds(0), milliseconds(250), "-80"},
      {"Left past the default delay, within ESCDELAY=1500", "1500", "[D", milliseconds(600),
       milliseconds(1200), "-75"},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir folder;
    const std::string keyFile = folder.path() + "/keys";
    PtyProgram probe;
    ASSERT_TRUE(probe.ready()) << "no pseudo-terminal";
    std::vector<std::string> environment;
    if (c.escDelay != nullptr) environment.push_back(std::string("ESCDELAY=") + c.escDelay);
    probe.start({PROBE_PATH, "--key-file", keyFile}, folder.path(), environment);
    const pid_t pid = probe.pid();
    bool judged = false;
    for (int attempt = 1; attempt <= 50 && !judged; ++attempt) {
      SCOPED_TRACE("attempt " + std::to_string(attempt));
      ASSERT_TRUE(probe.waitUntil([&probe] { return probe.waitsWithNothingTyped(); }))
          << "the probe never waited for a key";
      const std::size_t keysBefore = KeysTaken(keyFile).size();
      const auto escapeSent = probe.type("\x1b");
      ASSERT_TRUE(probe.waitUntil([pid] { return tmux::WaitsForInputWithLimit(pid); }))
          << "the probe did not wait out the Esc delay";
      std::this_thread::sleep_until(Clock::now() + c.leastGap);
      probe.type(c.rest);
      const auto restSent = Clock::now();
      ASSERT_TRUE(probe.waitUntil([&] {
        return probe.waitsWithNothingTyped() && KeysTaken(keyFile).size() > keysBefore;
      })) << "the probe took no key";
      const std::vector<std::string> keys = KeysTaken(keyFile);
      if (restSent - escapeSent >= c.mostGap) continue;  // too slow to tell: try again
      judged = true;
      EXPECT_EQ(std::vector<std::string>(keys.begin() + keysBefore, keys.end()),
                std::vector<std::string>{c.key});
    }
    EXPECT_TRUE(judged) << "the machine never wrote the rest within " << c.mostGap.count() << " ms";
    probe.type("q");
    const int status = probe.waitForEnd(true);
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "wait status " << status << "; keys " << tmux::FileText(keyFile);
  }
}

}  // namespace
