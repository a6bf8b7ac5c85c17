// The launcher's two forms on the memory console: their layout and colours,
// what they hand over on Enter, and what they keep on Esc.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/memory/memory.h"
#include "launcher/record.h"
#include "launcher/forms.h"
#include "launcher/vorlan.h"
#include "tests/support/alloc_failure.h"
#include "tests/support/command_line.h"
#include "tests/support/key_script.h"
#include "tests/support/memory_console.h"
#include "tests/support/row_name.h"

namespace {

// A memory console that notes where the cursor stood when the first key
// was taken: where a form starts editing.
class FirstKeyConsole : public con::MemoryConsole {
 public:
  // Overrides the poll through which the forms take their keys, reads the cursor before the base
  // class hands the key over, and changes nothing the form sees.
  std::int16_t pollKey() override {
    // The column doubles as the "not yet noted" mark: wherex counts from 1, so after the first key
    // it is no longer 0 and later keys leave the position alone. A poll with no key queued notes
    // nothing.
    if (keysLeft() > 0 && column == 0) {
      column = con::wherex();
      row = con::wherey();
    }
    return MemoryConsole::pollKey();
  }
  int column = 0;  // 1-based, 0 until a key was taken
  int row = 0;
};

// Calls the forms directly, without the run around them. Each test queues its whole key script
// first, because a form takes its keys during the call and returns only when it ends.
class LauncherForms : public ::testing::Test {
 protected:
  void SetUp() override {
    con::installBackend(&console);
    wad = NewWadStuff(kDefaultConfig);
  }
  void TearDown() override {
    cleanUp(wad);
    // A key left over means the form ended sooner than the script expected; a dry script means it
    // asked for more keys than the test gave. Either fails the test, even if its own checks
    // passed.
    EXPECT_EQ(console.keysLeft(), 0u);
    EXPECT_FALSE(console.ranDry());
    // The console is a member and is destroyed after this, so the backend must be withdrawn first
    // or it would point to a dead object.
    con::installBackend(nullptr);
  }

  // Adds to the queue, so a test may call it again between two forms.
  void Keys(const std::string& script) {
    for (std::int16_t key : KeyScript(script)) console.pushKey(key);
  }

  // Coordinates are screen cells counted from 0, unlike the cursor position, which counts from 1.
  static std::string Cells(int x, int y, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += con::MemoryConsole::charAt(x + i, y);
    return text;
  }
  // ASSERT_EQ leaves only this helper, so a wrong stretch reports its first bad cell and the test
  // goes on.
  static void ExpectColour(int x, int y, int count, std::uint8_t colour) {
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(con::MemoryConsole::colourAt(x + i, y), colour) << "cell " << x + i << "," << y;
    }
  }
  // The text at (x, y) in its colour.
  static void ExpectText(int x, int y, const std::string& text, std::uint8_t colour) {
    EXPECT_EQ(Cells(x, y, static_cast<int>(text.size())), text) << "row " << y;
    ExpectColour(x, y, static_cast<int>(text.size()), colour);
  }

  FirstKeyConsole console;
  WadStuff wad{};
};

// The keys' hint both forms show while they wait (the run erases it at its
// end), on cell row 22 in the normal attribute.
const std::string kHintRow =
    "Enter Accept  Esc Cancel  Tab/Arrows Move  Ins Overwrite" + std::string(24, ' ');

