// The terminal's character set: the spelling of every glyph and the code page
// byte of every typed byte, for UTF-8, plain ASCII, a one-byte Latin set,
// code page 437 itself and a set that iconv does not know.
#include "console/unix/charset.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "console/cp437.h"

#include "tests/support/row_name.h"

namespace {

struct Spelling {
  std::uint8_t byte;
  const char* text;
};

struct CharsetCase {
  const char* name;
  const char* codeset;
  Spelling spellings[4];
  Spelling typed[2];  // a typed byte and the code page byte it gives (text[0]), or "" for none
};

void PrintTo(const CharsetCase& row, std::ostream* out) { *out << row.name; }

const CharsetCase kSets[] = {
    {"Utf8", "UTF-8", {{0x82, "é"}, {0xC9, "╔"}, {0x01, "☺"}, {'A', "A"}}, {{0xE9, ""}, {0xC3, ""}}},
    {"Ascii", "ANSI_X3.4-1968", {{0x82, "e"}, {0xC9, "+"}, {0x1B, "<"}, {'A', "A"}},
     {{0xE9, ""}, {0x80, ""}}},
    {"Latin1", "ISO-8859-1", {{0x82, "\xE9"}, {0xC9, "+"}, {0xF8, "\xB0"}, {0x9C, "\xA3"}},
     {{0xE9, "\x82"}, {0xD7, ""}}},
    // In code page 437 itself the arrow is the ESC byte: it must not go out.
    {"CodePage437", "CP437", {{0x82, "\x82"}, {0xC9, "\xC9"}, {0x1B, "<"}, {0x10, ">"}},
     {{0x82, "\x82"}, {0xDB, "\xDB"}}},
    {"UnknownSet", "NO-SUCH-SET", {{0x82, "e"}, {0xC9, "+"}, {0xDB, "#"}, {'~', "~"}},
     {{0xE9, ""}, {0x82, ""}}},
};

class Charset : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(Charset, SpellsEveryGlyphPrintablyAndMapsTypedBytesBack) {
  con::TerminalCharset charset;
  charset.load(GetParam().codeset);
  for (const Spelling& spelling : GetParam().spellings) {
    EXPECT_STREQ(charset.glyphs()[spelling.byte], spelling.text) << "byte " << int(spelling.byte);
  }
  for (const Spelling& typed : GetParam().typed) {
    EXPECT_EQ(charset.characterForByte(typed.byte), static_cast<std::uint8_t>(typed.text[0]))
        << "typed byte " << int(typed.byte);
  }
  for (int byte = 0; byte < 256; ++byte) {
    const char* text = charset.glyphs()[byte];
    ASSERT_GT(std::strlen(text), 0u) << "byte " << byte;
    for (const char* p = text; *p != '\0'; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      EXPECT_FALSE(c < 0x20 || c == 0x7F) << "byte " << byte << " is spelled with a control code";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, Charset, ::testing::ValuesIn(kSets),
                         RowName());

TEST(CharsetStandIns, AreOneAsciiCharacterForEveryByte) {
  ASSERT_EQ(std::strlen(con::kCp437AsciiStandIns), 256u);
  for (int byte = 0; byte < 256; ++byte) {
    const auto c = static_cast<unsigned char>(con::kCp437AsciiStandIns[byte]);
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << byte;
    if (byte >= 0x20 && byte < 0x7F) {
      EXPECT_EQ(c, byte) << "ASCII stands for itself";
    }
  }
}

}  // namespace
