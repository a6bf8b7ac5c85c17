// The command line's options: what each asks for, and the WAD names left
// for a run.
#include "launcher/options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/command_line.h"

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
                         [](const ::testing::TestParamInfo<OptionCase>& info) {
                           return info.param.name;
                         });

struct FitCase {
  const char* name;
  std::vector<std::string> arguments;  // the names a run is left with
  int refused;                          // the argument refused, 0 for none
};

void PrintTo(const FitCase& row, std::ostream* out) { *out << row.name; }

const std::string kFifty(50, 'N');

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
    EXPECT_EQ(refused, line.argv()[GetParam().refused]);
  }
}

INSTANTIATE_TEST_SUITE_P(CommandLines, NamesThatFit, ::testing::ValuesIn(kFits),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                           return info.param.name;
                         });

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

}  // namespace
