// The maps hint under the second form and the warning after an accepted
// run: the hint's text for sets of maps and names that cannot be opened,
// then whole runs on the memory console with generated WAD files.
#include "launcher/map_hint.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/memory/memory.h"
#include "tests/support/launcher_script.h"
#include "tests/support/row_name.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/wad_bytes.h"

namespace {

using Names = std::vector<std::string>;

// A survey holding these maps, in this order, and these unopened names.
WadMapSurvey Survey(const Names& maps, const std::vector<const char*>& unopened = {}) {
  // Value-initialised, so the two counts start at zero, no map is held and `holdsMainData` is
  // false until `MainData` sets it.
  WadMapSurvey survey{};
  for (const std::string& map : maps) {
    // The code is read through a bare pointer with no length, so eight NULs are appended: a name
    // of any length then has at least eight readable bytes behind the pointer.
    const std::string padded = map + std::string(8, '\0');
    const int code = WadMapCode(reinterpret_cast<const std::uint8_t*>(padded.data()));
    EXPECT_GE(code, 0) << map;
    // A name without a code is reported above and left out here, so a negative code never indexes
    // `held`. A repeated name is dropped as well, which keeps `count` equal to the number of
    // distinct maps.
    if (code < 0 || survey.maps.held[code]) continue;
    survey.maps.held[code] = true;
    // Codes are stored in the order of the names, not sorted. The `NoRunBackwards` row depends on
    // that: E1M2 before E1M1 must stay two separate pieces.
    survey.maps.codes[survey.maps.count++] = static_cast<std::uint8_t>(code);
  }
  for (const char* name : unopened) survey.unopened[survey.unopenedCount++] = name;
  return survey;
}

// Every map name, in code order: E0M0-E9M9, then MAP00-MAP99.
Names EveryMap() {
  Names names;
  for (int code = 0; code < kWadMapCodes; ++code) {
    // The longest names, such as MAP99, have five characters; the sixth byte is for the
    // terminator.
    char name[6];
    WadMapName(code, name);
    names.emplace_back(name);
  }
  return names;
}

// Thirteen pieces that fill the row to its 80th column.
const Names kFullRow = {"E1M1", "E1M3", "E1M5", "E1M7", "E1M9", "E2M1", "E2M3",
                        "E2M5", "E2M7", "E2M9", "E3M1", "MAP01", "MAP03"};

// Takes the names by value, so `kFullRow` itself stays at thirteen pieces for the row that uses it
// unchanged.
Names With(Names names, const std::string& more) {
  names.push_back(more);
  return names;
}

const std::string kFifty(46, 'N');  // with ".WAD", a name of 50 characters

// One survey and the exact text expected for it; an empty text means there is nothing to tell.
struct TextCase {
  const char* name;
  WadMapSurvey survey;
  std::string text;
};

// GoogleTest finds this overload by the argument's type and puts the row's name in its messages
// instead of a dump of the object.
void PrintTo(const TextCase& row, std::ostream* out) { *out << row.name; }

// The widths are chosen against the 80 columns. "Maps In Wads:" takes 13, and each piece adds a
// space and itself: 11 ExMy names (55) and two MAPxx names (12) make exactly 80. With a fourteenth
// map, eleven pieces (68) and " +3 More" (8) give 76, while keeping MAP01 too would need 82. For
// the full set of 200 maps, five runs show 50 and leave 150. E1M9 and E2M0, like E9M9 and MAP00,
// are neighbours in code order but must not be folded.
std::vector<TextCase> TextCases() {
  // Static, so the pointers from `c_str()` that go into the surveys are still valid after this
  // function has returned its rows.
  static const std::string longName = kFifty + ".WAD";
  return {
      {"NothingFound", Survey({}), ""},
      {"RunsFolded",
       Survey({"E1M1", "E1M2", "E1M3", "E1M4", "E1M5", "E1M6", "E1M7", "E1M8", "E1M9", "E2M1",
               "E2M2", "E2M3", "E2M4", "E2M5", "E2M6", "E2M7", "E2M8", "E2M9"}),
       "Maps In Wads: E1M1-E1M9 E2M1-E2M9"},
      {"SingleMapsBesideRuns", Survey({"E1M1", "E1M2", "E1M4", "MAP09", "MAP10", "MAP11"}),
       "Maps In Wads: E1M1-E1M2 E1M4 MAP09-MAP11"},
      {"NoRunAcrossEpisodesOrKinds", Survey({"E1M9", "E2M0", "E9M9", "MAP00"}),
       "Maps In Wads: E1M9 E2M0 E9M9 MAP00"},
      {"NoRunBackwards", Survey({"E1M2", "E1M1", "MAP02", "MAP01"}),
       "Maps In Wads: E1M2 E1M1 MAP02 MAP01"},
      {"FillsTheRowExactly", Survey(kFullRow),
       "Maps In Wads: E1M1 E1M3 E1M5 E1M7 E1M9 E2M1 E2M3 E2M5 E2M7 E2M9 E3M1 MAP01 MAP03"},
      {"OneMoreIsCutWithRoomForMore", Survey(With(kFullRow, "E3M3")),
       "Maps In Wads: E1M1 E1M3 E1M5 E1M7 E1M9 E2M1 E2M3 E2M5 E2M7 E2M9 E3M1 +3 More"},
      {"MoreCountsMapsNotRuns", Survey(EveryMap()),
       "Maps In Wads: E0M0-E0M9 E1M0-E1M9 E2M0-E2M9 E3M0-E3M9 E4M0-E4M9 +150 More"},
      {"UnopenedNamedInstead", Survey({"E1M1"}, {"B.WAD"}), "Can't Open B.WAD"},
      {"SeveralUnopened", Survey({}, {"B.WAD", "D.WAD"}), "Can't Open B.WAD D.WAD"},
      {"LongUnopenedThatFit", Survey({}, {longName.c_str(), "C.WAD", "D.WAD"}),
       "Can't Open " + longName + " C.WAD D.WAD"},
      {"LongUnopenedCutWithMore", Survey({}, {longName.c_str(), longName.c_str(), "D.WAD"}),
       "Can't Open " + longName + " +2 More"},
  };
}

class MapHintText_ : public ::testing::TestWithParam<TextCase> {};

TEST_P(MapHintText_, TellsWhatFitsTheRow) {
  char text[kMapHintBytes];
  MapHintText(GetParam().survey, text);
  EXPECT_EQ(std::string(text), GetParam().text);
  // Checks the row's width on its own, so an expected text that was itself written too long would
  // fail as well.
  EXPECT_LE(std::string(text).size(), 80u);
}

INSTANTIATE_TEST_SUITE_P(Surveys, MapHintText_, ::testing::ValuesIn(TextCases()),
                         RowName());

// Episode and level are kept as text, just as typed into the fields, because how odd input is read
// as a number is part of what these rows test.
struct WarningCase {
  const char* name;
  WadMapSurvey survey;
  const char* episode;
  const char* level;
  const char* warning;  // "" none
};

void PrintTo(const WarningCase& row, std::ostream* out) { *out << row.name; }

// Works on its own copy, so the `episodeOne` passed in stays without the flag for the other rows.
WadMapSurvey MainData(WadMapSurvey survey) {
  survey.holdsMainData = true;
  return survey;
}

constexpr const char* kPlayedE4M1 = "E4M1 Is Not In The Wads: The Game's Own Map Is Played";

// The typed text is compared by its number: "02" and "4" mean E2M4, which is held, so there is no
// warning, and "A" counts as 0 and gives E0M1. A missing map with one-digit numbers is the game's
// own, unless the survey holds main data; then it does not exist. A number such as 12 or -1 does
// not exist either way. No warning is given when the survey holds no ExMy map or when a file could
// not be opened, since the missing map might be in that file.
std::vector<WarningCase> WarningCases() {
  const WadMapSurvey episodeOne = Survey({"E1M1", "E1M2", "E2M4", "MAP01"});
  return {
      {"Held", episodeOne, "1", "2", ""},
      {"ReadAsNumbers", episodeOne, "02", "4", ""},
      {"SignedAsTheSetupProgramReadsIt", episodeOne, "+1", "01", ""},
      {"OtherEpisodeIsTheGamesOwn", episodeOne, "4", "1", kPlayedE4M1},
      {"OtherLevelIsTheGamesOwn", episodeOne, "1", "3",
       "E1M3 Is Not In The Wads: The Game's Own Map Is Played"},
      {"NamedByItsNumbers", episodeOne, "04", "01", kPlayedE4M1},
      {"NotADigitReadsAsNothing", episodeOne, "A", "1",
       "E0M1 Is Not In The Wads: The Game's Own Map Is Played"},
      {"TwoDigitLevelIsNoMapAnywhere", episodeOne, "1", "12",
       "E1M12 Does Not Exist In The Wads Or The Game's Own Data!"},
      {"NegativeEpisodeIsNoMapAnywhere", episodeOne, "-1", "1",
       "E-1M1 Does Not Exist In The Wads Or The Game's Own Data!"},
      {"AMainDataFileKnowsEveryMap", MainData(episodeOne), "4", "1",
       "E4M1 Does Not Exist In The Wads Or The Game's Own Data!"},
      {"AMainDataFileHoldingTheMap", MainData(episodeOne), "2", "04", ""},
      {"OnlyMapNumbersHeld", Survey({"MAP01", "MAP02"}), "4", "1", ""},
      {"NoMapsHeld", Survey({}), "4", "1", ""},
      {"AFileCouldNotBeOpened", Survey({"E1M1"}, {"B.WAD"}), "4", "1", ""},
  };
}

class MapWarning : public ::testing::TestWithParam<WarningCase> {};

TEST_P(MapWarning, SaysWhatTheGameWillDoWithTheNumbersItReads) {
  const WarningCase& row = GetParam();
  char text[kMapHintBytes];
  MapWarningText(row.survey, row.episode, row.level, text);
  EXPECT_EQ(std::string(text), row.warning);
  // The limit is one column less than the 80 allowed for the hint.
  EXPECT_LE(std::string(text).size(), 79u);
}

INSTANTIATE_TEST_SUITE_P(Choices, MapWarning, ::testing::ValuesIn(WarningCases()),
                         RowName());

// Whole runs.

constexpr int kHintRow = 19;
constexpr int kMessageRow = 20;  // console row 21
// Text mode attributes: the high four bits are the background and the low four the foreground, so
// 0x1F is background 1 (blue) with foreground 15 (white).
constexpr std::uint8_t kNormal = 0x07;
constexpr std::uint8_t kWhiteOnBlue = 0x1F;
constexpr std::uint8_t kWhiteOnRed = 0x4F;

// Trailing blanks are cut off. On a blank row the search returns `npos`, and adding 1 wraps it to
// 0, so the result is an empty string.
std::string RowText(int y) {
  std::string text;
  for (int x = 0; x < 80; ++x) text += con::MemoryConsole::charAt(x, y);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Fails unless row y shows the text at its left end in the colour, and the
// rest of the row blank in the colour `rest`.
void ExpectRow(int y, const std::string& text, std::uint8_t colour, std::uint8_t rest) {
  EXPECT_EQ(RowText(y), text) << "row " << y;
  for (int x = 0; x < 80; ++x) {
    // The text's length is where the colour changes. With an empty text `colour` is not used and
    // the whole row must have `rest`.
    const std::uint8_t expected = x < static_cast<int>(text.size()) ? colour : rest;
    if (con::MemoryConsole::colourAt(x, y) != expected) {
      // The row and column are written before `std::hex` and so stay decimal. The colours are cast
      // to int because a `uint8_t` would print as a character.
      ADD_FAILURE() << "row " << y << " column " << x << " has colour " << std::hex
                    << int(con::MemoryConsole::colourAt(x, y)) << ", not " << int(expected);
      // One wrong cell is enough; going on could add up to 80 failures for the same row.
      return;
    }
  }
}

// The length is given because the bytes contain NULs; without it the string would end after the
// first byte.
const std::string kSettings("\x02\0\0\0\x01\0\0\0\x02\0", 10);

// One whole run: the files on disk, the arguments and the key script, then what the screen, the
// exit code and the batch file must be afterwards.
struct HintRun {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
  std::vector<std::string> args;
  const char* keys;
  std::string hint;                  // row 19; "" untouched
  std::uint8_t hintColour;
  int exitCode;
  std::optional<std::string> batch;  // LoadWad.bat at the end; none: no file
  std::string message;               // row 21 at the end; "" cleared
};

void PrintTo(const HintRun& row, std::ostream* out) { *out << row.name; }

// Two episodes of nine maps in a PWAD, so it adds no main data: a map missing from it is still the
// game's own.
const std::string kEpisodesOneAndTwo =
    WadBytes("PWAD", [] {
      std::vector<Lump> lumps = EpisodeLumps(1, 1, 9);
      const std::vector<Lump> two = EpisodeLumps(2, 1, 9);
      lumps.insert(lumps.end(), two.begin(), two.end());
      return lumps;
    }());

// A MAPxx-only IWAD whose lump data holds the bytes "E1M1".
const std::string kMapNumbersWithStrayCode = WadBytes("IWAD", [] {
  std::vector<Lump> lumps = MapNumberLumps(1, 32);
  // The literal is split because a hex escape takes in as many hex digits as follow, and 'E' and
  // '1' are both hex digits. The lump goes to the front, so its stray code is the one the byte
  // scan proposes.
  lumps.insert(lumps.begin(), Lump{"DEMO1", "\x01\x02\x03" "E1M1\x04"});
  return lumps;
}());

const char* kEpisodeHint = "Maps In Wads: E1M1-E1M9 E2M1-E2M9";

// The first {ENTER} accepts the file names and opens the second form on the episode field.
// {END}{BS}4 there turns the proposed 1 into 4, and {TAB} moves on to the level. In the batch text
// each of the four file name places is followed by a space, so one name leaves four trailing
// spaces and two names leave three. {ESC} ends the run with exit code 1 and no batch file.
std::vector<HintRun> HintRuns() {
  // An IWAD, and so main data: in runs that load it, even as the add-on, a missing map is said not
  // to exist instead of being the game's own.
  const std::string ep1 = WadBytes("IWAD", EpisodeLumps(1, 1, 3));
  // E1M3 is also in `ep1`, so the joined hint must count it once: E1M1-E1M3 with E1M3, E1M4 and
  // E2M1 becomes "E1M1-E1M4 E2M1".
  std::vector<Lump> addOn = MapLumps("E1M3");
  for (const char* map : {"E1M4", "E2M1"}) {
    const std::vector<Lump> lumps = MapLumps(map);
    addOn.insert(addOn.end(), lumps.begin(), lumps.end());
  }
  const std::string addOnWad = WadBytes("PWAD", addOn);
  // The header claims far more directory entries than the file can hold. The hint must then stay
  // away, while the byte scan still proposes E1M1.
  const std::string lying = WithCount(WadBytes("PWAD", MapLumps("E1M1")), 0x7FFFFFFF);
  return {
      {"WadMapsFolded", {{"A.WAD", kEpisodesOneAndTwo}}, {"A.WAD"}, "{ENTER}{ENTER}",
       kEpisodeHint, kWhiteOnBlue, 0, "SERsetup -COM2 -SKILL 1 -WARP 1 1 -FILE A.WAD    ", ""},
      {"AddOnMapsJoined", {{"A.WAD", ep1}, {"B.WAD", addOnWad}}, {"A.WAD", "B.WAD"},
       "{ENTER}{ENTER}", "Maps In Wads: E1M1-E1M4 E2M1", kWhiteOnBlue, 0,
       "SERsetup -COM2 -SKILL 1 -WARP 1 1 -FILE A.WAD B.WAD   ", ""},
      // The byte scan still proposes the stray E1M1; the hint tells the maps.
      {"MapNumbersDespiteAStrayCode", {{"A.WAD", kMapNumbersWithStrayCode}}, {"A.WAD"},
       "{ENTER}{ENTER}", "Maps In Wads: MAP01-MAP32", kWhiteOnBlue, 0,
       "SERsetup -COM2 -SKILL 1 -WARP 1 1 -FILE A.WAD    ", ""},
      {"AddOnThatCannotBeOpened", {{"A.WAD", kEpisodesOneAndTwo}}, {"A.WAD", "MISSING.WAD"},
       "{ENTER}{END}{BS}4{ENTER}", "Can't Open MISSING.WAD", kWhiteOnRed, 0,
       "SERsetup -COM2 -SKILL 1 -WARP 4 1 -FILE A.WAD MISSING.WAD   ", ""},
      {"TwoAddOnsThatCannotBeOpened", {{"A.WAD", ep1}}, {"A.WAD", "X.WAD", "", "Y.WAD"},
       "{ENTER}{ESC}", "Can't Open X.WAD Y.WAD", kWhiteOnRed, 1, std::nullopt, ""},
      {"AddOnThatIsADirectory", {{"A.WAD", ep1}}, {"A.WAD", "."}, "{ENTER}{ESC}",
       "Can't Open .", kWhiteOnRed, 1, std::nullopt, ""},
      {"NoDirectoryNoHint", {{"A.WAD", "PWAD....E2M7...."}}, {"A.WAD"}, "{ENTER}{ENTER}", "",
       kNormal, 0, "SERsetup -COM2 -SKILL 1 -WARP 2 7 -FILE A.WAD    ", ""},
      {"LyingHeaderNoHint", {{"A.WAD", lying}}, {"A.WAD"}, "{ENTER}{ENTER}", "", kNormal, 0,
       "SERsetup -COM2 -SKILL 1 -WARP 1 1 -FILE A.WAD    ", ""},
      {"DirectoryWithoutMapsNoHint", {{"A.WAD", WadBytes("PWAD", {{"E1M1SKY", "E2M2"}})}},
       {"A.WAD"}, "{ENTER}{ENTER}", "", kNormal, 0,
       "SERsetup -COM2 -SKILL 1 -WARP 2 2 -FILE A.WAD    ", ""},
      {"AbsentMapWarnedAfterTheFiles", {{"A.WAD", kEpisodesOneAndTwo}}, {"A.WAD"},
       "{ENTER}{END}{BS}4{ENTER}", kEpisodeHint, kWhiteOnBlue, 0,
       "SERsetup -COM2 -SKILL 1 -WARP 4 1 -FILE A.WAD    ", kPlayedE4M1},
      {"AbsentMapOfAMainDataWadDoesNotExist", {{"A.WAD", ep1}, {"B.WAD", addOnWad}}, {"A.WAD", "B.WAD"},
       "{ENTER}{TAB}{END}{BS}5{ENTER}", "Maps In Wads: E1M1-E1M4 E2M1", kWhiteOnBlue, 0,
       "SERsetup -COM2 -SKILL 1 -WARP 1 5 -FILE A.WAD B.WAD   ",
       "E1M5 Does Not Exist In The Wads Or The Game's Own Data!"},
      {"MapOfAnAddOnNotWarned", {{"A.WAD", ep1}, {"B.WAD", addOnWad}}, {"A.WAD", "B.WAD"},
       "{ENTER}{END}{BS}2{ENTER}", "Maps In Wads: E1M1-E1M4 E2M1", kWhiteOnBlue, 0,
       "SERsetup -COM2 -SKILL 1 -WARP 2 1 -FILE A.WAD B.WAD   ", ""},
      {"TwoDigitLevelWarned", {{"A.WAD", kEpisodesOneAndTwo}}, {"A.WAD"},
       "{ENTER}{TAB}{END}2{ENTER}", kEpisodeHint, kWhiteOnBlue, 0,
       "SERsetup -COM2 -SKILL 1 -WARP 1 12 -FILE A.WAD    ",
       "E1M12 Does Not Exist In The Wads Or The Game's Own Data!"},
      {"TwoDigitEpisodeOfAHeldMapNotWarned", {{"A.WAD", kEpisodesOneAndTwo}}, {"A.WAD"},
       "{ENTER}{HOME}0{ENTER}", kEpisodeHint, kWhiteOnBlue, 0,
       "SERsetup -COM2 -SKILL 1 -WARP 01 1 -FILE A.WAD    ", ""},
      {"AbsentMapBesideAMainDataAddOnDoesNotExist",
       {{"A.WAD", kEpisodesOneAndTwo}, {"B.WAD", ep1}}, {"A.WAD", "B.WAD"},
       "{ENTER}{END}{BS}4{ENTER}", kEpisodeHint, kWhiteOnBlue, 0,
       "SERsetup -COM2 -SKILL 1 -WARP 4 1 -FILE A.WAD B.WAD   ",
       "E4M1 Does Not Exist In The Wads Or The Game's Own Data!"},
      {"MapNumbersOnlyNotWarned", {{"A.WAD", kMapNumbersWithStrayCode}}, {"A.WAD"},
       "{ENTER}{END}{BS}4{ENTER}", "Maps In Wads: MAP01-MAP32", kWhiteOnBlue, 0,
       "SERsetup -COM2 -SKILL 1 -WARP 4 1 -FILE A.WAD    ", ""},
      {"CancelledRunNotWarned", {{"A.WAD", kEpisodesOneAndTwo}}, {"A.WAD"},
       "{ENTER}{END}{BS}4{ESC}", kEpisodeHint, kWhiteOnBlue, 1, std::nullopt, ""},
  };
}

// Shared setting of the whole runs: a scratch directory, the memory console as the backend and a
// settings file.
class MapHintRunBase : public ::testing::Test {
 protected:
  void SetUp() override {
    // A script that is too short fails the test with a clear message when the launcher asks for
    // one more key.
    console.setDryHandler([] { ADD_FAILURE() << "the key script ran dry"; });
    con::installBackend(&console);
    WriteFile("Pelvorn.CFG", kSettings);
  }
  // Runs before the members are destroyed, so the backend pointer never refers to a dead console.
  void TearDown() override { con::installBackend(nullptr); }

  ScratchDir scratch;
  con::MemoryConsole console;
};

// The base is already a `Test`, so only the parameter interface is added; `TestWithParam` would
// bring in a second `Test` base.
class MapHintRun : public MapHintRunBase, public ::testing::WithParamInterface<HintRun> {};

TEST_P(MapHintRun, ShowsTheMapsAndWarnsOfAnAbsentOne) {
  const HintRun& row = GetParam();
  for (const auto& [name, bytes] : row.files) WriteFile(name.c_str(), bytes);
  EXPECT_EQ(RunLauncherWith(console, row.args, row.keys), row.exitCode);
  // Together with the dry handler this pins the script exactly: no key missing and none left over.
  EXPECT_EQ(console.keysLeft(), 0u);
  ExpectRow(kHintRow, row.hint, row.hintColour, kNormal);
  // Both sides may be empty: a row with `nullopt` passes only if no batch file was written.
  EXPECT_EQ(FileBytes("LoadWad.bat"), row.batch);
  if (row.message.empty()) {
    ExpectRow(kMessageRow, "", kNormal, kNormal);
  } else {
    // A message colours its row to the right edge, unlike the hint, where the colour ends with the
    // text.
    ExpectRow(kMessageRow, row.message, kWhiteOnRed, kWhiteOnRed);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, MapHintRun, ::testing::ValuesIn(HintRuns()),
                         RowName());

// A separate fixture without a parameter, since `TEST_F` cannot be used on a parameterised one.
class MapHintRunAlone : public MapHintRunBase {};

TEST_F(MapHintRunAlone, BatchFileMessageComesBeforeTheWarning) {
  WriteFile("A.WAD", kEpisodesOneAndTwo);
  // A directory with the batch file's name makes opening it for writing fail. The keys below also
  // choose the absent E4M1, so both messages are due and only the write failure may show.
  ASSERT_EQ(mkdir("LoadWad.bat", 0700), 0);
  EXPECT_EQ(RunLauncherWith(console, {"A.WAD"}, "{ENTER}{END}{BS}4{ENTER}"), 2);
  ExpectRow(kMessageRow, "Couldn't Write LoadWad.bat File!", kWhiteOnRed, kWhiteOnRed);
}

TEST_F(MapHintRunAlone, HintTellsOfTheNameFinallyAccepted) {
  // The first pass names a file that cannot be opened; the hint is of the
  // corrected name.
  WriteFile("A.WAD", kEpisodesOneAndTwo);
  // The five {BS} remove the five characters of X.WAD before A.WAD is typed. {ENTER} accepts the
  // corrected name, and {ESC} leaves the second form, hence exit code 1.
  EXPECT_EQ(RunLauncherWith(console, {"X.WAD"}, "{ENTER}{END}{BS}{BS}{BS}{BS}{BS}A.WAD{ENTER}{ESC}"),
            1);
  // The blue map list, not a red "Can't Open X.WAD", shows that nothing of the first pass is left
  // in the hint.
  ExpectRow(kHintRow, kEpisodeHint, kWhiteOnBlue, kNormal);
}

}  // namespace
