// Key sequences into one field of any type and geometry, with the field
// shown again from new bytes of its variable between keys, as a form shown
// once more does. After every step the field's cursor and length invariants
// hold (a text no longer than its buffer, and never made longer than
// maxLength by a key), its window shows the text from editPos - cursorCol
// on in its colour, the console cursor stands in the cursor cell, and no
// cell outside the window and no byte of the bound variable has changed.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory/memory.h"
#include "fuzz/fuzz_console.h"
#include "toolkit/field.h"

namespace {

// Keys that a single input byte below 16 stands for; the rest of the bytes
// are typed as themselves, 16 brings in a raw 16-bit code, and 17 gives the
// variable new bytes and shows the field again.
constexpr std::int16_t kNamedKeys[16] = {
    FK_BACKSPACE, FK_TAB,    FK_ENTER, FK_ESC,    FK_SHIFT_TAB, FK_HOME, FK_UP, FK_LEFT,
    FK_RIGHT,     FK_END,    FK_DOWN,  FK_INSERT, FK_DELETE,    -81,     FK_NONE, '/'};
constexpr std::uint8_t kRawKey = 16;
constexpr std::uint8_t kShowAgain = 17;

constexpr std::size_t kVariableBytes = 512;

struct Case {
  FieldType type;
  std::int16_t x, y, width, maxLength;
  std::uint8_t foreground, background;
};

[[noreturn]] void fail(const Field& field, const char* what) {
  std::fprintf(stderr,
               "field invariant broken: %s\n  type %d x %d y %d width %d maxLength %d\n"
               "  editPos %d cursorCol %d insertMode %d marks -:%d .:%d e:%d /:%d\n  text \"%s\"\n",
               what, field.fieldType, field.xPos, field.yPos, field.displayWidth, field.maxLength,
               field.editPos, field.cursorCol, field.insertMode, field.hasMinus, field.hasPoint,
               field.hasExponent, field.slashCount, field.editBuffer ? field.editBuffer : "(none)");
  std::abort();
}

std::int16_t KeyOf(std::uint8_t byte, FuzzedDataProvider& input) {
  if (byte < kRawKey) return kNamedKeys[byte];
  if (byte == kRawKey) return input.ConsumeIntegral<std::int16_t>();
  return byte;
}

// The characters that the editing keys may add to a text of this type.
bool TypedCharacterFits(FieldType type, char c) {
  const bool digit = c >= '0' && c <= '9';
  switch (type) {
    case FT_DATE: return digit || c == '/';
    case FT_INT:
    case FT_LONG: return digit || c == '-';
    case FT_FLOAT:
    case FT_DOUBLE: return digit || c == '-' || c == '.' || c == 'e' || c == 'E';
    default: return true;
  }
}

bool Contains(const char* text, char a, char b = '\0') {
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == a || (b != '\0' && *p == b)) return true;
  }
  return false;
}

// What a step may be checked against: the texts shown so far, whose
// characters the text may hold whatever its type, the length before the
// step, the screen before the field was first drawn and the variable.
struct Expectations {
  std::string shownTexts;
  int lengthBefore = 0;
  std::vector<std::uint8_t> screen;
  std::vector<std::uint8_t> variable;
};

void CheckField(Field& field, const Expectations& expected, const std::uint8_t* variable,
                bool shownAgain) {
  const char* text = field.editBuffer;
  const int length = static_cast<int>(std::strlen(text));
  if (length > field.returnBufferLength()) fail(field, "text longer than its buffer");
  if (!shownAgain && length > expected.lengthBefore && length > field.maxLength)
    fail(field, "a key made the text longer than maxLength");
  if (field.fieldType == FT_STRING && length > field.maxLength)
    fail(field, "a string text longer than maxLength");
  if (field.editPos < 1 || field.editPos > length + 1) fail(field, "editPos outside 1..length+1");
  if (field.cursorCol < 1 || field.cursorCol > field.displayWidth)
    fail(field, "cursorCol outside 1..displayWidth");
  if (field.cursorCol > field.editPos) fail(field, "cursorCol beyond editPos");

  for (int i = 0; i < length; ++i) {
    if (expected.shownTexts.find(text[i]) == std::string::npos &&
        !TypedCharacterFits(field.fieldType, text[i]))
      fail(field, "a character the type refuses is in the text");
  }
  const bool number = field.fieldType >= FT_INT && field.fieldType <= FT_DOUBLE;
  const bool floating = field.fieldType == FT_FLOAT || field.fieldType == FT_DOUBLE;
  if (number && field.hasMinus != 0 && !Contains(text, '-')) fail(field, "hasMinus without '-'");
  if (floating && field.hasPoint != 0 && !Contains(text, '.')) fail(field, "hasPoint without '.'");
  if (floating && field.hasExponent != 0 && !Contains(text, 'e', 'E'))
    fail(field, "hasExponent without 'e'");
  if (field.fieldType == FT_DATE) {
    int slashes = 0;
    for (int i = 0; i < length; ++i) slashes += text[i] == '/';
    if (slashes != field.slashCount) fail(field, "slashCount differs from the '/' in the text");
  }

  const int start = field.editPos - field.cursorCol;
  for (int cell = 0; cell < field.displayWidth; ++cell) {
    const int index = start + cell;
    const char shown = index < length ? text[index] : ' ';
    if (con::MemoryConsole::charAt(field.xPos + cell, field.yPos) != shown)
      fail(field, "the window does not show the text from editPos - cursorCol");
    if (con::MemoryConsole::colourAt(field.xPos + cell, field.yPos) != field.colour)
      fail(field, "a window cell is not in the field's colour");
  }
  const int windowStart = (field.yPos * con::kColumns + field.xPos) * 2;
  const int windowEnd = windowStart + field.displayWidth * 2;
  if (std::memcmp(con::TextBuffer, expected.screen.data(), windowStart) != 0 ||
      std::memcmp(con::TextBuffer + windowEnd, expected.screen.data() + windowEnd,
                  con::kBufferBytes - windowEnd) != 0) {
    fail(field, "a cell outside the field changed");
  }
  if (con::wherex() != field.xPos + field.cursorCol || con::wherey() != field.yPos + 1)
    fail(field, "the console cursor is not in the cursor cell");
  const int shape = field.insertMode != 0 ? con::kNormalCursor : con::kSolidCursor;
  if (con::cursorShape() != shape) fail(field, "the cursor shape does not show the mode");
  if (std::memcmp(variable, expected.variable.data(), expected.variable.size()) != 0)
    fail(field, "editing wrote into the bound variable");
}

