#include "console/unix/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <new>

#include "console/console.h"
#include "console/unix/signals.h"
#include "console/unix/terminfo.h"

namespace con {

namespace {

termios RawModes(const termios& user) {
  termios raw = user;
  // Keys come one by one, unechoed (Ctrl-S and Ctrl-V are keys). ISIG stays
  // on: Ctrl-C, Ctrl-\ and Ctrl-Z still send their signals. ICRNL stays on
  // too: the terminal translates a byte as it arrives, so a line typed ahead
  // of the program's end must already carry the line end the shell waits
  // for; CR and LF are both Enter to the decoder.
  raw.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR | IXON | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  // Ctrl-Z, Ctrl-C and Ctrl-\ leave what was typed ahead in the queue: the
  // suspend handler keeps it for the program, an ending signal for the shell.
  raw.c_lflag |= NOFLSH;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// ESCDELAY in milliseconds, 0 to 10000; the default when it is unset or
// not such a number.
int EscDelayFromEnvironment() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr || *text == '\0') return TerminalConsole::kEscDelayMs;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 0 || value > 10000) return TerminalConsole::kEscDelayMs;
  return static_cast<int>(value);
}

}  // namespace

std::int64_t TerminalConsole::MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

TerminalConsole::~TerminalConsole() {
  close();
  if (installedBackend() == this) installBackend(nullptr);
}

