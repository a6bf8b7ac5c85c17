// The terminal backend's signal handling. While a terminal is open, every
// signal whose default action ends the program gives the terminal back
// first (its modes as the user had them, the screen's colours and cursor
// reset), Ctrl-Z gives it back while the program is stopped and takes it
// again on resume, and a resize is noted for the next redraw. The handlers
// only write() and tcsetattr(); what they need is prepared beforehand in the
// SignalSide, and changed only while the handled signals are blocked.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string_view>

namespace con {

struct SignalSide {
  bool active = false;           // a terminal is open: handlers act on it
  int inputFd = 0;               // the terminal, for its modes
  int outputFd = 1;              // the terminal, for the restore bytes
  termios userModes{};           // the terminal's modes as the user had them
  termios rawModes{};            // the modes while the program runs
  char restore[128] = {};        // the bytes that give the screen back
  std::size_t restoreLength = 0;
  int wakeRead = -1;             // a pipe the handlers write to, so a wait wakes
  int wakeWrite = -1;
  volatile sig_atomic_t resized = 0;  // SIGWINCH came: read the size, redraw
  volatile sig_atomic_t resumed = 0;  // SIGCONT came: the screen was the shell's
  // Keys typed ahead when Ctrl-Z came: taken off the terminal before the
  // shell gets it, and given to the program before anything newer.
  unsigned char held[4096] = {};
  volatile sig_atomic_t heldCount = 0;
};

// The one signal side of the process.
extern SignalSide signalSide;

// Readies the side for the terminal on the two descriptors and opens the
// wake pipe. False, with nothing changed, when no pipe can be had.
bool PrepareSignals(int inputFd, int outputFd, const termios& userModes,
                    const termios& rawModes);
// Installs the handlers: from here on every way out gives the terminal
// back, exit() included. A signal that was ignored when the program started
// stays ignored. Called with the handled signals blocked.
void StartSignals();
// Gives the terminal back, puts back the handlers that were there before
// (only where ours is still installed) and closes the wake pipe. Called with
// the handled signals blocked.
void StopSignals();
// Keeps a copy of the bytes that give the screen back, for the handlers.
// Called with the handled signals blocked.
void SetRestoreSequence(std::string_view bytes);

// The oldest key byte held across a suspend, or -1 when none is held.
// Called with the handled signals blocked.
int TakeHeldByte();

// write() until all is out, or the descriptor fails; safe in a handler.
void WriteAll(int fd, const char* data, std::size_t length);

// Blocks the handled signals for its lifetime, as around a frame's write.
// The faults are never blocked: one that comes is acted on at once.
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
