// Names between the host's encoding and code page 437, in a UTF-8 locale and
// in the plain C locale.
#include "console/files.h"

#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/row_name.h"

namespace {

struct NameCase {
  const char* name;
  const char* locale;
  std::string host;   // as the host spells it
  std::string forms;  // as the forms hold it
};

void PrintTo(const NameCase& row, std::ostream* out) { *out << row.name; }

// Rows that hold both ways; the rows further down go one way only.
const NameCase kBothWays[] = {
    {"Ascii", "C.UTF-8", "MAPS\\E1.WAD", "MAPS\\E1.WAD"},
    {"AccentedLetter", "C.UTF-8", "caf\xC3\xA9.wad", "caf\x82.wad"},
    {"BoxAndGreek", "C.UTF-8", "\xE2\x95\x94\xCE\xB1.wad", "\xC9\xE0.wad"},
    {"AsciiInTheCLocale", "C", "A.WAD", "A.WAD"},
};

class HostNames : public ::testing::TestWithParam<NameCase> {
 protected:
  void SetUp() override {
    ASSERT_NE(std::setlocale(LC_CTYPE, GetParam().locale), nullptr) << GetParam().locale;
  }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_P(HostNames, GoBothWays) {
  std::string name = GetParam().host;
  con::NameFromHost(name.data());
  EXPECT_EQ(std::string(name.c_str()), GetParam().forms);
  char host[con::kHostNameBytes];
  ASSERT_TRUE(con::NameForHost(GetParam().forms.c_str(), host, sizeof host));
  EXPECT_EQ(std::string(host), GetParam().host);
}

INSTANTIATE_TEST_SUITE_P(Names, HostNames, ::testing::ValuesIn(kBothWays),
                         RowName());

// Names whose conversion is not exact both ways keep the bytes they came
// with: a name must never become another.
const NameCase kKeptAsBytes[] = {
    {"NoGlyphInTheCodePage", "C.UTF-8", "\xE6\x97\xA5\xE6\x9C\xAC.wad", "\xE6\x97\xA5\xE6\x9C\xAC.wad"},
    // A character whose glyph is a control-code picture stays out of the name.
    {"ControlPicture", "C.UTF-8", "\xE2\x98\xBA.wad", "\xE2\x98\xBA.wad"},
    {"NotUtf8", "C.UTF-8", "a\xFF\xC3.wad", "a\xFF\xC3.wad"},
    {"Latin1UnderUtf8", "C.UTF-8", "lat\xE9.wad", "lat\xE9.wad"},
    {"Utf8InTheCLocale", "C", "caf\xC3\xA9.wad", "caf\xC3\xA9.wad"},
    // One glyph is not enough: the whole name keeps its bytes.
    {"ConvertibleBesideNot", "C.UTF-8", "caf\xC3\xA9\xFF.wad", "caf\xC3\xA9\xFF.wad"},
};

class NamesFromHost : public HostNames {};

TEST_P(NamesFromHost, KeepTheirBytesWhereTheConversionIsNotExact) {
  std::string name = GetParam().host;
  con::NameFromHost(name.data());
  EXPECT_EQ(std::string(name.c_str()), GetParam().forms);
}

INSTANTIATE_TEST_SUITE_P(Names, NamesFromHost, ::testing::ValuesIn(kKeptAsBytes),
                         RowName());

TEST(HostNameSpelling, IsRefusedWhereCutOrWhereTheLocaleHasNoGlyph) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  char host[8];
  EXPECT_FALSE(con::NameForHost("caf\x82", host, sizeof host)) << "no e acute in the C locale";
  EXPECT_TRUE(con::NameForHost("cafe", host, sizeof host));
  EXPECT_FALSE(con::NameForHost("LONGNAME.WAD", host, sizeof host)) << "a cut name is another file";
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_FALSE(con::NameForHost("caf\x82\x82\x82", host, sizeof host)) << "9 bytes and the terminator";
  EXPECT_TRUE(con::NameForHost("caf\x82", host, sizeof host));
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
