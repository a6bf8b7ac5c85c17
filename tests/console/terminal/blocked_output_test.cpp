// The launcher on a terminal that takes no output: a pseudo-terminal whose
// master nobody reads, filled up before the launcher starts, so that its
// first frame's write blocks. A signal that ends the program must still end
// it, as anywhere else, with the terminal's modes given back and no file
// written.
#include <dirent.h>
#include <fcntl.h>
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
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/support/tmux_session.h"

namespace {

constexpr auto kLimit = std::chrono::seconds(20);  // how long what is awaited may take to come

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Waits, looking every few milliseconds, until `done` holds; false when the
// limit passed first.
template <typename Done>
bool WaitUntil(Done done) {
  const auto until = std::chrono::steady_clock::now() + kLimit;
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Whether the process sits in a write() to its standard output.
bool BlockedWritingToStandardOutput(pid_t pid) {
  const std::string call = tmux::FileText("/proc/" + std::to_string(pid) + "/syscall");
  return call.rfind(std::to_string(SYS_write) + " 0x1 ", 0) == 0;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

struct Pty {
  int master = -1;
  std::string slaveName;
};

// A pty of 80 x 25 whose output queue is full: the next write to it blocks.
Pty FullPty() {
  Pty pty;
  pty.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.master < 0 || grantpt(pty.master) != 0 || unlockpt(pty.master) != 0) return pty;
  pty.slaveName = ptsname(pty.master);
  const winsize size{25, 80, 0, 0};
  ioctl(pty.master, TIOCSWINSZ, &size);
  const int filler = open(pty.slaveName.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (filler < 0) return pty;
  const std::string chunk(256, 'x');
  while (write(filler, chunk.data(), chunk.size()) > 0) {
  }
  close(filler);
  return pty;
}

// Runs the launcher in the folder with the pty as its terminal.
pid_t StartLauncher(const Pty& pty, const std::string& folder, const std::string& terminalType) {
  const pid_t child = fork();
  if (child != 0) return child;
  setsid();
  const int terminal = open(pty.slaveName.c_str(), O_RDWR);
  if (terminal < 0 || chdir(folder.c_str()) != 0) _exit(120);
  ioctl(terminal, TIOCSCTTY, 0);
  dup2(terminal, STDIN_FILENO);
  dup2(terminal, STDOUT_FILENO);
  const int devNull = open("/dev/null", O_WRONLY);
  dup2(devNull, STDERR_FILENO);
  setenv("TERM", terminalType.c_str(), 1);
  execl(VORLAN_PATH, VORLAN_PATH, static_cast<char*>(nullptr));
  _exit(121);
}

struct EndingCase {
  const char* name;
  int signal;
};

TEST(BlockedTerminal, AnEndingSignalEndsTheRunWhileTheFrameCannotGoOut) {
  const std::string terminalType = tmux::InstalledTerminalType();
  ASSERT_FALSE(terminalType.empty()) << "neither tmux-256color nor screen-256color is installed";
  const EndingCase cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir folder;
    const Pty pty = FullPty();
    ASSERT_FALSE(pty.slaveName.empty()) << "no pseudo-terminal";
    const int slave = open(pty.slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios user{};
    tcgetattr(slave, &user);
    const pid_t pid = StartLauncher(pty, folder.path(), terminalType);
    ASSERT_TRUE(WaitUntil([pid] { return BlockedWritingToStandardOutput(pid); }))
        << "the launcher never came to write its frame";
    kill(pid, c.signal);
    int status = 0;
    const bool ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "the signal was held while the frame could not go out";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{});
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_TRUE(SameModes(after, user)) << "the terminal's modes were not given back";
    close(slave);
    close(pty.master);
  }
}

}  // namespace
