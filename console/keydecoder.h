// Turns the bytes a terminal sends for keystrokes into the console's key
// codes: 1-255 for an ordinary key, 0 minus the PC scan code for an extended
// key. It knows nothing of file descriptors or clocks: the caller feeds it
// the bytes as they come and tells it when the terminal stayed silent for
// the Esc delay, so a lone Esc can be told from the start of a sequence.
#pragma once

#include <cstdint>

#include "console/keys.h"

namespace con {

class KeyDecoder {
 public:
  // Takes the next byte from the terminal; the key it completed, or
  // key::kNone. A byte completes at most one key.
  std::int16_t feed(std::uint8_t byte);
  // For a terminal whose character set has one byte a character: the code
  // page 437 byte (0x80-0xFF, or 0 for none) of each typed byte 0x80-0xFF,
  // 128 entries that must outlive the decoder. Null (the start): UTF-8.
  void useOneByteCharacters(const std::uint8_t* characters) { oneByte_ = characters; }
  // The terminal sent nothing for the Esc delay: a waiting Esc is the Esc
  // key, and a sequence cut short is dropped. The key, or key::kNone.
  std::int16_t timeout();
  // Whether bytes are held back waiting for more: the caller then waits at
  // most the Esc delay before calling timeout().
  bool pending() const { return state_ != State::kGround; }

 private:
  enum class State {
    kGround,     // between keys
    kEscape,     // after ESC
    kCsi,        // inside ESC [ ...
    kCsiLinux,   // after ESC [ [ (the Linux console's F1-F5)
    kSs3,        // inside ESC O ...
    kUtf8,       // inside a multi-byte UTF-8 character
    kString,     // inside a terminal's string (OSC, DCS, APC, PM, SOS), to BEL or ESC backslash
    kStringEsc,  // after an ESC inside such a string
    kMouse,      // inside an X10 mouse report: ESC [ M and three bytes
  };

  std::int16_t ground(std::uint8_t byte);
  std::int16_t afterEscape(std::uint8_t byte);
  std::int16_t inCsi(std::uint8_t byte);
  std::int16_t inCsiLinux(std::uint8_t byte);
  std::int16_t inSs3(std::uint8_t byte);
  std::int16_t inUtf8(std::uint8_t byte);
  std::int16_t inString(std::uint8_t byte);
  std::int16_t inStringEsc(std::uint8_t byte);
  std::int16_t inMouse(std::uint8_t byte);
  std::int16_t characterByte(std::uint8_t byte);
  // Gathers a parameter or intermediate byte; false when the byte is neither.
  bool gatherParameter(std::uint8_t byte);
  // A byte that cannot be part of the sequence ends it unfinished; the byte
  // counts on its own.
  std::int16_t abandon(std::uint8_t byte);
  void startSequence(State state);
  void reset() { state_ = State::kGround; }

  State state_ = State::kGround;
  int firstNumber_ = -1;          // the sequence's first parameter, -1 while none
  bool firstNumberEnded_ = false; // a separator came after it (modifiers follow)
  bool unknown_ = false;          // a private marker or intermediate byte: not a key we know
  bool started_ = false;          // a CSI sequence has a byte after its introducer
  std::uint32_t codePoint_ = 0;   // the UTF-8 character being gathered
  int utf8Left_ = 0;              // its continuation bytes still to come
  int mouseLeft_ = 0;             // bytes of a mouse report still to come
  const std::uint8_t* oneByte_ = nullptr;  // typed bytes 0x80-0xFF of a one-byte set; null: UTF-8
};

// The key decoder with the Esc delay: it notes when each byte came, by a
// clock the caller gives (a monotonic count of nanoseconds), and says how
// long the caller may wait for the next byte before a lone ESC is the Esc
// key.
class TimedKeyDecoder {
 public:
  using Clock = std::int64_t (*)();

  TimedKeyDecoder(Clock clock, int delayMs) : clock_(clock), delayMs_(delayMs) {}

  void setDelayMs(int delayMs) { delayMs_ = delayMs; }
  void useOneByteCharacters(const std::uint8_t* characters) {
    decoder_.useOneByteCharacters(characters);
  }
  // Takes the next byte, as it comes; the key it completed, or key::kNone.
  std::int16_t feed(std::uint8_t byte);
  // How long to wait for the next byte, in whole milliseconds rounded up:
  // -1 (no limit) while no byte is held back, 0 once the delay has run out.
  int waitLimitMs() const;
  // Once the delay has run out: the Esc key for a lone ESC (a sequence cut
  // short is dropped); key::kNone before, or when nothing was held back.
  std::int16_t expire();

 private:
  Clock clock_;
  int delayMs_;
  KeyDecoder decoder_;
  std::int64_t lastByte_ = 0;  // when the last byte came, by the clock
};

// The code page 437 byte to give for a UTF-8 character the terminal sent,
// or 0 when it has none among the printable bytes 0x80-0xFF. Characters
// whose CP437 byte is a control code (the pictures at 0x01-0x1F) are not
// mapped: typing a "←" must not act as Esc.
std::int16_t KeyForCharacter(std::uint32_t codePoint);

}  // namespace con
