// The Unix host spells names in the locale's multibyte encoding (LC_CTYPE);
// wchar_t holds Unicode characters there.
#include "console/files.h"

#include <climits>
#include <clocale>
#include <cstring>
#include <cwchar>

#include "console/cp437.h"

namespace con {

namespace {

constexpr auto kNoCharacter = static_cast<std::size_t>(-1);
constexpr auto kCutCharacter = static_cast<std::size_t>(-2);

// The code page byte for a character read from the host; 0 when the code
// page has none above the control-code pictures (a "☺" in a name must not
// become the control code 1).
unsigned char Cp437ByteFor(wchar_t character) {
  if (character > 0 && character < 0x80) return static_cast<unsigned char>(character);
  const int byte = Cp437FromUnicode(static_cast<std::uint32_t>(character));
  return byte >= 0x80 ? static_cast<unsigned char>(byte) : 0;
}

// The name in code page 437 into `out` (room for the name's length and its
// terminator: no character takes more than one byte there); false when a
// byte is no character of the locale or a character has no glyph.
bool Cp437Spelling(const char* name, char* out) {
  std::size_t left = std::strlen(name);
  std::mbstate_t state{};
  while (left > 0) {
    wchar_t character = 0;
    const std::size_t used = std::mbrtowc(&character, name, left, &state);
    if (used == kNoCharacter || used == kCutCharacter || used == 0) return false;
    const unsigned char byte = Cp437ByteFor(character);
    if (byte == 0) return false;
    *out++ = static_cast<char>(byte);
    name += used;
    left -= used;
  }
  *out = '\0';
  return true;
}

}  // namespace

void UseHostSpelling() { std::setlocale(LC_CTYPE, ""); }

// Only a conversion that gives the same bytes back is taken: any other
// would show one name and open another.
void NameFromHost(char* name) {
  const std::size_t length = std::strlen(name);
  char converted[kHostNameBytes];
  if (length >= sizeof converted || !Cp437Spelling(name, converted)) return;
  char back[kHostNameBytes];
  if (!NameForHost(converted, back, sizeof back) || std::strcmp(back, name) != 0) return;
  std::memcpy(name, converted, std::strlen(converted) + 1);
}

bool NameForHost(const char* name, char* out, std::size_t size) {
  if (size == 0) return false;
  std::size_t length = 0;
  std::mbstate_t state{};
  for (const char* p = name; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    char spelled[MB_LEN_MAX];
    std::size_t count = 1;
    spelled[0] = *p;
    if (byte >= 0x80) {
      count = std::wcrtomb(spelled, static_cast<wchar_t>(UnicodeOfCp437(byte)), &state);
      if (count == kNoCharacter) return false;
    }
    if (length + count >= size) {
      out[length] = '\0';
      return false;
    }
    std::memcpy(out + length, spelled, count);
    length += count;
  }
  out[length] = '\0';
  return true;
}

// A character of the locale is read whole (under UTF-8 the bytes 0x80-0x9F
// are also the tails of other characters); a byte that is no character of
// it goes to the terminal alone, and one of 0x80-0x9F is then a C1 control
// to a terminal that reads eight-bit controls.
std::size_t HostCharacterAt(const char* text, bool& control) {
  const auto byte = static_cast<unsigned char>(*text);
  if (byte == 0) {
    control = false;
    return 0;
  }
  std::mbstate_t state{};
  wchar_t character = 0;
  std::size_t used = std::mbrtowc(&character, text, std::strlen(text), &state);
  if (used == kNoCharacter || used == kCutCharacter || used == 0) {
    used = 1;
    character = static_cast<wchar_t>(byte);
  }
  const bool c1Byte = used == 1 && byte >= 0x80 && byte <= 0x9F;
  control = character < 0x20 || (character >= 0x7F && character <= 0x9F) || c1Byte;
  return used;
}

}  // namespace con
