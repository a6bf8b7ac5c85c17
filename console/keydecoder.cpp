#include "console/keydecoder.h"

#include "console/cp437.h"

namespace con {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr int kLargestNumber = 9999;  // parameters are capped here; no key needs more

// How a sequence is introduced.
enum class Introducer : std::uint8_t {
  kCsi,       // ESC [
  kSs3,       // ESC O
  kLinuxCsi,  // ESC [ [: the Linux console's F1-F5
};

constexpr int kAnyNumber = -2;  // a row for every first parameter, none included

// One sequence a terminal sends for a key: its introducer, its first
// parameter (kAnyNumber where modifiers may follow or nothing stands), its
// final byte, and the key.
struct Sequence {
  Introducer introducer;
  int number;
  std::uint8_t final;
  std::int16_t key;
};

constexpr Introducer kCsi = Introducer::kCsi;
constexpr Introducer kSs3 = Introducer::kSs3;
constexpr Introducer kLinux = Introducer::kLinuxCsi;

// Every key sequence the decoder knows, with the terminals that send it.
// rxvt's Ctrl and Shift forms of the "CSI n ~" keys end in ^ and @ instead;
// see FinalOf.
constexpr Sequence kSequences[] = {
    // Modifiers may follow the first parameter ("CSI 1;5A" is Ctrl-Up), and
    // the key is the same.
    {kCsi, kAnyNumber, 'A', key::kUp},       // ANSI cursor keys: xterm, VTE, rxvt, Linux
    {kCsi, kAnyNumber, 'B', key::kDown},     // ANSI cursor keys
    {kCsi, kAnyNumber, 'C', key::kRight},    // ANSI cursor keys
    {kCsi, kAnyNumber, 'D', key::kLeft},     // ANSI cursor keys
    {kCsi, kAnyNumber, 'H', key::kHome},     // xterm, VTE
    {kCsi, kAnyNumber, 'F', key::kEnd},      // xterm, VTE
    {kCsi, kAnyNumber, 'Z', key::kShiftTab}, // xterm, VTE, rxvt, tmux
    {kCsi, kAnyNumber, 'a', key::kUp},       // rxvt Shift-arrows
    {kCsi, kAnyNumber, 'b', key::kDown},     // rxvt Shift-arrows
    {kCsi, kAnyNumber, 'c', key::kRight},    // rxvt Shift-arrows
    {kCsi, kAnyNumber, 'd', key::kLeft},     // rxvt Shift-arrows
    {kCsi, kAnyNumber, 'P', key::kF1},       // xterm F1-F4 with modifiers, "CSI 1;2P"
    {kCsi, kAnyNumber, 'Q', key::kF2},       // xterm
    {kCsi, kAnyNumber, 'R', key::kF3},       // xterm
    {kCsi, kAnyNumber, 'S', key::kF4},       // xterm
    {kCsi, 1, '~', key::kHome},              // Linux console, screen, tmux (VT220 Find)
    {kCsi, 2, '~', key::kInsert},            // VT220 editing keypad: xterm, VTE, rxvt, Linux
    {kCsi, 3, '~', key::kDelete},            // VT220 editing keypad
    {kCsi, 4, '~', key::kEnd},               // Linux console, screen, tmux (VT220 Select)
    {kCsi, 5, '~', key::kPageUp},            // VT220 editing keypad
    {kCsi, 6, '~', key::kPageDown},          // VT220 editing keypad
    {kCsi, 7, '~', key::kHome},              // rxvt
    {kCsi, 8, '~', key::kEnd},               // rxvt
    {kCsi, 11, '~', key::kF1},               // rxvt, PuTTY
    {kCsi, 12, '~', key::kF2},               // rxvt, PuTTY
    {kCsi, 13, '~', key::kF3},               // rxvt, PuTTY
    {kCsi, 14, '~', key::kF4},               // rxvt, PuTTY
    {kCsi, 15, '~', key::kF5},               // VT220 function keys: xterm, VTE, rxvt
    {kCsi, 17, '~', key::kF6},               // VT220 function keys, the Linux console's too
    {kCsi, 18, '~', key::kF7},               // VT220 function keys
    {kCsi, 19, '~', key::kF8},               // VT220 function keys
    {kCsi, 20, '~', key::kF9},               // VT220 function keys
    {kCsi, 21, '~', key::kF10},              // VT220 function keys
    {kCsi, 23, '~', key::kF11},              // VT220 function keys
    {kCsi, 24, '~', key::kF12},              // VT220 function keys
    {kLinux, kAnyNumber, 'A', key::kF1},     // Linux console
    {kLinux, kAnyNumber, 'B', key::kF2},     // Linux console
    {kLinux, kAnyNumber, 'C', key::kF3},     // Linux console
    {kLinux, kAnyNumber, 'D', key::kF4},     // Linux console
    {kLinux, kAnyNumber, 'E', key::kF5},     // Linux console
    {kSs3, kAnyNumber, 'A', key::kUp},       // cursor keys in application mode: xterm, VT100
    {kSs3, kAnyNumber, 'B', key::kDown},     // application mode
    {kSs3, kAnyNumber, 'C', key::kRight},    // application mode
    {kSs3, kAnyNumber, 'D', key::kLeft},     // application mode
    {kSs3, kAnyNumber, 'H', key::kHome},     // xterm application mode
    {kSs3, kAnyNumber, 'F', key::kEnd},      // xterm application mode
    {kSs3, kAnyNumber, 'a', key::kUp},       // rxvt Ctrl-arrows
    {kSs3, kAnyNumber, 'b', key::kDown},     // rxvt Ctrl-arrows
    {kSs3, kAnyNumber, 'c', key::kRight},    // rxvt Ctrl-arrows
    {kSs3, kAnyNumber, 'd', key::kLeft},     // rxvt Ctrl-arrows
    {kSs3, kAnyNumber, 'P', key::kF1},       // VT100 PF1-PF4: xterm, VTE, tmux
    {kSs3, kAnyNumber, 'Q', key::kF2},       // VT100 PF2
    {kSs3, kAnyNumber, 'R', key::kF3},       // VT100 PF3
    {kSs3, kAnyNumber, 'S', key::kF4},       // VT100 PF4
    {kSs3, kAnyNumber, 'M', key::kEnter},    // VT100 application keypad, left on: xterm, rxvt
    {kSs3, kAnyNumber, 'j', '*'},            // VT100 application keypad
    {kSs3, kAnyNumber, 'k', '+'},            // VT100 application keypad
    {kSs3, kAnyNumber, 'l', ','},            // VT100 application keypad
    {kSs3, kAnyNumber, 'm', '-'},            // VT100 application keypad
    {kSs3, kAnyNumber, 'n', '.'},            // VT100 application keypad
    {kSs3, kAnyNumber, 'o', '/'},            // VT100 application keypad
    {kSs3, kAnyNumber, 'X', '='},            // VT100 application keypad
    {kSs3, kAnyNumber, 'p', '0'},            // VT100 application keypad
    {kSs3, kAnyNumber, 'q', '1'},            // VT100 application keypad
    {kSs3, kAnyNumber, 'r', '2'},            // VT100 application keypad
    {kSs3, kAnyNumber, 's', '3'},            // VT100 application keypad
    {kSs3, kAnyNumber, 't', '4'},            // VT100 application keypad
    {kSs3, kAnyNumber, 'u', '5'},            // VT100 application keypad
    {kSs3, kAnyNumber, 'v', '6'},            // VT100 application keypad
    {kSs3, kAnyNumber, 'w', '7'},            // VT100 application keypad
    {kSs3, kAnyNumber, 'x', '8'},            // VT100 application keypad
    {kSs3, kAnyNumber, 'y', '9'},            // VT100 application keypad
};

// rxvt ends a "CSI n ~" key held with Ctrl in ^ and with Shift in @.
std::uint8_t FinalOf(Introducer introducer, std::uint8_t final) {
  if (introducer == kCsi && (final == '^' || final == '@')) return '~';
  return final;
}

// The key of a finished sequence, or 0 when it is not one we know.
std::int16_t SequenceKey(Introducer introducer, int number, std::uint8_t final) {
  final = FinalOf(introducer, final);
  for (const Sequence& sequence : kSequences) {
    if (sequence.introducer == introducer && sequence.final == final &&
        (sequence.number == kAnyNumber || sequence.number == number)) {
      return sequence.key;
    }
  }
  return 0;
}

bool IsFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

std::int16_t KeyForCharacter(std::uint32_t codePoint) {
  int byte = Cp437FromUnicode(codePoint);
  return byte >= 0x80 ? static_cast<std::int16_t>(byte) : 0;
}

std::int16_t KeyDecoder::feed(std::uint8_t byte) {
  switch (state_) {
    case State::kGround: return ground(byte);
    case State::kEscape: return afterEscape(byte);
    case State::kCsi: return inCsi(byte);
    case State::kCsiLinux: return inCsiLinux(byte);
    case State::kSs3: return inSs3(byte);
    case State::kUtf8: return inUtf8(byte);
    case State::kString: return inString(byte);
    case State::kStringEsc: return inStringEsc(byte);
    case State::kMouse: return inMouse(byte);
  }
  return key::kNone;
}

// A lone Esc counts; anything else cut short (a sequence, a string that
// never ended, a mouse report) is dropped, so no key stays swallowed.
std::int16_t KeyDecoder::timeout() {
  bool loneEscape = state_ == State::kEscape;
  reset();
  return loneEscape ? key::kEscape : key::kNone;
}

void KeyDecoder::startSequence(State state) {
  state_ = state;
  firstNumber_ = -1;
  firstNumberEnded_ = false;
  unknown_ = false;
  started_ = false;
}

std::int16_t KeyDecoder::ground(std::uint8_t byte) {
  if (byte == kEsc) {
    startSequence(State::kEscape);
    return key::kNone;
  }
  if (byte == 0x7F || byte == 0x08) return key::kBackspace;
  if (byte == '\r' || byte == '\n') return key::kEnter;
  if (byte == 0x00) return key::kNone;  // Ctrl-Space: 0 would read as "no key"
  if (byte < 0x80) return static_cast<std::int16_t>(byte);
  return characterByte(byte);
}

std::int16_t KeyDecoder::characterByte(std::uint8_t byte) {
  if (oneByte_ != nullptr) return oneByte_[byte - 0x80];
  // The lead byte of a UTF-8 character says how many bytes follow.
  if (byte >= 0xC2 && byte <= 0xDF) {
    codePoint_ = byte & 0x1Fu;
    utf8Left_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    codePoint_ = byte & 0x0Fu;
    utf8Left_ = 2;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    codePoint_ = byte & 0x07u;
    utf8Left_ = 3;
  } else {
    return key::kNone;  // a stray continuation byte or no UTF-8 at all
  }
  state_ = State::kUtf8;
  return key::kNone;
}

std::int16_t KeyDecoder::afterEscape(std::uint8_t byte) {
  if (byte == '[') {
    startSequence(State::kCsi);
    return key::kNone;
  }
  if (byte == 'O') {
    startSequence(State::kSs3);
    return key::kNone;
  }
  // An ESC that came together with the next byte is a meta (Alt) prefix,
  // never the Esc key: Alt with a sequence is the sequence's key, and the
  // Linux console sends Shift-Tab as ESC Tab.
  if (byte == kEsc) return key::kNone;
  if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X') {
    state_ = State::kString;  // OSC, DCS, APC, PM, SOS: a title, a colour reply and the like
    return key::kNone;
  }
  reset();
  if (byte == '\t') return key::kShiftTab;
  return key::kNone;  // Alt with any other key: not a key of ours
}

