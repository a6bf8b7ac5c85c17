#include "console/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>

#include "console/console.h"
#include "console/terminfo.h"

namespace con {

namespace {

// Every signal this backend handles. SIGINT, SIGTERM, SIGHUP and SIGQUIT
// end the run: the terminal is restored and the exit code is 128 + the
// signal's number.
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT,
                                   SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kHandledCount = sizeof kHandledSignals / sizeof kHandledSignals[0];

// What the signal handlers need, prepared beforehand so that they do only
// write(), tcsetattr() and the like. Changed only while those signals are
// blocked, so a handler never sees it half written.
struct SignalSide {
  bool active = false;           // a terminal is open: handlers act on it
  int inputFd = STDIN_FILENO;
  int outputFd = STDOUT_FILENO;
  termios userModes{};           // the terminal's modes as the user had them
  termios rawModes{};            // the modes while the program runs
  char restore[128] = {};        // the bytes that give the terminal back
  std::size_t restoreLength = 0;
  int wakeRead = -1;             // a pipe the handlers write to, so a wait wakes
  int wakeWrite = -1;
  volatile sig_atomic_t resized = 0;  // SIGWINCH came: read the size, redraw
  volatile sig_atomic_t resumed = 0;  // SIGCONT came: the screen was the shell's
  struct sigaction previous[kHandledCount] = {};  // the dispositions we replaced
};

SignalSide side;

sigset_t HandledSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kHandledSignals) {
    if (signal != SIGABRT) sigaddset(&set, signal);
  }
  return set;
}

// Blocks the handled signals for its lifetime, as around a frame's write.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t set = HandledSet();
    sigprocmask(SIG_BLOCK, &set, &before_);
  }
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t before_;
};

// write() until all is out; safe in a signal handler.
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

void GiveTerminalBack() {
  if (!side.active) return;
  WriteAll(side.outputFd, side.restore, side.restoreLength);
  tcsetattr(side.inputFd, TCSANOW, &side.userModes);
}

void TakeTerminalAgain() {
  if (!side.active) return;
  tcsetattr(side.inputFd, TCSANOW, &side.rawModes);
  side.resumed = 1;
  char wake = 'c';
  if (write(side.wakeWrite, &wake, 1) < 0) {
    // A full pipe already wakes the wait.
  }
}

void OnEndingSignal(int signal) {
  GiveTerminalBack();
  _exit(128 + signal);
}

void SetDisposition(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// abort(): give the terminal back, then let the signal do what it does.
void OnAbort(int) {
  GiveTerminalBack();
  SetDisposition(SIGABRT, SIG_DFL);
  raise(SIGABRT);
}

// Ctrl-Z: the shell gets its terminal back while the program is stopped.
void OnSuspend(int) {
  int savedErrno = errno;
  GiveTerminalBack();
  SetDisposition(SIGTSTP, SIG_DFL);
  sigset_t suspend;
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &suspend, nullptr);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &suspend, nullptr);
  struct sigaction action {};
  action.sa_handler = OnSuspend;
  action.sa_flags = SA_RESTART;
  action.sa_mask = HandledSet();
  sigaction(SIGTSTP, &action, nullptr);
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
  char wake = 'w';
  if (write(side.wakeWrite, &wake, 1) < 0) {
    // A full pipe already wakes the wait.
  }
  errno = savedErrno;
}

void (*HandlerFor(int signal))(int) {
  switch (signal) {
    case SIGABRT: return OnAbort;
    case SIGTSTP: return OnSuspend;
    case SIGCONT: return OnContinue;
    case SIGWINCH: return OnResize;
    default: return OnEndingSignal;
  }
}

void InstallHandlers() {
  for (int i = 0; i < kHandledCount; ++i) {
    int signal = kHandledSignals[i];
    struct sigaction action {};
    action.sa_handler = HandlerFor(signal);
    action.sa_mask = HandledSet();
    // Resizes and resumes must not break the file reads and writes they
    // happen to interrupt.
    bool ending = signal != SIGTSTP && signal != SIGCONT && signal != SIGWINCH;
    action.sa_flags = ending ? 0 : SA_RESTART;
    sigaction(signal, &action, &side.previous[i]);
  }
}

void RestoreHandlers() {
  for (int i = 0; i < kHandledCount; ++i) sigaction(kHandledSignals[i], &side.previous[i], nullptr);
}