Case NextCase(FuzzedDataProvider& input) {
  Case c{};
  c.type = static_cast<FieldType>(input.ConsumeIntegralInRange<int>(FT_DATE, FT_STRING));
  c.x = input.ConsumeIntegralInRange<std::int16_t>(0, con::kColumns - 1);
  c.y = input.ConsumeIntegralInRange<std::int16_t>(0, con::kRows - 1);
  c.width = input.ConsumeIntegralInRange<std::int16_t>(1, static_cast<std::int16_t>(con::kColumns - c.x));
  c.maxLength = input.ConsumeIntegralInRange<std::int16_t>(1, static_cast<std::int16_t>(kVariableBytes - 1));
  c.foreground = input.ConsumeIntegral<std::uint8_t>() & 0x0F;
  c.background = input.ConsumeIntegral<std::uint8_t>() & 0x07;
  return c;
}

// The bound variable: raw bytes for the numbers and the date, a text with
// room for maxLength + 1 bytes for a string field.
void FillVariable(FuzzedDataProvider& input, const Case& c, std::uint8_t* variable) {
  std::memset(variable, 0, kVariableBytes);
  if (c.type == FT_STRING) {
    const std::string text = input.ConsumeRandomLengthString(c.maxLength);
    std::strncpy(reinterpret_cast<char*>(variable), text.c_str(), kVariableBytes - 1);
    return;
  }
  const std::vector<std::uint8_t> bytes = input.ConsumeBytes<std::uint8_t>(8);
  if (!bytes.empty()) std::memcpy(variable, bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  FuzzConsole console;

  const Case c = NextCase(input);
  // A patterned screen shows any stray write.
  static const std::vector<std::uint8_t> pattern = [] {
    std::vector<std::uint8_t> bytes(con::kBufferBytes);
    for (int i = 0; i < con::kBufferBytes; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
  }();
  std::memcpy(con::TextBuffer, pattern.data(), pattern.size());

  alignas(8) std::uint8_t variable[kVariableBytes];
  FillVariable(input, c, variable);

  Field field;
  if (field.setUp(variable, c.x, c.y, c.width, c.maxLength, c.foreground, c.background, c.type,
                  nullptr) != 0) {
    fail(field, "setUp refused a field that fits the screen");
  }
  Expectations expected;
  expected.screen.assign(con::TextBuffer, con::TextBuffer + con::kBufferBytes);
  bool firstShow = true;
  bool shownAgain = true;  // the next check follows a show
  std::uint8_t byte = kShowAgain;
  for (;;) {
    if (byte == kShowAgain) {
      // As a form shown again: the variable may hold another value now.
      if (!firstShow) FillVariable(input, c, variable);
      firstShow = false;
      expected.variable.assign(variable, variable + kVariableBytes);
      field.show();
      field.showActive();
      expected.shownTexts += field.editBuffer;
    } else {
      const std::int16_t key = KeyOf(byte, input);
      if (field.editField(key) != key) fail(field, "editField did not return its key");
    }
    CheckField(field, expected, variable, shownAgain);
    if (input.remaining_bytes() == 0) break;
    expected.lengthBefore = static_cast<int>(std::strlen(field.editBuffer));
    byte = input.ConsumeIntegral<std::uint8_t>();
    shownAgain = byte == kShowAgain;
  }
  return 0;
}
