#include "console/unix/charset.h"

#include <iconv.h>

#include <cstring>

#include "console/cp437.h"

namespace con {

namespace {

bool IsUtf8Name(const char* codeset) {
  return std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0 ||
         std::strcmp(codeset, "UTF8") == 0 || std::strcmp(codeset, "utf-8") == 0;
}

// Converts one text with the converter; its length, or -1 when the set
// cannot spell it whole within the room.
int Convert(iconv_t converter, const char* text, std::size_t length, char* out, std::size_t room) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
  char* in = const_cast<char*>(text);
  char* next = out;
  std::size_t outLeft = room;
  if (iconv(converter, &in, &length, &next, &outLeft) == static_cast<std::size_t>(-1)) return -1;
  if (iconv(converter, nullptr, nullptr, &next, &outLeft) == static_cast<std::size_t>(-1)) return -1;
  return static_cast<int>(room - outLeft);
}

// A spelling that would act on the terminal (a control code in the set,
// as '←' is ESC in code page 437 itself) is no use as a glyph.
bool PrintableSpelling(const char* text, int length) {
  for (int i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return length > 0;
}

std::uint32_t DecodeUtf8(const unsigned char* p, int length) {
  if (length == 1) return p[0];
  if (length == 2) return ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
  if (length == 3) return ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
  return 0;
}

}  // namespace

TerminalCharset::TerminalCharset() {
  for (int byte = 0; byte < 256; ++byte) glyphs_[byte] = kCp437Glyphs[byte];
}

void TerminalCharset::load(const char* codeset) {
  utf8_ = IsUtf8Name(codeset);
  for (int byte = 0; byte < 256; ++byte) glyphs_[byte] = kCp437Glyphs[byte];
  std::memset(typed_, 0, sizeof typed_);
  if (utf8_) return;
  loadGlyphs(codeset);
  loadTypedCharacters(codeset);
}

void TerminalCharset::useStandIn(int byte) {
  spellings_[byte][0] = kCp437AsciiStandIns[byte];
  spellings_[byte][1] = '\0';
  glyphs_[byte] = spellings_[byte];
}

void TerminalCharset::loadGlyphs(const char* codeset) {
  iconv_t converter = iconv_open(codeset, "UTF-8");
  for (int byte = 0; byte < 256; ++byte) {
    if (converter == reinterpret_cast<iconv_t>(-1)) {
      useStandIn(byte);
      continue;
    }
    const char* glyph = kCp437Glyphs[byte];
    char* spelling = spellings_[byte];
    const int length = Convert(converter, glyph, std::strlen(glyph), spelling, kGlyphBytes - 1);
    if (!PrintableSpelling(spelling, length)) {
      useStandIn(byte);
      continue;
    }
    spelling[length] = '\0';
    glyphs_[byte] = spelling;
  }
  if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
}

void TerminalCharset::loadTypedCharacters(const char* codeset) {
  iconv_t converter = iconv_open("UTF-8", codeset);
  if (converter == reinterpret_cast<iconv_t>(-1)) return;
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const char typed = static_cast<char>(byte);
    unsigned char utf8[8];
    const int length = Convert(converter, &typed, 1, reinterpret_cast<char*>(utf8), sizeof utf8);
    if (length <= 0) continue;
    const int character = Cp437FromUnicode(DecodeUtf8(utf8, length));
    // Only the printable upper half: a typed byte must never act as a control.
    if (character >= 0x80) typed_[byte - 0x80] = static_cast<std::uint8_t>(character);
  }
  iconv_close(converter);
}

std::uint8_t TerminalCharset::characterForByte(std::uint8_t byte) const {
  return byte >= 0x80 ? typed_[byte - 0x80] : 0;
}

}  // namespace con
