// The Unix host spells names in the locale's multibyte encoding (LC_CTYPE);
// wchar_t holds Unicode characters there.
#include "console/host_names.h"

#include <climits>
#include <clocale>
#include <cstring>
#include <cwchar>

#include "console/cp437.h"

namespace con {

namespace {

// The code page byte for a character read from the host; '?' when the code
// page has none above the control-code pictures (a "☺" in a name must not
// become the control code 1).
char Cp437ByteFor(wchar_t character) {
  if (character > 0 && character < 0x80) return static_cast<char>(character);
  const int byte = Cp437FromUnicode(static_cast<std::uint32_t>(character));
  return byte >= 0x80 ? static_cast<char>(byte) : '?';
}

}  // namespace

void UseHostSpelling() { std::setlocale(LC_CTYPE, ""); }

void NameFromHost(char* name) {
  const char* in = name;
  char* out = name;
  std::size_t left = std::strlen(name);
  std::mbstate_t state{};
  while (left > 0) {
    wchar_t character = 0;
    const std::size_t used = std::mbrtowc(&character, in, left, &state);
    if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) || used == 0) {
      *out++ = '?';  // no character of the encoding: skip one byte
      ++in;
      --left;
      state = std::mbstate_t{};
      continue;
    }
    *out++ = Cp437ByteFor(character);
    in += used;
    left -= used;
  }
  *out = '\0';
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
      if (count == static_cast<std::size_t>(-1)) {
        spelled[0] = '?';
        count = 1;
        state = std::mbstate_t{};
      }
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

}  // namespace con
