#include "console/keydecoder.h"

#include "console/cp437.h"

namespace con {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr int kLargestNumber = 9999;  // parameters are capped here; no key needs more

DecodedKeys None() { return DecodedKeys{}; }

DecodedKeys One(std::int16_t code) {
  DecodedKeys keys;
  keys.codes[0] = code;
  keys.count = 1;
  return keys;
}

// Prepends a key to what follows it.
DecodedKeys Before(std::int16_t code, const DecodedKeys& rest) {
  DecodedKeys keys = One(code);
  if (rest.count > 0) {
    keys.codes[1] = rest.codes[0];
    keys.count = 2;
  }
  return keys;
}

// The keys of "CSI n ~" (and the rxvt forms ending in ^ or @, sent with
// Ctrl held), by n. Home and End come as 1/4 or 7/8 depending on the terminal.
std::int16_t KeyForNumber(int number) {
  switch (number) {
    case 1: case 7: return key::kHome;
    case 2: return key::kInsert;
    case 3: return key::kDelete;
    case 4: case 8: return key::kEnd;
    case 5: return key::kPageUp;
    case 6: return key::kPageDown;
    case 11: case 12: case 13: case 14: case 15:
      return static_cast<std::int16_t>(key::kF1 - (number - 11));
    case 17: case 18: case 19: case 20: case 21:
      return static_cast<std::int16_t>(key::kF1 - 5 - (number - 17));
    case 23: return key::kF11;
    case 24: return key::kF12;
    default: return 0;
  }
}

// The keys whose CSI and SS3 forms share a final letter.
std::int16_t KeyForLetter(std::uint8_t final) {
  switch (final) {
    case 'A': return key::kUp;
    case 'B': return key::kDown;
    case 'C': return key::kRight;
    case 'D': return key::kLeft;
    case 'H': return key::kHome;
    case 'F': return key::kEnd;
    case 'P': return key::kF1;
    case 'Q': return static_cast<std::int16_t>(key::kF1 - 1);
    case 'R': return static_cast<std::int16_t>(key::kF1 - 2);
    case 'S': return static_cast<std::int16_t>(key::kF1 - 3);
    default: return 0;
  }
}

// What "CSI ... final" means.
std::int16_t CsiKey(std::uint8_t final, int firstNumber) {
  switch (final) {
    case '~': case '^': case '@': return KeyForNumber(firstNumber);
    case 'Z': return key::kShiftTab;
    case 'a': return key::kUp;  // rxvt sends the Shift-arrows in lower case
    case 'b': return key::kDown;
    case 'c': return key::kRight;
    case 'd': return key::kLeft;
    default: return KeyForLetter(final);
  }
}

// What "SS3 final" means: the cursor and function keys, and the keypad when
// the terminal was left in its application mode.
std::int16_t Ss3Key(std::uint8_t final) {
  if (final >= 'p' && final <= 'y') return static_cast<std::int16_t>('0' + (final - 'p'));
  switch (final) {
    case 'M': return key::kEnter;
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'X': return '=';
    case 'a': return key::kUp;  // rxvt's Ctrl-arrows
    case 'b': return key::kDown;
    case 'c': return key::kRight;
    case 'd': return key::kLeft;
    default: return KeyForLetter(final);
  }
}

bool IsFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

DecodedKeys Found(std::int16_t code) { return code != 0 ? One(code) : None(); }

}  // namespace

std::int16_t KeyForCharacter(std::uint32_t codePoint) {
  int byte = Cp437FromUnicode(codePoint);
  return byte >= 0x80 ? static_cast<std::int16_t>(byte) : 0;
}

DecodedKeys KeyDecoder::feed(std::uint8_t byte) {
  switch (state_) {
    case State::kGround: return ground(byte);
    case State::kEscape: return afterEscape(byte);
    case State::kCsi: return inCsi(byte);
    case State::kCsiLinux: return inCsiLinux(byte);
    case State::kSs3: return inSs3(byte);
    case State::kUtf8: return inUtf8(byte);
  }
  return None();
}

DecodedKeys KeyDecoder::timeout() {
  bool loneEscape = state_ == State::kEscape;
  reset();
  return loneEscape ? One(key::kEscape) : None();
}

void KeyDecoder::startSequence(State state) {
  state_ = state;
  firstNumber_ = -1;
  firstNumberEnded_ = false;
  unknown_ = false;
  started_ = false;
}

DecodedKeys KeyDecoder::ground(std::uint8_t byte) {
  if (byte == kEsc) {
    startSequence(State::kEscape);
    return None();
  }
  if (byte == 0x7F || byte == 0x08) return One(key::kBackspace);
  if (byte == '\r' || byte == '\n') return One(key::kEnter);
  if (byte == 0x00) return None();  // Ctrl-Space: 0 would read as "no key"
  if (byte < 0x80) return One(byte);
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
    return None();  // a stray continuation byte or no UTF-8 at all
  }
  state_ = State::kUtf8;
  return None();
}

DecodedKeys KeyDecoder::afterEscape(std::uint8_t byte) {
  if (byte == '[') {
    startSequence(State::kCsi);
    return None();
  }
  if (byte == 'O') {
    startSequence(State::kSs3);
    return None();
  }
  if (byte == kEsc) return One(key::kEscape);  // the first Esc was alone; the second waits
  reset();
  // Esc followed at once by a control key: both were pressed.
  if (byte < 0x20 || byte == 0x7F) return Before(key::kEscape, ground(byte));
  return None();  // Alt with a key: not a key of ours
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

DecodedKeys KeyDecoder::abandon(std::uint8_t byte) {
  reset();
  return ground(byte);
}

DecodedKeys KeyDecoder::inCsi(std::uint8_t byte) {
  bool first = !started_;
  started_ = true;
  if (first && byte == '[') {
    state_ = State::kCsiLinux;
    return None();
  }
  if (gatherParameter(byte)) return None();
  if (!IsFinal(byte)) return abandon(byte);
  reset();
  return unknown_ ? None() : Found(CsiKey(byte, firstNumber_));
}

DecodedKeys KeyDecoder::inCsiLinux(std::uint8_t byte) {
  reset();
  if (byte >= 'A' && byte <= 'E') return One(static_cast<std::int16_t>(key::kF1 - (byte - 'A')));
  if (IsFinal(byte)) return None();
  return ground(byte);
}

DecodedKeys KeyDecoder::inSs3(std::uint8_t byte) {
  if (gatherParameter(byte)) return None();
  if (!IsFinal(byte)) return abandon(byte);
  reset();
  return unknown_ ? None() : Found(Ss3Key(byte));
}

DecodedKeys KeyDecoder::inUtf8(std::uint8_t byte) {
  if ((byte & 0xC0u) != 0x80u) return abandon(byte);
  codePoint_ = (codePoint_ << 6) | (byte & 0x3Fu);
  if (--utf8Left_ > 0) return None();
  reset();
  return Found(KeyForCharacter(codePoint_));
}

}  // namespace con
