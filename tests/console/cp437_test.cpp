/*
 * Checks the table that spells code page 437 bytes in UTF-8 and the look-up from a Unicode value
 * back to a byte. The table is tested over whole byte ranges for form and uniqueness, and against
 * a few exact glyphs.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// The number of UTF-8 characters in a text, or -1 when it is not UTF-8.
int Utf8Length(const char* text) {
  int count = 0;
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++count) {
    // The lead byte tells how many bytes follow: 0xE2, which begins "☺", gives 2. Four-byte leads
    // and stray continuation bytes give -1.
    int extra = *p < 0x80 ? 0 : (*p & 0xE0) == 0xC0 ? 1 : (*p & 0xF0) == 0xE0 ? 2 : -1;
    if (extra < 0) return -1;
    ++p;
    for (int i = 0; i < extra; ++i, ++p) {
      // A character cut short fails here on the NUL, so p never passes the terminator.
      if ((*p & 0xC0) != 0x80) return -1;
    }
  }
  return count;
}

TEST(Cp437Glyphs, EveryByteIsOneCharacterAndNoControlCode) {
  for (int byte = 0; byte < 256; ++byte) {
    const char* glyph = con::kCp437Glyphs[byte];
    EXPECT_EQ(Utf8Length(glyph), 1) << "byte " << byte;
    auto first = static_cast<unsigned char>(glyph[0]);
    EXPECT_TRUE(first >= 0x20 && first != 0x7F) << "byte " << byte;
    // U+0080 to U+009F are spelled C2 80 to C2 9F.
    EXPECT_FALSE(first == 0xC2 && static_cast<unsigned char>(glyph[1]) < 0xA0)
        << "byte " << byte << " is a C1 control";
  }
}

TEST(Cp437Glyphs, ThePicturesOfThePc) {
  struct {
    int byte;
    const char* glyph;
  } const cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x1B, "←"}, {0x7F, "⌂"}, {0x80, "Ç"}, {0xAF, "»"},
      {0xB0, "░"}, {0xC9, "╔"}, {0xDB, "█"}, {0xE1, "ß"}, {0xFE, "■"}, {'A', "A"},
  };
  for (const auto& c : cases) EXPECT_STREQ(con::kCp437Glyphs[c.byte], c.glyph) << "byte " << c.byte;
}

TEST(Cp437Glyphs, EveryByteFromOneUpHasAGlyphOfItsOwn) {
  std::set<std::string> seen;
  // Starts at 1 because bytes 0 and 0x20 both show a blank.
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_TRUE(seen.insert(con::kCp437Glyphs[byte]).second) << "byte " << byte;
  }
}

TEST(Cp437FromUnicode, FindsTheByteOfAGlyph) {
  EXPECT_EQ(con::Cp437FromUnicode(0x00BB), 0xAF);
  EXPECT_EQ(con::Cp437FromUnicode(0x2588), 0xDB);
  EXPECT_EQ(con::Cp437FromUnicode(0x263A), 0x01);
  EXPECT_EQ(con::Cp437FromUnicode('A'), 'A');
  EXPECT_EQ(con::Cp437FromUnicode(' '), 0x20) << "not byte 0, which also shows blank";
  EXPECT_EQ(con::Cp437FromUnicode(0x20AC), -1) << "the euro sign is not in the code page";
}

}  // namespace