// A last resort when the program calls exit() without closing the terminal.
void GiveTerminalBackAtExit() {
  SignalBlock block;
  GiveTerminalBack();
  side.active = false;
}

termios RawModes(const termios& user) {
  termios raw = user;
  // Keys come one by one, unechoed (Ctrl-S and Ctrl-V are keys). ISIG stays
  // on: Ctrl-C, Ctrl-\ and Ctrl-Z still send their signals. ICRNL stays on
  // too: the terminal translates a byte as it arrives, so a line typed ahead
  // of the program's end must already carry the line end the shell waits
  // for; CR and LF are both Enter to the decoder.
  raw.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR | IXON | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// The wake pipe only says that a signal came; what it holds is not needed.
void DrainWakePipe() {
  char drain[64];
  while (read(side.wakeRead, drain, sizeof drain) > 0) {
  }
}

long NanosSince(const timespec& then) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - then.tv_sec) * 1000000000L + (now.tv_nsec - then.tv_nsec);
}

}  // namespace

TerminalConsole::TerminalConsole() = default;

TerminalConsole::~TerminalConsole() {
  close();
  if (installedBackend() == this) installBackend(nullptr);
}

bool TerminalConsole::open(std::string& error) {
  if (open_ || side.active) {
    error = "the terminal is already in use";
    return false;
  }
  if (isatty(STDIN_FILENO) == 0) {
    error = "standard input is not a terminal";
    return false;
  }
  if (isatty(STDOUT_FILENO) == 0) {
    error = "standard output is not a terminal";
    return false;
  }
  // The user's locale says how the terminal and the file system spell
  // characters beyond ASCII.
  std::setlocale(LC_CTYPE, "");
  if (!LoadTerminalDescription(STDOUT_FILENO, traits_, error)) return false;
  charset_.load(nl_langinfo(CODESET));
  traits_.glyphs = charset_.glyphs();
  termios user{};
  if (tcgetattr(STDIN_FILENO, &user) != 0) {
    ReleaseTerminalDescription();
    error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  int wake[2];
  frame_ = new (std::nothrow) FrameWriter(traits_);
  if (frame_ == nullptr || pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    delete frame_;
    frame_ = nullptr;
    ReleaseTerminalDescription();
    error = "out of memory or file descriptors";
    return false;
  }

  SignalBlock block;
  side.userModes = user;
  side.rawModes = RawModes(user);
  side.wakeRead = wake[0];
  side.wakeWrite = wake[1];
  side.resized = 0;
  side.resumed = 0;
  readTerminalSize();
  saveRestoreSequence();
  static bool exitHookSet = false;
  if (!exitHookSet) exitHookSet = std::atexit(GiveTerminalBackAtExit) == 0;
  side.active = true;
  InstallHandlers();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &side.rawModes);
  open_ = true;
  return true;
}

void TerminalConsole::close() {
  if (!open_) return;
  if (installedBackend() == this) flush();
  {
    SignalBlock block;
    saveRestoreSequence();
    WriteAll(side.outputFd, side.restore, side.restoreLength);
    tcsetattr(side.inputFd, TCSADRAIN, &side.userModes);
    side.active = false;
    RestoreHandlers();
    ::close(side.wakeRead);
    ::close(side.wakeWrite);
    side.wakeRead = side.wakeWrite = -1;
  }
  ReleaseTerminalDescription();
  delete frame_;
  frame_ = nullptr;
  open_ = false;
  cells_ = nullptr;
  if (installedBackend() == this) installBackend(nullptr);
}

void TerminalConsole::present(const std::uint8_t* cells, int cursorColumn, int cursorRow,
                              int cursorShape) {
  cells_ = cells;
  cursorColumn_ = cursorColumn;
  cursorRow_ = cursorRow;
  cursorShape_ = cursorShape;
  if (open_) draw();
}

void TerminalConsole::draw() {
  SignalBlock block;
  serviceSignals();
  if (cells_ == nullptr) return;
  std::string_view update = frame_->largeEnough()
                                ? frame_->frame(cells_, cursorColumn_, cursorRow_, cursorShape_)
                                : frame_->sizeNotice();
  WriteAll(side.outputFd, update.data(), update.size());
  saveRestoreSequence();
}

