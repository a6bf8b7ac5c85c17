// Turns the bytes a terminal sends for keystrokes into the console's key
// codes: 1-255 for an ordinary key, 0 minus the PC scan code for an extended
// key. It knows nothing of file descriptors or clocks: the caller feeds it
// the bytes as they come and tells it when the terminal stayed silent for
// the Esc delay, so a lone Esc can be told from the start of a sequence.
#pragma once

#include <cstdint>

namespace con {

// Key codes of the extended keys: 0 minus their PC scan codes.
namespace key {
constexpr std::int16_t kShiftTab = -15;
constexpr std::int16_t kF1 = -59;  // F1-F10 are -59 to -68
constexpr std::int16_t kHome = -71;
constexpr std::int16_t kUp = -72;
constexpr std::int16_t kPageUp = -73;
constexpr std::int16_t kLeft = -75;
constexpr std::int16_t kRight = -77;
constexpr std::int16_t kEnd = -79;
constexpr std::int16_t kDown = -80;
constexpr std::int16_t kPageDown = -81;
constexpr std::int16_t kInsert = -82;
constexpr std::int16_t kDelete = -83;
constexpr std::int16_t kF11 = -133;
constexpr std::int16_t kF12 = -134;
constexpr std::int16_t kBackspace = 8;
constexpr std::int16_t kTab = 9;
constexpr std::int16_t kEnter = 13;
constexpr std::int16_t kEscape = 27;
}  // namespace key

// The keys that one byte (or one timeout) completed: at most two, as when
// an Esc is followed at once by a control key.
struct DecodedKeys {
  std::int16_t codes[2] = {0, 0};
  int count = 0;
};

class KeyDecoder {
 public:
  // Takes the next byte from the terminal.
  DecodedKeys feed(std::uint8_t byte);
  // The terminal sent nothing for the Esc delay: a waiting Esc is the Esc
  // key, and a sequence cut short is dropped.
  DecodedKeys timeout();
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
  };

  DecodedKeys ground(std::uint8_t byte);
  DecodedKeys afterEscape(std::uint8_t byte);
  DecodedKeys inCsi(std::uint8_t byte);
  DecodedKeys inCsiLinux(std::uint8_t byte);
  DecodedKeys inSs3(std::uint8_t byte);
  DecodedKeys inUtf8(std::uint8_t byte);
  // Gathers a parameter or intermediate byte; false when the byte is neither.
  bool gatherParameter(std::uint8_t byte);
  // A byte that cannot be part of the sequence ends it unfinished; the byte
  // counts on its own.
  DecodedKeys abandon(std::uint8_t byte);
  void startSequence(State state);
  void reset() { state_ = State::kGround; }

  State state_ = State::kGround;
  int firstNumber_ = -1;          // the sequence's first parameter, -1 while none
  bool firstNumberEnded_ = false; // a separator came after it (modifiers follow)
  bool unknown_ = false;          // a private marker or intermediate byte: not a key we know
  bool started_ = false;          // a CSI sequence has a byte after its introducer
  std::uint32_t codePoint_ = 0;   // the UTF-8 character being gathered
  int utf8Left_ = 0;              // its continuation bytes still to come
};

// The code page 437 byte to give for a UTF-8 character the terminal sent,
// or 0 when it has none among the printable bytes 0x80-0xFF. Characters
// whose CP437 byte is a control code (the pictures at 0x01-0x1F) are not
// mapped: typing a "←" must not act as Esc.
std::int16_t KeyForCharacter(std::uint32_t codePoint);

}  // namespace con