bool KeyDecoder::gatherParameter(std::uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    if (firstNumberEnded_) return true;
    int digit = byte - '0';
    firstNumber_ = firstNumber_ < 0 ? digit : firstNumber_ * 10 + digit;
    if (firstNumber_ > kLargestNumber) firstNumber_ = kLargestNumber;
    return true;
  }
  if (byte == ';' || byte == ':') {
    firstNumberEnded_ = true;
    return true;
  }
  if (byte >= 0x3C && byte <= 0x3F) {  // < = > ?: private sequences, not keys
    unknown_ = true;
    return true;
  }
  if (byte >= 0x20 && byte <= 0x2F) {  // intermediates
    unknown_ = true;
    return true;
  }
  return false;
}

std::int16_t KeyDecoder::abandon(std::uint8_t byte) {
  reset();
  return ground(byte);
}

std::int16_t KeyDecoder::inCsi(std::uint8_t byte) {
  bool first = !started_;
  started_ = true;
  if (first && byte == '[') {
    state_ = State::kCsiLinux;
    return key::kNone;
  }
  if (gatherParameter(byte)) return key::kNone;
  if (!IsFinal(byte)) return abandon(byte);
  if (byte == 'M' && first) {
    // An X10 mouse report: button, column and row follow as bytes.
    state_ = State::kMouse;
    mouseLeft_ = 3;
    return key::kNone;
  }
  reset();
  return unknown_ ? key::kNone : SequenceKey(kCsi, firstNumber_, byte);
}

