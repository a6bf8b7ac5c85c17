// Names between the host's encoding and code page 437, in a UTF-8 locale and
// in the plain C locale.
#include "console/files.h"

#include <clocale>
#include <string>

#include <gtest/gtest.h>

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
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                           return info.param.name;
                         });

const NameCase kFromHost[] = {
    {"NoGlyphInTheCodePage", "C.UTF-8", "\xE6\x97\xA5\xE6\x9C\xAC.wad", "??.wad"},
    // A character whose glyph is a control-code picture stays out of the name.
    {"ControlPicture", "C.UTF-8", "\xE2\x98\xBA.wad", "?.wad"},
    {"NotUtf8", "C.UTF-8", "a\xFF\xC3.wad", "a??.wad"},
    {"HighBytesInTheCLocale", "C", "caf\xC3\xA9.wad", "caf??.wad"},
};

class NamesFromHost : public HostNames {};

TEST_P(NamesFromHost, BecomeCodePageBytesOrQuestionMarks) {
  std::string name = GetParam().host;
  con::NameFromHost(name.data());
  EXPECT_EQ(std::string(name.c_str()), GetParam().forms);
}

INSTANTIATE_TEST_SUITE_P(Names, NamesFromHost, ::testing::ValuesIn(kFromHost),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                           return info.param.name;
                         });

TEST(HostNameSpelling, CannotBeCutAndIsAQuestionMarkWhereTheLocaleHasNoGlyph) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  char host[8];
  EXPECT_TRUE(con::NameForHost("caf\x82", host, sizeof host));
  EXPECT_EQ(std::string(host), "caf?");
  EXPECT_FALSE(con::NameForHost("LONGNAME.WAD", host, sizeof host)) << "a cut name is another file";
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_FALSE(con::NameForHost("caf\x82\x82\x82", host, sizeof host)) << "9 bytes and the terminator";
  EXPECT_TRUE(con::NameForHost("caf\x82", host, sizeof host));
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