bool TerminalConsole::open(std::string& error) {
  if (open_ || TerminalSignals::anyStarted()) {
    error = "the terminal is already in use";
    return false;
  }
  int input = STDIN_FILENO;
  int output = STDOUT_FILENO;
  if (!chooseDescriptors(input, output, error)) return false;
  // The user's locale says how the terminal and the file system spell
  // characters beyond ASCII.
  std::setlocale(LC_CTYPE, "");
  if (!LoadTerminalDescription(output, traits_, error)) {
    closeControllingTerminal();
    return false;
  }
  charset_.load(nl_langinfo(CODESET));
  traits_.glyphs = charset_.glyphs();
  decoder_.useOneByteCharacters(charset_.oneByteCharacters());
  decoder_.setDelayMs(EscDelayFromEnvironment());
  termios user{};
  if (tcgetattr(input, &user) != 0) {
    ReleaseTerminalDescription();
    closeControllingTerminal();
    error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  frame_ = new (std::nothrow) FrameWriter(traits_);
  if (frame_ == nullptr ||
      !signals_.prepare(input, output, user, RawModes(user))) {
    delete frame_;
    frame_ = nullptr;
    ReleaseTerminalDescription();
    closeControllingTerminal();
    error = "out of memory or file descriptors";
    return false;
  }

  SignalBlock block;
  readTerminalSize();
  saveRestoreSequence();
  signals_.start();
  tcsetattr(input, TCSADRAIN, &signals_.rawModes());
  open_ = true;
  return true;
}

// Standard input and output where both are terminals. Where either is not
// (redirected from or into a file), the controlling terminal takes its
// place, as curses programs do; without one the terminal cannot be had.
bool TerminalConsole::chooseDescriptors(int& input, int& output, std::string& error) {
  const bool inputIsTerminal = isatty(STDIN_FILENO) != 0;
  const bool outputIsTerminal = isatty(STDOUT_FILENO) != 0;
  if (inputIsTerminal && outputIsTerminal) return true;
  controlling_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (controlling_ >= 0 && isatty(controlling_) == 0) closeControllingTerminal();
  if (controlling_ < 0) {
    error = inputIsTerminal ? "standard output is not a terminal" : "standard input is not a terminal";
    return false;
  }
  if (!inputIsTerminal) input = controlling_;
  if (!outputIsTerminal) output = controlling_;
  return true;
}

void TerminalConsole::closeControllingTerminal() {
  if (controlling_ >= 0) ::close(controlling_);
  controlling_ = -1;
}

void TerminalConsole::close() {
  if (!open_) return;
  if (installedBackend() == this) flush();
  signals_.beginFrame(frame_->restoreSequenceMidFrame());
  signals_.giveScreenBack(frame_->restoreSequence());
  {
    SignalBlock block;
    signals_.stop();
  }
  closeControllingTerminal();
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

// The signals that end the program are not held off while the frame goes
// out: a terminal that takes no output must not make the run unkillable.
void TerminalConsole::draw() {
  {
    SignalBlock block;
    serviceSignals();
  }
  if (cells_ == nullptr) return;
  std::string_view update = frame_->largeEnough()
                                ? frame_->frame(cells_, cursorColumn_, cursorRow_, cursorShape_)
                                : frame_->sizeNotice();
  signals_.beginFrame(frame_->restoreSequenceMidFrame());
  signals_.writeFrame(update);
  signals_.endFrame(frame_->restoreSequence());
}

// Called with the signals blocked.
void TerminalConsole::serviceSignals() {
  if (signals_.takeResumed()) frame_->forgetTerminal();
  if (signals_.takeResized()) readTerminalSize();
}

void TerminalConsole::readTerminalSize() {
  int columns = kColumns;
  int rows = kRows;
  DescribedSize(columns, rows);
  winsize size{};
  if (ioctl(signals_.outputFd(), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  }
  frame_->setSize(columns, rows);
  // A resize may have rewrapped or scrolled what was shown.
  frame_->invalidate();
}

// Called with the signals blocked: the handlers read the copy.
void TerminalConsole::saveRestoreSequence() { signals_.setRestoreSequence(frame_->restoreSequence()); }

// While the terminal is too small for the forms no key is taken: what is
// typed waits in the terminal's queue until the forms can be seen again.
std::int16_t TerminalConsole::pollKey() {
  if (!open_) return 0;
  if (signals_.resizedOrResumed()) draw();
  if (!frame_->largeEnough()) return 0;
  if (queue_.empty()) readKey(0);
  if (queue_.empty()) return inputClosed_ ? key::kEscape : key::kNone;
  return queue_.take();
}

void TerminalConsole::waitKey() {
  if (!open_) return;
  while (queue_.empty() && !inputClosed_) {
    if (signals_.resizedOrResumed()) draw();
    if (!frame_->largeEnough()) {
      awaitSignal();
      continue;
    }
    readKey(decoder_.waitLimitMs());
  }
}

bool TerminalConsole::escapeWaiting() {
  if (!open_) return false;
  if (signals_.resizedOrResumed()) draw();
  if (!frame_->largeEnough()) return false;
  while (!queue_.holdsEscape() && !inputClosed_ && awaitInput(0)) readByte();
  expireEscape();
  return inputClosed_ || queue_.holdsEscape();
}

// Sleeps until a signal handler writes to the wake pipe (a resize, a resume).
void TerminalConsole::awaitSignal() {
  pollfd wake = {signals_.wakeFd(), POLLIN, 0};
  if (poll(&wake, 1, -1) > 0) signals_.drainWake();
}

// Reads the terminal one byte at a time until a key is complete, waiting at
// most timeoutMs for the first byte (-1: no limit) and not at all for the
// rest of a sequence. Nothing after that key is read: whatever the user
// typed ahead stays in the terminal's queue, for the next key or for the
// shell once the program has ended.
void TerminalConsole::readKey(int timeoutMs) {
  int waitMs = timeoutMs;
  while (queue_.empty() && !inputClosed_ && awaitInput(waitMs)) {
    readByte();
    waitMs = 0;
  }
  expireEscape();
}

// Waits at most timeoutMs for a byte from the terminal; false when none came
// (or a signal cut the wait short, so the caller can act on it).
bool TerminalConsole::awaitInput(int timeoutMs) {
  if (signals_.holdsKeys()) return true;
  pollfd fds[2] = {{signals_.inputFd(), POLLIN, 0}, {signals_.wakeFd(), POLLIN, 0}};
  if (poll(fds, 2, timeoutMs) <= 0) return false;
  if ((fds[1].revents & POLLIN) != 0) signals_.drainWake();
  return fds[0].revents != 0;
}

void TerminalConsole::readByte() {
  const int held = takeHeldByte();
  std::uint8_t byte = static_cast<std::uint8_t>(held);
  const ssize_t count = held >= 0 ? 1 : read(signals_.inputFd(), &byte, 1);
  if (count == 1) {
    queue_.put(decoder_.feed(byte));
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    inputClosed_ = true;
  }
}

// A byte kept across a suspend, or -1; the signals are held off only when
// there is one to take, not for every byte.
int TerminalConsole::takeHeldByte() {
  if (!signals_.holdsKeys()) return -1;
  SignalBlock block;
  return signals_.takeHeldByte();
}

// A lone ESC whose delay ran out is the Esc key.
void TerminalConsole::expireEscape() { queue_.put(decoder_.expire()); }

}  // namespace con