// Cuts or pads to exactly the width: "7" at width 5 becomes "7" and four blanks. The comparison
// guards the subtraction, which is unsigned and would wrap to a huge count for a text longer than
// the width.
std::string Padded(const std::string& text, std::size_t width) {
  return text.substr(0, width) + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

TEST_F(LauncherForms, FirstFormShowsHeadingPromptsAndFourEmptyFields) {
  Keys("{ESC}");
  EXPECT_EQ(GetWadName(wad), -1);
  ExpectText(27, 2, "Vorlan V1.0", 0x2F);
  ExpectText(28, 3, "Written By Merrowick", 0x2F);
  const char* prompts[] = {"Enter Wad File Name", "Enter Wad Additon 1", "Enter Wad Additon 2",
                           "Enter Wad Additon 3"};
  for (int k = 0; k < 4; ++k) {
    ExpectText(0, 5 + k, prompts[k], 0x1F);
    // With the 19-cell prompt, the 16-cell gap, this 40-cell field from 35 to 74 and the last 5
    // cells, all 80 cells of the row are checked.
    ExpectText(35, 5 + k, std::string(40, ' '), 0x4F);
    // Nothing between the prompt and its field, nothing after the field.
    ExpectText(19, 5 + k, std::string(16, ' '), 0x07);
    ExpectText(75, 5 + k, std::string(5, ' '), 0x07);
  }
  ExpectText(0, 22, kHintRow, 0x07);
  // Editing starts in the WAD file field.
  EXPECT_EQ(console.column, 36);
  // Cell 35,5 is column 36, row 6 for the cursor.
  EXPECT_EQ(console.row, 6);
}

TEST_F(LauncherForms, EnterHandsOverTheNamesInOwnedBuffers) {
  CommandLine line("vorlan", {"A.WAD", "B.WAD"});
  // Kept to compare addresses later: after Enter the record must hold a copy and no longer point
  // into the argument list.
  const char* const wadArg = line.argv()[1];
  TakeArguments(wad, line.argc(), line.argv());
  // The two Tabs pass the fields the command line filled, so C.WAD lands in the third and the
  // fourth stays empty.
  Keys("{TAB}{TAB}C.WAD{ENTER}");
  ASSERT_EQ(GetWadName(wad), 0);
  EXPECT_STREQ(wad.wadNames[0], "A.WAD");
  EXPECT_STREQ(wad.wadNames[1], "B.WAD");
  EXPECT_STREQ(wad.wadNames[2], "C.WAD");
  EXPECT_STREQ(wad.wadNames[3], "");
  // The empty fourth name counts too: Enter gives the record a buffer of its own for every field.
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(wad.ownsName[k]) << k;
  EXPECT_NE(wad.wadNames[0], wadArg);
  // A second accepted form replaces (and releases) the first one's buffers.
  Keys("{END}{BS}{BS}{BS}{BS}{BS}D.WAD{ENTER}");
  // The form starts from the names accepted before, so five Backspaces delete A.WAD, and C.WAD
  // comes back without being typed again.
  ASSERT_EQ(GetWadName(wad), 0);
  EXPECT_STREQ(wad.wadNames[0], "D.WAD");
  EXPECT_STREQ(wad.wadNames[2], "C.WAD");
}

TEST_F(LauncherForms, EscKeepsTheNamesTheRecordHad) {
  CommandLine line("vorlan", {"A.WAD"});
  const char* const wadArg = line.argv()[1];
  TakeArguments(wad, line.argc(), line.argv());
  // Changes the first name to A.WAX and types Y into the second, so both fields differ from the
  // record when Esc comes.
  Keys("{END}{BS}X{TAB}Y{ESC}");
  EXPECT_EQ(GetWadName(wad), -1);
  // Compares pointers, not text: after Esc the record still refers to the argument itself and to
  // the shared empty text, and owns neither.
  EXPECT_EQ(wad.wadNames[0], wadArg);
  EXPECT_EQ(wad.wadNames[1], kEmptyText);
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(wad.ownsName[k]) << k;
}

struct NameLength {
  const char* name;
  std::size_t given;     // characters of the command-line name
  std::size_t shown;     // of them in the 40-cell field
  std::size_t accepted;  // of them handed over on Enter
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// struct; failures then show the row's name instead of raw bytes.
void PrintTo(const NameLength& row, std::ostream* out) { *out << row.name; }

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class LongNames : public LauncherForms, public ::testing::WithParamInterface<NameLength> {};

TEST_P(LongNames, ShowFortyAndKeepAtMostFifty) {
  std::string name;
  // Runs through the alphabet, so a field showing the name from any place but its start would
  // differ: cell 0 must be A, and a view moved by one would show B.
  for (std::size_t i = 0; i < GetParam().given; ++i) name += static_cast<char>('A' + i % 26);
  CommandLine line("vorlan", {name});
  TakeArguments(wad, line.argc(), line.argv());
  Keys("{ENTER}");
  ASSERT_EQ(GetWadName(wad), 0);
  ExpectText(35, 5, Padded(name.substr(0, GetParam().shown), 40), 0x4F);
  EXPECT_EQ(std::string(wad.wadNames[0]), name.substr(0, GetParam().accepted));
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongNames,
                         ::testing::Values(NameLength{"Short", 10, 10, 10},
                                           NameLength{"FortyFive", 45, 40, 45},
                                           NameLength{"Fifty", 50, 40, 50},
                                           NameLength{"SixtyIsCut", 60, 40, 50},
                                           NameLength{"HundredIsCut", 100, 40, 50}),
                         RowName());

TEST_F(LauncherForms, TypedNameGrowsToFiftyCharacters) {
  // The last five letters find no room and are dropped, yet the form still takes their keys and
  // the Enter after them.
  Keys(std::string(55, 'W') + "{ENTER}");
  ASSERT_EQ(GetWadName(wad), 0);
  EXPECT_EQ(std::string(wad.wadNames[0]), std::string(50, 'W'));
}

struct RefusedName {
  const char* name;
  int field;         // 0 the WAD, 1-3 the add-ons
  const char* text;  // what the command line gives that field
  const char* message;
};

void PrintTo(const RefusedName& row, std::ostream* out) { *out << row.name; }

class RefusedNames : public LauncherForms, public ::testing::WithParamInterface<RefusedName> {};

// Enter is refused at the field; it becomes current, so the fix typed after
// it lands there, and the form is then accepted.
TEST_P(RefusedNames, BecomeCurrentAndSayWhy) {
  const RefusedName& row = GetParam();
  // A good WAD name fills field 0 unless the row under test replaces it, so only one field can be
  // refused.
  std::vector<std::string> names = {"A.WAD", "", "", ""};
  names[row.field] = row.text;
  CommandLine line("vorlan", names);
  TakeArguments(wad, line.argc(), line.argv());
  // The first Enter is refused. Home then goes to the start of the field, and one Delete per
  // character empties it: "B<C" needs three before OK.WAD is typed.
  std::string keys = "{ENTER}{HOME}";
  for (std::size_t i = 0; i < std::strlen(row.text); ++i) keys += "{DEL}";
  Keys(keys + "OK.WAD{ENTER}");
  ASSERT_EQ(GetWadName(wad), 0);
  for (int k = 0; k < 4; ++k) {
    EXPECT_STREQ(wad.wadNames[k], k == row.field ? "OK.WAD" : names[k].c_str()) << k;
  }
  // The message is still there after the accepting Enter, because the form itself does not erase
  // it.
  ExpectText(0, 20, Padded(row.message, 80), 0x4F);
}

// Device names are refused in either case and whatever path or extension surrounds them, as
// nul.wad and C:\GAMES\COM1.WAD show. A name starting with a minus would read as an option on the
// batch line and gets the same message as a device.
INSTANTIATE_TEST_SUITE_P(
    Names, RefusedNames,
    ::testing::Values(
        RefusedName{"RedirectionInAnAddOn", 1, "B<C", kNameCharacterRefusal},
        RefusedName{"BlankInTheWad", 0, "MY FILE.WAD", kNameCharacterRefusal},
        RefusedName{"QuestionMarkInTheWad", 0, "LEVEL?.WAD", kNameCharacterRefusal},
        RefusedName{"StarInTheFirstAddOn", 1, "*.WAD", kNameCharacterRefusal},
        RefusedName{"CommaInTheSecondAddOn", 2, "A.WAD,B.WAD", kNameCharacterRefusal},
        RefusedName{"SemicolonInTheThirdAddOn", 3, "A;B.WAD", kNameCharacterRefusal},
        RefusedName{"EqualsInTheFirstAddOn", 1, "A=B.WAD", kNameCharacterRefusal},
        RefusedName{"QuoteInTheSecondAddOn", 2, "\"B.WAD\"", kNameCharacterRefusal},
        RefusedName{"TabInTheThirdAddOn", 3, "A\tB.WAD", kNameCharacterRefusal},
        RefusedName{"DeviceAsTheWad", 0, "CON", kNameDeviceRefusal},
        RefusedName{"DeviceWithAnExtension", 1, "nul.wad", kNameDeviceRefusal},
        RefusedName{"DeviceEndingAPath", 2, "C:\\GAMES\\COM1.WAD", kNameDeviceRefusal},
        RefusedName{"ClockDevice", 3, "clock$", kNameDeviceRefusal},
        RefusedName{"OptionAsTheWad", 0, "-NET.WAD", kNameDeviceRefusal},
        RefusedName{"OptionAsAnAddOn", 3, "-FILE", kNameDeviceRefusal}),
    RowName());

TEST_F(LauncherForms, NameBufferThatCannotBeHadCancelsBeforeDrawing) {
  // There is one buffer for each of the four names, so each turn lets one more succeed before the
  // failure.
  for (long n = 1; n <= 4; ++n) {
    SCOPED_TRACE("buffer " + std::to_string(n));
    std::int16_t result;
    {
      ScopedAllocFailure failure(n);
      // No keys are queued: the form must give up before it polls, or the dry-script check in
      // TearDown fails.
      result = GetWadName(wad);
      // Shows that the chosen allocation was really reached; without it a turn could pass with
      // nothing having failed.
      EXPECT_TRUE(AllocFailure::failed());
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(Cells(27, 2, 11), std::string(11, ' '));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(wad.wadNames[k], kEmptyText);
  }
}

// The second form after a scan that found E2M7.
class SecondForm : public LauncherForms {
 protected:
  void SetUp() override {
    LauncherForms::SetUp();
    // The base SetUp must come first, as it creates the record these digits go into. A failure
    // here makes GoogleTest skip the test body.
    ASSERT_TRUE(SetDigitTexts(wad, "2", "7"));
  }
};

struct PromptRow {
  int row;
  const char* prompt;
  const char* value;
};

TEST_F(SecondForm, ShowsPromptsAndValuesOnTheirRows) {
  Keys("{ESC}");
  // This form returns the code of the key that ended it, 27 for Esc and 13 for Enter, where the
  // first form returns -1 and 0.
  EXPECT_EQ(GetRestOfParameters(wad), 27);
  const PromptRow rows[] = {
      {10, "Current Episode              :", "2"}, {11, "Current Level                :", "7"},
      {12, "Enter 1 - 5 For Skill        :", "1"}, {13, "Enter -1 For Death Match     :", "0"},
      {15, "Enter Com Port               :", "2"}, {16, "Enter -1 For IPX, 0 For NULL :", "0"},
      {17, "Enter N.0 Players For IPX    :", "2"},
  };
  for (const PromptRow& row : rows) {
    ExpectText(0, row.row, row.prompt, 0x1F);
    ExpectText(30, row.row, "     ", 0x07);
    ExpectText(35, row.row, Padded(row.value, 5), 0x4F);
  }
  // Row 14 has no field; it stays blank between the game's settings and the connection's.
  ExpectText(0, 14, std::string(80, ' '), 0x07);
  ExpectText(0, 22, kHintRow, 0x07);
  EXPECT_EQ(console.column, 36);
  EXPECT_EQ(console.row, 11);
}

TEST_F(SecondForm, EnterWritesTheEditedValuesIntoTheRecord) {
  char* levelBuffer = wad.level;
  // Tab reaches the level, where Backspace removes the 7 and 123 is typed. Three more Tabs pass
  // skill and death match to the COM port, whose 2 gives way to 7.
  Keys("{TAB}{END}{BS}123{TAB}{TAB}{TAB}{HOME}{DEL}7{ENTER}");
  EXPECT_EQ(GetRestOfParameters(wad), 13);
  // The level text is edited in place: two digits, no third.
  EXPECT_EQ(wad.level, levelBuffer);
  EXPECT_STREQ(wad.level, "12");
  EXPECT_STREQ(wad.episode, "2");
  EXPECT_EQ(wad.comPort, 7);
  EXPECT_EQ(wad.skill, 1);
}

TEST_F(SecondForm, EscKeepsTheScansTextsAndTheSettings) {
  Keys("{TAB}{END}{BS}9{TAB}{HOME}{DEL}5{ESC}");
  EXPECT_EQ(GetRestOfParameters(wad), 27);
  // Enter writes into this same buffer, so the typed 9 must be held elsewhere until the form is
  // accepted.
  EXPECT_STREQ(wad.level, "7");
  EXPECT_EQ(wad.skill, 1);
}

struct RefusedNumber {
  const char* name;
  int field;        // of the second form, from 0 (the episode)
  const char* bad;  // keys that leave a text that is no whole number
  const char* fix;  // keys typed once the refused field is current again
  // A pointer to member lets one test body check whichever setting the row is about.
  std::int16_t WadStuff::*member;
  std::int16_t stored;
};

void PrintTo(const RefusedNumber& row, std::ostream* out) { *out << row.name; }

class RefusedNumbers : public SecondForm, public ::testing::WithParamInterface<RefusedNumber> {};

TEST_P(RefusedNumbers, BecomeCurrentAndSayWhatIsWanted) {
  const RefusedNumber& row = GetParam();
  std::string keys;
  for (int k = 0; k < row.field; ++k) keys += "{TAB}";
  // The Tabs are not repeated before the fix: the refusal leaves its field current.
  Keys(keys + row.bad + "{ENTER}" + row.fix + "{ENTER}");
  ASSERT_EQ(GetRestOfParameters(wad), 13);
  EXPECT_EQ(wad.*row.member, row.stored);
  ExpectText(0, 20, Padded(kNumberRefusal, 80), 0x4F);
}

// The bad texts build on the defaults: the skill's 1 becomes "1-", two Backspaces clear it and 3
// is stored. For IPX a lone minus is completed to -1 by adding the 1 at its end.
INSTANTIATE_TEST_SUITE_P(
    Fields, RefusedNumbers,
    ::testing::Values(
        RefusedNumber{"MinusAfterTheSkill", 2, "{END}-", "{END}{BS}{BS}3", &WadStuff::skill, 3},
        RefusedNumber{"MinusAfterTheDeathMatch", 3, "{END}-", "{END}{BS}{BS}-1",
                      &WadStuff::deathMatch, -1},
        RefusedNumber{"ZeroMinusForTheComPort", 4, "{HOME}{DEL}0-", "{END}{BS}{BS}4",
                      &WadStuff::comPort, 4},
        RefusedNumber{"LoneMinusForIpx", 5, "{HOME}{DEL}-", "{END}1", &WadStuff::useIpx, -1},
        RefusedNumber{"MinusInsideThePlayers", 6, "{HOME}{DEL}5-", "{END}{BS}", &WadStuff::ipxPlayers,
                      5}),
    RowName());

struct NumberText {
  const char* text;
  bool whole;
};

TEST(NumberTexts, AreEmptyOrOneOptionalMinusThenDigitsWithinSixteenBits) {
  // Both ends of the 16-bit range are paired with the number just past them. 70000 cut to 16 bits
  // would be 4464 and look valid, and the twenty nines overflow 64 bits as well, so the range must
  // be checked before anything is narrowed.
  const NumberText rows[] = {
      {"0", true},       {"-1", true},      {"99", true},     {"007", true},   {"-0", true},
      {"32767", true},   {"-32768", true},  {"", true},       {"-", false},    {"0-", false},
      {"5-", false},     {"--1", false},    {"+1", false},    {" 1", false},   {"1 ", false},
      {"1a", false},     {"32768", false},  {"-32769", false}, {"70000", false},
      {"99999999999999999999", false},
  };
  for (const NumberText& row : rows) EXPECT_EQ(IsWholeNumber(row.text), row.whole) << row.text;
}

}  // namespace
