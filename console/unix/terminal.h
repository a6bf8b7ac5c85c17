// The terminal backend: shows the text buffer on the terminal the program
// runs in and reads its keys. The terminal is put in a raw mode for as long
// as it is open and restored on every way out, signals included; the last
// screen stays visible afterwards, with the shell's prompt below it.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "console/backend.h"
#include "console/unix/charset.h"
#include "console/unix/frame.h"
#include "console/unix/signals.h"
#include "console/key_queue.h"
#include "console/keydecoder.h"

namespace con {

class TerminalConsole : public Backend {
 public:
  // How long the terminal may stay silent after an ESC before it counts as
  // the Esc key rather than the start of a key's sequence, unless the
  // ESCDELAY environment variable gives another number of milliseconds (as
  // curses programs take it): long enough for a sequence to arrive whole
  // over a remote link.
  static constexpr int kEscDelayMs = 300;

  // The console draws and reads through the terminal whose signal state is
  // `signals`, which must outlive it.
  explicit TerminalConsole(TerminalSignals& signals) : signals_(signals) {}
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Takes over the terminal: standard input and output, or the controlling
  // terminal for either that is not one. False, with a one-line reason and
  // nothing drawn, when there is no terminal for both or it has no usable
  // description.
  bool open(std::string& error);
  // Shows what was written last, restores the terminal and leaves the last
  // screen on it. The console no longer uses this backend afterwards.
  void close();

  void present(const std::uint8_t* cells, int cursorColumn, int cursorRow, int cursorShape) override;
  std::int16_t pollKey() override;
  void waitKey() override;
  // Reads what the terminal holds now into the queue, up to the first Esc:
  // keys beyond the queue's room are dropped, never the Esc behind them.
  bool escapeWaiting() override;

 private:
  static std::int64_t MonotonicNanoseconds();

  bool chooseDescriptors(int& input, int& output, std::string& error);
  void closeControllingTerminal();

  // Brings what the terminal shows up to date with the last present().
  void draw();
  // Acts on a resize or a resume since the last look.
  void serviceSignals();
  void readTerminalSize();
  void readKey(int timeoutMs);
  bool awaitInput(int timeoutMs);
  void awaitSignal();
  // Reads one byte and hands it to the decoder; notes when the input ended.
  void readByte();
  int takeHeldByte();
  void expireEscape();
  void saveRestoreSequence();

  TerminalSignals& signals_;
  bool open_ = false;
  int controlling_ = -1;              // the controlling terminal, opened for a redirected side
  TerminalCharset charset_;           // the locale's character set
  TerminalTraits traits_;
  FrameWriter* frame_ = nullptr;      // the update builder (large, so on the heap)
  TimedKeyDecoder decoder_{MonotonicNanoseconds, kEscDelayMs};
  // Keys decoded but not yet taken. A key loop reads the terminal only
  // while this is empty; a look for Esc reads ahead into it, one byte
  // completing at most one key.
  KeyQueue queue_;
  bool inputClosed_ = false;          // the terminal's input ended: every key is Esc
  const std::uint8_t* cells_ = nullptr;  // what present() was last given
  int cursorColumn_ = 1;
  int cursorRow_ = 1;
  int cursorShape_ = kNormalCursor;
};

}  // namespace con
