// The command line's options: what each asks for, and the WAD names left
// for a run.
#include "launcher/options.h"

#include <clocale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/command_line.h"
#include "tests/support/row_name.h"

namespace {

struct OptionCase {
  const char* name;
  std::vector<std::string> arguments;  // after the program's name
  CommandLineAsks asks;
  std::vector<std::string> names;      // what a run is left with, or the option refused
};

void PrintTo(const OptionCase& row, std::ostream* out) { *out << row.name; }

const OptionCase kOptions[] = {
    {"NoArguments", {}, CommandLineAsks::kRun, {}},
    {"NamesOnly", {"A.WAD", "B.WAD"}, CommandLineAsks::kRun, {"A.WAD", "B.WAD"}},
    {"Help", {"--help"}, CommandLineAsks::kUsage, {}},
    {"HelpAfterAName", {"A.WAD", "--help"}, CommandLineAsks::kUsage, {}},
    {"Version", {"--version"}, CommandLineAsks::kVersion, {}},
    {"TheFirstOptionWins", {"--version", "--help"}, CommandLineAsks::kVersion, {}},
    {"ANamedHelpAfterTheEnd", {"--", "--help"}, CommandLineAsks::kRun, {"--help"}},
    {"TheEndAmongNames", {"A.WAD", "--", "--version", "--"}, CommandLineAsks::kRun,
     {"A.WAD", "--version", "--"}},
    {"AShortOptionIsUnknown", {"-h"}, CommandLineAsks::kUnknownOption, {"-h"}},
    {"ALongOptionCutShortIsUnknown", {"A.WAD", "--hel"}, CommandLineAsks::kUnknownOption, {"--hel"}},
    {"ALoneDashIsUnknown", {"-"}, CommandLineAsks::kUnknownOption, {"-"}},
    {"TheFirstUnknownIsNamed", {"-x", "--helpme", "--help"}, CommandLineAsks::kUnknownOption, {"-x"}},
    {"HelpBeforeAnUnknownOption", {"--help", "-x"}, CommandLineAsks::kUsage, {}},
    {"DashesAfterTheEndAreNames", {"--", "-x", "-"}, CommandLineAsks::kRun, {"-x", "-"}},
    // The host's convention has no "/" switches: there they are names.
    {"SlashQuestionIsANameHere", {"/?"}, CommandLineAsks::kRun, {"/?"}},
    {"ASlashSwitchIsANameHere", {"/h", "A.WAD"}, CommandLineAsks::kRun, {"/h", "A.WAD"}},
};

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, AskForWhatTheySayAndLeaveTheNames) {
  CommandLine line("vorlan", GetParam().arguments);
  int argc = line.argc();
  char** argv = line.argv();
  EXPECT_EQ(TakeOptions(argc, argv), GetParam().asks);
  if (GetParam().asks == CommandLineAsks::kUsage || GetParam().asks == CommandLineAsks::kVersion) return;
  std::vector<std::string> names(argv + 1, argv + argc);
  EXPECT_EQ(names, GetParam().names);
  EXPECT_STREQ(argv[0], "vorlan");
  EXPECT_EQ(argv[argc], nullptr);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, Options, ::testing::ValuesIn(kOptions),
                         RowName());

struct FitCase {
  const char* name;
  std::vector<std::string> arguments;  // the names a run is left with
  // Counts as argv does, so 1 is the first name and 0, the program's own place, is free to mean
  // none.
  int refused;                          // the argument refused, 0 for none
};

void PrintTo(const FitCase& row, std::ostream* out) { *out << row.name; }

const std::string kFifty(50, 'N');

// Fifty characters pass, 51 are refused, and ".WAD" counts: 50 and 4 make 54. An empty name still
// uses up one of the four places, so a long name in fourth place is refused after two empty ones,
// while one in fifth place is ignored.
const FitCase kFits[] = {
    {"NoNames", {}, 0},
    {"FiftyFit", {kFifty, kFifty, kFifty, kFifty}, 0},
    {"FiftyFourIsRefused", {kFifty + ".WAD"}, 1},
    {"FiftyOneIsRefused", {"A.WAD", kFifty + "X"}, 2},
    {"TheLastAddOnCounts", {"A.WAD", "", "", kFifty + "X"}, 4},
    {"TheFirstThatDoesNotFit", {"A.WAD", kFifty + "X", kFifty + "Y"}, 2},
    {"IgnoredNamesDoNotCount", {"A.WAD", "", "", "", kFifty + "X"}, 0},
};

class NamesThatFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(NamesThatFit, AreTheFirstFourWithinFiftyCharacters) {
  CommandLine line("vorlan", GetParam().arguments);
  const char* refused = FindNameThatDoesNotFit(line.argc(), line.argv());
  if (GetParam().refused == 0) {
    EXPECT_EQ(refused, nullptr) << refused;
  } else {
    // Compares addresses, not texts: the function has to give back the very pointer from argv.
    EXPECT_EQ(refused, line.argv()[GetParam().refused]);
  }
}

INSTANTIATE_TEST_SUITE_P(CommandLines, NamesThatFit, ::testing::ValuesIn(kFits),
                         RowName());

// What a refusal's printer writes for the text; "(failed)" when it fails.
std::string Printed(bool (*print)(std::FILE*, const char*), const std::string& text) {
  std::FILE* out = std::tmpfile();
  if (out == nullptr) return "(failed)";
  std::string written = print(out, text.c_str()) ? "" : "(failed)";
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) written += static_cast<char>(c);
  std::fclose(out);
  return written;
}

TEST(NameThatDoesNotFit, IsRefusedInOneLineWithControlCharactersShownAsQuestionMarks) {
  EXPECT_EQ(Printed(PrintNameDoesNotFit, kFifty + "\n\x1B[2J.WAD"),
            "vorlan: name longer than 50 characters: " + kFifty + "??[2J.WAD\n");
}

TEST(UnknownOption, IsRefusedInOneLineThatPointsAtTheUsage) {
  EXPECT_EQ(Printed(PrintUnknownOption, "-\x1B[2J\n"), "vorlan: unknown option -?[2J? (see vorlan --help)\n");
}

// C1 controls go to the terminal no more than C0 ones: under UTF-8 the
// characters U+0080-U+009F (an eight-bit CSI is U+009B) and any byte that
// is no character, in a one-byte locale the bytes 0x80-0x9F. Other
// characters whose bytes fall there stay whole.
struct ControlCase {
  const char* name;
  const char* locale;
  std::string tail;   // after the fifty characters
  std::string shown;  // what the line shows of it
};

void PrintTo(const ControlCase& row, std::ostream* out) { *out << row.name; }

const ControlCase kControls[] = {
    {"EightBitCsiByte", "C", "\x9B" "2J.WAD", "?2J.WAD"},
    {"EveryC1Byte", "C", "\x80\x9F.WAD", "??.WAD"},
    {"ByteAboveC1", "C", "\xA0\xE9.WAD", "\xA0\xE9.WAD"},
    {"Utf8Csi", "C.UTF-8", "\xC2\x9B" "2J.WAD", "?2J.WAD"},
    {"Utf8FirstAndLastC1", "C.UTF-8", "\xC2\x80\xC2\x9F.WAD", "??.WAD"},
    {"Utf8LoneC1Byte", "C.UTF-8", "\x9B" "2J.WAD", "?2J.WAD"},
    {"Utf8CharacterEndingInA9BByte", "C.UTF-8", "\xC5\x9B.WAD", "\xC5\x9B.WAD"},
    {"Utf8NoBreakSpace", "C.UTF-8", "\xC2\xA0.WAD", "\xC2\xA0.WAD"},
};

class NameWithControls : public ::testing::TestWithParam<ControlCase> {
 protected:
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_P(NameWithControls, ShowsTheTerminalNoControl) {
  ASSERT_NE(std::setlocale(LC_CTYPE, GetParam().locale), nullptr) << GetParam().locale;
  EXPECT_EQ(Printed(PrintNameDoesNotFit, kFifty + GetParam().tail),
            "vorlan: name longer than 50 characters: " + kFifty + GetParam().shown + "\n");
}

INSTANTIATE_TEST_SUITE_P(Locales, NameWithControls, ::testing::ValuesIn(kControls), RowName());

}  // namespace
