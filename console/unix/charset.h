// The terminal's character set, as the locale names it. The text buffer's
// glyphs go out in it, and the bytes typed in it come back as code page 437
// characters. UTF-8 needs no tables; any other set gets them from iconv once,
// with a plain ASCII stand-in for each glyph the set lacks.
#pragma once

#include <cstdint>

namespace con {

class TerminalCharset {
 public:
  TerminalCharset();

  // Sets up for the named character set (nl_langinfo(CODESET)); a set that
  // iconv does not know gets the ASCII stand-ins and no typed characters.
  void load(const char* codeset);
  bool isUtf8() const { return utf8_; }

  // What to send for each byte of the text buffer: never a control code.
  const char* const* glyphs() const { return glyphs_; }
  // The code page byte (0x80-0xFF) that a typed byte 0x80-0xFF of a one-byte
  // character set stands for; 0 when it stands for none.
  std::uint8_t characterForByte(std::uint8_t byte) const;
  // The same for all 128 bytes, for the key decoder; null for UTF-8.
  const std::uint8_t* oneByteCharacters() const { return utf8_ ? nullptr : typed_; }

 private:
  static constexpr int kGlyphBytes = 8;  // the longest spelling of one glyph, terminated

  void loadGlyphs(const char* codeset);
  void loadTypedCharacters(const char* codeset);
  void useStandIn(int byte);

  bool utf8_ = true;
  char spellings_[256][kGlyphBytes];  // each glyph in the set (not used for UTF-8)
  const char* glyphs_[256];           // the spelling of each byte
  std::uint8_t typed_[128] = {};      // the code page byte of each typed byte 0x80-0xFF
};

}  // namespace con
