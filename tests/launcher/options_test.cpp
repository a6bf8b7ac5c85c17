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
  std::vector<std::string> names;      // what a run is left with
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
    {"OtherDashesAreNames", {"-x", "--helpme", "-"}, CommandLineAsks::kRun, {"-x", "--helpme", "-"}},
    // The host's convention has no "/?": there it is a name like any other.
    {"SlashQuestionIsANameHere", {"/?"}, CommandLineAsks::kRun, {"/?"}},
};

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, AskForWhatTheySayAndLeaveTheNames) {
  CommandLine line("vorlan", GetParam().arguments);
  int argc = line.argc();
  char** argv = line.argv();
  EXPECT_EQ(TakeOptions(argc, argv), GetParam().asks);
  if (GetParam().asks != CommandLineAsks::kRun) return;
  std::vector<std::string> names(argv + 1, argv + argc);
  EXPECT_EQ(names, GetParam().names);
  EXPECT_STREQ(argv[0], "vorlan");
  EXPECT_EQ(argv[argc], nullptr);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, Options, ::testing::ValuesIn(kOptions),
                         [](const ::testing::TestParamInfo<OptionCase>& info) {
                           return info.param.name;
                         });

}  // namespace
