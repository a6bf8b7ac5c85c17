// The terminal backend's signal handling. While a terminal is open, every
// signal whose default action ends the program gives the terminal back
// first (its modes as the user had them, the screen's colours and cursor
// reset), Ctrl-Z gives it back while the program is stopped and takes it
// again on resume, and a resize is noted for the next redraw. The handlers
// only write(), poll() and tcsetattr(); what they need is prepared
// beforehand in the TerminalSignals, and changed only while the handled
// signals are blocked.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string_view>

namespace con {

// The signal state of one terminal, owned by whoever opens the terminal
// and handed to its console. A signal handler can reach nothing but static
// storage, so start() puts this object's address in the one static slot the
// handlers read, and stop() takes it out again: one TerminalSignals at a
// time can be started.
class TerminalSignals {
 public:
  // How long a handler waits, at most, for a terminal that takes no output
  // (a pty nobody reads) to take the bytes that give it back, before it goes
  // on without them.
  static constexpr int kRestoreWaitMs = 1000;

  TerminalSignals() = default;
  ~TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  // Whether some TerminalSignals is started: the handlers act on a terminal.
  static bool anyStarted();

  // Readies the state for the terminal on the two descriptors and opens the
  // wake pipe. False, with nothing changed, when no pipe can be had.
  bool prepare(int inputFd, int outputFd, const termios& userModes, const termios& rawModes);
  // Installs the handlers: from here on every way out gives the terminal
  // back, exit() included. A signal that was ignored when the program
  // started stays ignored. Called with the handled signals blocked, and only
  // while no other TerminalSignals is started.
  void start();
  // Gives the terminal back, puts back the handlers that were there before
  // (only where ours is still installed) and closes the wake pipe. Called
  // with the handled signals blocked.
  void stop();
  // Keeps a copy of the bytes that give the screen back, for the handlers.
  // Called with the handled signals blocked.
  void setRestoreSequence(std::string_view bytes);

  // A frame's write, in three steps. The signals that end the program are
  // not held off while the frame goes out: one that comes while the
  // terminal takes no output ends the run at once, giving the terminal the
  // restore sequence for a frame cut short, as far as the terminal takes it.
  // beginFrame keeps that sequence; writeFrame writes the frame, holding off
  // only the signals after which the program goes on (a stop, a resume, a
  // resize); endFrame keeps the sequence for the frame once it is out.
  void beginFrame(std::string_view restoreIfCut);
  void writeFrame(std::string_view frame) const;
  void endFrame(std::string_view restoreAfter);
  // At the end, after beginFrame: writes the bytes that give the screen
  // back as a frame is written and waits until the terminal has taken them,
  // so that an ending signal still ends the run meanwhile; stop() then gives
  // back only the modes.
  void giveScreenBack(std::string_view restore);

  // The oldest key byte held across a suspend, or -1 when none is held.
  // Called with the handled signals blocked.
  int takeHeldByte();
  bool holdsKeys() const { return heldCount_ > 0; }

  // Whether a resize or a resume came since the last look; each look
  // clears its own. Called with the handled signals blocked.
  bool takeResized();
  bool takeResumed();
  bool resizedOrResumed() const { return resized_ != 0 || resumed_ != 0; }

  int inputFd() const { return inputFd_; }
  int outputFd() const { return outputFd_; }
  const termios& rawModes() const { return rawModes_; }
  // The pipe the handlers write to, so a wait wakes; and its emptying (what
  // it holds is not needed, only that a signal came).
  int wakeFd() const { return wakeRead_; }
  void drainWake();

 private:
  friend struct SignalHandlers;

  static constexpr std::size_t kRestoreBytes = 128;

  // Writes a restore sequence, never waiting longer than kRestoreWaitMs for
  // a terminal that takes no output; safe in a handler.
  void writeRestore(const char* bytes, std::size_t length) const;
  void giveTerminalBack() const;
  void takeTerminalAgain();
  void holdTypedAhead();
  void wake(char why) const;
  void closeDescriptors();

  int inputFd_ = 0;              // the terminal, for its modes
  int outputFd_ = 1;             // the terminal, for the frames and the restore bytes
  int restoreFd_ = -1;           // the terminal opened anew without blocking; -1 if it cannot be
  termios userModes_{};          // the terminal's modes as the user had them
  termios rawModes_{};           // the modes while the program runs
  char restore_[kRestoreBytes] = {};      // the bytes that give the screen back
  std::size_t restoreLength_ = 0;
  char restoreIfCut_[kRestoreBytes] = {};  // the same while a frame is being written
  std::size_t restoreIfCutLength_ = 0;
  volatile sig_atomic_t writingFrame_ = 0;  // a frame's write may be cut short
  int wakeRead_ = -1;            // a pipe the handlers write to, so a wait wakes
  int wakeWrite_ = -1;
  volatile sig_atomic_t resized_ = 0;  // SIGWINCH came: read the size, redraw
  volatile sig_atomic_t resumed_ = 0;  // SIGCONT came: the screen was the shell's
  // Keys typed ahead when Ctrl-Z came: taken off the terminal before the
  // shell gets it, and given to the program before anything newer.
  unsigned char held_[4096] = {};
  volatile sig_atomic_t heldCount_ = 0;
  // By signal number: the disposition that ours replaced, and whether ours
  // was installed at all.
  struct sigaction previous_[NSIG] = {};
  bool installed_[NSIG] = {};
};

// write() until all is out, or the descriptor fails; safe in a handler.
void WriteAll(int fd, const char* data, std::size_t length);

// Blocks the handled signals for its lifetime. The faults are never
// blocked: one that comes is acted on at once.
class SignalBlock {
 public:
  SignalBlock();
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t before_;  // the mask to go back to
};

}  // namespace con