std::int16_t KeyDecoder::inCsiLinux(std::uint8_t byte) {
  reset();
  if (IsFinal(byte)) return SequenceKey(kLinux, kAnyNumber, byte);
  return ground(byte);
}

std::int16_t KeyDecoder::inSs3(std::uint8_t byte) {
  if (gatherParameter(byte)) return key::kNone;
  if (!IsFinal(byte)) return abandon(byte);
  reset();
  return unknown_ ? key::kNone : SequenceKey(kSs3, firstNumber_, byte);
}

std::int16_t KeyDecoder::inString(std::uint8_t byte) {
  if (byte == 0x07) reset();  // BEL ends it
  if (byte == kEsc) state_ = State::kStringEsc;
  return key::kNone;
}

// ESC backslash ends the string; an ESC with anything else starts afresh.
std::int16_t KeyDecoder::inStringEsc(std::uint8_t byte) {
  if (byte == '\\') {
    reset();
    return key::kNone;
  }
  startSequence(State::kEscape);
  return afterEscape(byte);
}

std::int16_t KeyDecoder::inMouse(std::uint8_t) {
  if (--mouseLeft_ == 0) reset();
  return key::kNone;
}

std::int16_t KeyDecoder::inUtf8(std::uint8_t byte) {
  if ((byte & 0xC0u) != 0x80u) return abandon(byte);
  codePoint_ = (codePoint_ << 6) | (byte & 0x3Fu);
  if (--utf8Left_ > 0) return key::kNone;
  reset();
  return KeyForCharacter(codePoint_);
}

std::int16_t TimedKeyDecoder::feed(std::uint8_t byte) {
  lastByte_ = clock_();
  return decoder_.feed(byte);
}

int TimedKeyDecoder::waitLimitMs() const {
  if (!decoder_.pending()) return -1;
  const std::int64_t left = delayMs_ * std::int64_t{1000000} - (clock_() - lastByte_);
  if (left <= 0) return 0;
  return static_cast<int>((left + 999999) / 1000000);
}

std::int16_t TimedKeyDecoder::expire() {
  if (waitLimitMs() != 0) return key::kNone;
  return decoder_.timeout();
}

}  // namespace con