// Called with the signals blocked.
void TerminalConsole::serviceSignals() {
  if (side.resumed != 0) {
    side.resumed = 0;
    frame_->forgetTerminal();
  }
  if (side.resized != 0) {
    side.resized = 0;
    readTerminalSize();
  }
}

void TerminalConsole::readTerminalSize() {
  int columns = kColumns;
  int rows = kRows;
  DescribedSize(columns, rows);
  winsize size{};
  if (ioctl(side.outputFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  }
  frame_->setSize(columns, rows);
  // A resize may have rewrapped or scrolled what was shown.
  frame_->invalidate();
}

// Called with the signals blocked: the handlers read the copy.
void TerminalConsole::saveRestoreSequence() {
  std::string_view restore = frame_->restoreSequence();
  std::size_t length = restore.size() < sizeof side.restore ? restore.size() : sizeof side.restore;
  std::memcpy(side.restore, restore.data(), length);
  side.restoreLength = length;
}

// While the terminal is too small for the forms no key is taken: what is
// typed waits in the terminal's queue until the forms can be seen again.
std::int16_t TerminalConsole::pollKey() {
  if (!open_) return 0;
  if (side.resized != 0 || side.resumed != 0) draw();
  if (!frame_->largeEnough()) return 0;
  if (queueCount_ == 0) readKey(0);
  if (queueCount_ == 0) return inputClosed_ ? key::kEscape : 0;
  std::int16_t code = queue_[queueHead_];
  queueHead_ = (queueHead_ + 1) % kQueueSize;
  --queueCount_;
  return code;
}

void TerminalConsole::waitKey() {
  if (!open_) return;
  while (queueCount_ == 0 && !inputClosed_) {
    if (side.resized != 0 || side.resumed != 0) draw();
    if (!frame_->largeEnough()) {
      awaitSignal();
      continue;
    }
    readKey(decoder_.pending() ? escapeTimeLeftMs() : -1);
  }
}

// Sleeps until a signal handler writes to the wake pipe (a resize, a resume).
void TerminalConsole::awaitSignal() {
  pollfd wake = {side.wakeRead, POLLIN, 0};
  if (poll(&wake, 1, -1) > 0) DrainWakePipe();
}

// Reads the terminal one byte at a time until a key is complete, waiting at
// most timeoutMs for the first byte (-1: no limit) and not at all for the
// rest of a sequence. Nothing after that key is read: whatever the user
// typed ahead stays in the terminal's queue, for the next key or for the
// shell once the program has ended.
void TerminalConsole::readKey(int timeoutMs) {
  int waitMs = timeoutMs;
  while (queueCount_ == 0 && !inputClosed_ && awaitInput(waitMs)) {
    readByte();
    waitMs = 0;
  }
  expireEscape();
}

// Waits at most timeoutMs for a byte from the terminal; false when none came
// (or a signal cut the wait short, so the caller can act on it).
bool TerminalConsole::awaitInput(int timeoutMs) {
  pollfd fds[2] = {{side.inputFd, POLLIN, 0}, {side.wakeRead, POLLIN, 0}};
  if (poll(fds, 2, timeoutMs) <= 0) return false;
  if ((fds[1].revents & POLLIN) != 0) DrainWakePipe();
  return fds[0].revents != 0;
}

void TerminalConsole::readByte() {
  std::uint8_t byte = 0;
  ssize_t count = read(side.inputFd, &byte, 1);
  if (count == 1) {
    clock_gettime(CLOCK_MONOTONIC, &lastByte_);
    queueKeys(decoder_.feed(byte));
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    inputClosed_ = true;
  }
}

// A lone ESC whose delay ran out is the Esc key.
void TerminalConsole::expireEscape() {
  if (decoder_.pending() && escapeTimeLeftMs() == 0) queueKeys(decoder_.timeout());
}

int TerminalConsole::escapeTimeLeftMs() const {
  long left = kEscDelayMs * 1000000L - NanosSince(lastByte_);
  if (left <= 0) return 0;
  return static_cast<int>((left + 999999) / 1000000);
}

void TerminalConsole::queueKeys(const DecodedKeys& keys) {
  for (int i = 0; i < keys.count && queueCount_ < kQueueSize; ++i) {
    queue_[(queueHead_ + queueCount_) % kQueueSize] = keys.codes[i];
    ++queueCount_;
  }
}

}  // namespace con
