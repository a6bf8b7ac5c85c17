// Whole runs of the launcher on the memory console, one per way through
// the run: the exit code, the exact bytes of "LoadWad.bat" and
// "Pelvorn.CFG", and the messages at their rows and colours.
#include <unistd.h>

#include <sys/stat.h>

#include <clocale>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/memory/memory.h"
#include "launcher/forms.h"
#include "launcher/run.h"
#include "tests/support/alloc_failure.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/launcher_script.h"
#include "tests/support/row_name.h"
#include "tests/support/scratch_dir.h"

namespace {

template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

const std::string kDefaultSettings = Bytes("\x02\0\0\0\x01\0\0\0\x02\0");
// COM port 100, deathmatch -10, skill 5, serial link, IPX players -32768:
// each wider than the two characters its field lets the user type.
const std::string kWideSettings = Bytes("\x64\0\xF6\xFF\x05\0\0\0\x00\x80");
constexpr int kMessageRow = 20;   // console row 21
constexpr int kSettingsRow = 23;  // console row 24
constexpr int kKeyHintRow = 22;   // console row 23, blank once the run ends

// A memory console that keeps the message line as it stood when a chosen
// key was taken, to see a message that a later step erases.
class CheckpointConsole : public con::MemoryConsole {
 public:
  void watchKey(int index) { watched_ = index; }
  const std::string& lineThen() const { return lineThen_; }
  std::uint8_t colourThen() const { return colourThen_; }
  // The count cells of row y from column x as they stood then.
  std::string cellsThen(int x, int y, int count) const {
    std::string cells;
    for (int i = 0; i < count; ++i) cells += static_cast<char>(screenThen_[(y * 80 + x + i) * 2]);
    return cells;
  }

  std::int16_t pollKey() override {
    if (keysLeft() > 0 && taken_++ == watched_) {
      for (int x = 0; x < 80; ++x) lineThen_ += charAt(x, kMessageRow);
      colourThen_ = colourAt(0, kMessageRow);
      screenThen_.assign(con::TextBuffer, con::TextBuffer + con::kBufferBytes);
    }
    return MemoryConsole::pollKey();
  }

 private:
  int watched_ = -1;      // index of the key, from 0; -1 for none
  int taken_ = 0;         // keys taken so far
  std::string lineThen_;  // the message line then
  std::uint8_t colourThen_ = 0;
  // The whole screen then.
  std::vector<std::uint8_t> screenThen_ = std::vector<std::uint8_t>(con::kBufferBytes);
};

bool scriptRanDry = false;
void NoteDryScript() { scriptRanDry = true; }

// The text of a row, cut after its last non-blank.
std::string RowText(int y) {
  std::string text;
  for (int x = 0; x < 80; ++x) text += con::MemoryConsole::charAt(x, y);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Fails unless row y shows the text at its left end, every cell in the colour.
void ExpectLine(int y, const std::string& text, std::uint8_t colour) {
  EXPECT_EQ(RowText(y), text) << "row " << y;
  for (int x = 0; x < 80; ++x) {
    if (con::MemoryConsole::colourAt(x, y) != colour) {
      ADD_FAILURE() << "row " << y << " column " << x << " has colour " << std::hex
                    << int(con::MemoryConsole::colourAt(x, y)) << ", not " << int(colour);
      return;
    }
  }
}

class LauncherRun : public ::testing::Test {
 protected:
  void SetUp() override {
    scriptRanDry = false;
    console.setDryHandler(NoteDryScript);
    con::installBackend(&console);
    WriteFile("A.WAD", "PWAD....E2M7....");
    WriteFile("B.WAD", "PWAD");
    WriteFile("NOCODE.WAD", "PWAD with no level code in it");
    // Names that are no regular file: opened as files they would block or
    // never end.
    ASSERT_EQ(mkfifo("FIFO.WAD", 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", "ZERO.WAD"), 0);
  }
  void TearDown() override { con::installBackend(nullptr); }

  // Runs the launcher with these arguments after the program's name.
  int Run(const std::vector<std::string>& args, const std::string& keys) {
    return RunLauncherWith(console, args, keys);
  }

  ScratchDir scratch;
  CheckpointConsole console;
};

struct Flow {
  const char* name;
  std::optional<std::string> settingsBefore;  // Pelvorn.CFG at the start, if any
  std::vector<std::string> args;
  const char* keys;
  int exitCode;
  std::optional<std::string> batch;     // LoadWad.bat at the end; none: no file
  std::optional<std::string> settings;  // Pelvorn.CFG at the end
  const char* message;                  // row 21; "" cleared in the normal attribute
  const char* settingsMessage;          // row 24
};

void PrintTo(const Flow& flow, std::ostream* out) { *out << flow.name; }

const char* kLoadMessage = "Couldn't Load Config File !";
const char* kNoCode = "Couldn't Find Level Code. Set To Defaults Of E 1 M 1.";

const Flow kFlows[] = {
    {"EscOnFirstForm", std::nullopt, {"A.WAD"}, "{ESC}", 1, std::nullopt, std::nullopt, "",
     kLoadMessage},
    {"OpenFailureThenEsc", kDefaultSettings, {"MISSING.WAD"}, "{ENTER}{ESC}", 1, std::nullopt,
     kDefaultSettings, "", ""},
    {"NoLevelCodeThenAccept", std::nullopt, {"NOCODE.WAD"}, "{ENTER}{ENTER}", 0,
     "SERsetup -COM2 -SKILL 1 -WARP 1 1 -FILE NOCODE.WAD    ", kDefaultSettings, kNoCode,
     kLoadMessage},
    {"CodeFoundThenEscOnSecondForm", std::nullopt, {"A.WAD"}, "{ENTER}{ESC}", 1, std::nullopt,
     std::nullopt, "", kLoadMessage},
    {"CodeFoundThenAccept", std::nullopt, {"A.WAD"}, "{ENTER}{ENTER}", 0,
     "SERsetup -COM2 -SKILL 1 -WARP 2 7 -FILE A.WAD    ", kDefaultSettings, "", kLoadMessage},
    {"OpenFailureThenCorrectedName", kDefaultSettings, {"MISSING.WAD"},
     "{ENTER}{END}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}A.WAD{ENTER}{ENTER}", 0,
     "SERsetup -COM2 -SKILL 1 -WARP 2 7 -FILE A.WAD    ", kDefaultSettings, "", ""},
    {"NameTypedOnTheForm", kDefaultSettings, {}, "A.WAD{TAB}B.WAD{ENTER}{ENTER}", 0,
     "SERsetup -COM2 -SKILL 1 -WARP 2 7 -FILE A.WAD B.WAD   ", kDefaultSettings, "", ""},
    {"IpxExample", Bytes("\x02\0\xFF\xFF\x04\0\xFF\xFF\x04\0"), {"A.WAD", "B.WAD"},
     "{ENTER}{ENTER}", 0, "IPXsetup -NODES 4 -SKILL 4 -DEATHMATCH -WARP 2 7 -FILE A.WAD B.WAD   ",
     Bytes("\x02\0\xFF\xFF\x04\0\xFF\xFF\x04\0"), "", ""},
    {"ShortSettingsFile", Bytes("\x03\0\xFF\xFF"), {"A.WAD"}, "{ENTER}{ENTER}", 0,
     "SERsetup -COM3 -SKILL 1 -DEATHMATCH -WARP 2 7 -FILE A.WAD    ",
     Bytes("\x03\0\xFF\xFF\x01\0\0\0\x02\0"), "", ""},
    {"SecondFormEdited", kDefaultSettings, {"A.WAD"},
     // Level 12 (a third digit does not fit), skill 3, deathmatch -1, COM
     // port 0, IPX players 3; still the serial link. The cursor keeps its
     // cell from field to field, so Home first.
     "{ENTER}{TAB}{END}{BS}123{TAB}{HOME}{DEL}3{TAB}{HOME}{DEL}-1{TAB}{HOME}{DEL}0{TAB}{TAB}"
     "{HOME}{DEL}3{ENTER}", 0,
     "SERsetup -COM0 -SKILL 3 -DEATHMATCH -WARP 2 12 -FILE A.WAD    ",
     Bytes("\0\0\xFF\xFF\x03\0\0\0\x03\0"), "", ""},
    {"FiveArgumentsUseFour", kDefaultSettings, {"A.WAD", "B", "C", "D", "E"}, "{ENTER}{ENTER}", 0,
     "SERsetup -COM2 -SKILL 1 -WARP 2 7 -FILE A.WAD B C D ", kDefaultSettings, "", ""},
    {"PercentInName", kDefaultSettings, {"A.WAD", "50%OFF"}, "{ENTER}{ENTER}", 0,
     "SERsetup -COM2 -SKILL 1 -WARP 2 7 -FILE A.WAD 50%%OFF   ", kDefaultSettings, "", ""},
    {"RefusedNameCorrected", kDefaultSettings, {"A.WAD", "B|X"},
     // The refused second field is current: End, two Backspaces and C make it BC.
     "{ENTER}{END}{BS}{BS}C{ENTER}{ENTER}", 0,
     "SERsetup -COM2 -SKILL 1 -WARP 2 7 -FILE A.WAD BC   ", kDefaultSettings, "", ""},
    {"ControlCharactersRefused", kDefaultSettings, {"A.WAD\x1B[2J"},
     "{ENTER}{END}{BS}{BS}{BS}{BS}{ENTER}{ENTER}", 0,
     "SERsetup -COM2 -SKILL 1 -WARP 2 7 -FILE A.WAD    ", kDefaultSettings, "", ""},
    {"BlankInANameRefused", kDefaultSettings, {"A.WAD", "MY FILE.WAD"},
     // The second name is current: Home, Right twice, Delete the blank.
     "{ENTER}{HOME}{RIGHT}{RIGHT}{DEL}{ENTER}{ENTER}", 0,
     "SERsetup -COM2 -SKILL 1 -WARP 2 7 -FILE A.WAD MYFILE.WAD   ", kDefaultSettings, "", ""},
    {"EmptyEpisodeRefused", kDefaultSettings, {"A.WAD"},
     // The episode emptied is refused with its field current; 3 fills it.
     "{ENTER}{END}{BS}{ENTER}3{ENTER}", 0,
     "SERsetup -COM2 -SKILL 1 -WARP 3 7 -FILE A.WAD    ", kDefaultSettings, "", ""},
    {"RefusedLevelCorrected", kDefaultSettings, {"A.WAD"},
     // A '|' in the level is refused with the level field current; the
     // refusal is erased once the form is accepted.
     "{ENTER}{TAB}{END}{BS}|{ENTER}{BS}5{ENTER}", 0,
     "SERsetup -COM2 -SKILL 1 -WARP 2 5 -FILE A.WAD    ", kDefaultSettings, "", ""},
    {"SeparatorsInEpisodeAndLevelRefused", kDefaultSettings, {"A.WAD"},
     // DOS would split the line at ',' and ';=' as at a blank.
     "{ENTER}{END}{BS}%,{TAB}{END}{BS};={ENTER}{END}{BS}{BS}3{ENTER}{END}{BS}{BS}5{ENTER}", 0,
     "SERsetup -COM2 -SKILL 1 -WARP 3 5 -FILE A.WAD    ", kDefaultSettings, "", ""},
    {"EmptiedComPortIsZero", kDefaultSettings, {"A.WAD"},
     "{ENTER}{TAB}{TAB}{TAB}{TAB}{HOME}{DEL}{ENTER}", 0,
     "SERsetup -COM0 -SKILL 1 -WARP 2 7 -FILE A.WAD    ", Bytes("\0\0\0\0\x01\0\0\0\x02\0"), "", ""},
    {"WideSettingsKeptWhole", kWideSettings, {"A.WAD"}, "{ENTER}{ENTER}", 0,
     "SERsetup -COM100 -SKILL 5 -DEATHMATCH -WARP 2 7 -FILE A.WAD    ", kWideSettings, "", ""},
    {"SettingsCannotBeSaved", std::nullopt, {"A.WAD"}, "{ENTER}{ENTER}", 0,
     "SERsetup -COM2 -SKILL 1 -WARP 2 7 -FILE A.WAD    ", std::nullopt, "",
     "Couldn't Save Config File !"},
};

class LauncherFlow : public LauncherRun, public ::testing::WithParamInterface<Flow> {};

TEST_P(LauncherFlow, EndsWithItsCodeFilesAndMessages) {
  const Flow& flow = GetParam();
  if (flow.settingsBefore) WriteFile("Pelvorn.CFG", *flow.settingsBefore);
  // A settings file that cannot be written: a directory of that name.
  const bool unsavable = std::string(flow.settingsMessage) == "Couldn't Save Config File !";
  if (unsavable) {
    ASSERT_EQ(mkdir("Pelvorn.CFG", 0700), 0);
  }

  EXPECT_EQ(Run(flow.args, flow.keys), flow.exitCode);
  EXPECT_FALSE(scriptRanDry);
  EXPECT_EQ(console.keysLeft(), 0u);
  EXPECT_EQ(FileBytes("LoadWad.bat"), flow.batch);
  if (!unsavable) {
    EXPECT_EQ(FileBytes("Pelvorn.CFG"), flow.settings);
  }
  if (*flow.message == '\0') {
    ExpectLine(kMessageRow, "", 0x07);
  } else {
    ExpectLine(kMessageRow, flow.message, 0x4F);
  }
  EXPECT_EQ(RowText(kSettingsRow), flow.settingsMessage);
  ExpectLine(kKeyHintRow, "", 0x07);
}

INSTANTIATE_TEST_SUITE_P(Flows, LauncherFlow, ::testing::ValuesIn(kFlows),
                         RowName());

struct Interim {
  const char* name;
  std::vector<std::string> args;
  const char* keys;
  int watchedKey;       // the key before which the message line is read
  const char* message;  // what it showed then, in white on red
};

void PrintTo(const Interim& row, std::ostream* out) { *out << row.name; }

const Interim kInterims[] = {
    {"OpenFailure", {"MISSING.WAD"}, "{ENTER}{ESC}", 1, "Couldn't Open MISSING.WAD File!"},
    {"EmptyName", {}, "{ENTER}{ESC}", 1, "Couldn't Open  File!"},
    {"DirectoryName", {"."}, "{ENTER}{ESC}", 1, "Couldn't Open . File!"},
    {"RefusedPipe", {"A.WAD", "", "x|y"}, "{ENTER}{ESC}", 1, kNameCharacterRefusal},
    {"RefusedRedirection", {"A.WAD>NUL"}, "{ENTER}{ESC}", 1, kNameCharacterRefusal},
    {"RefusedBlank", {"MY FILE.WAD"}, "{ENTER}{ESC}", 1, kNameCharacterRefusal},
    {"RefusedTab", {"A\tB"}, "{ENTER}{ESC}", 1, kNameCharacterRefusal},
    {"RefusedWildcard", {"A?.WAD"}, "{ENTER}{ESC}", 1, kNameCharacterRefusal},
    {"RefusedSeparator", {"A.WAD", "B.WAD,C.WAD"}, "{ENTER}{ESC}", 1, kNameCharacterRefusal},
    {"RefusedDevice", {"A.WAD", "", "", "con.wad"}, "{ENTER}{ESC}", 1, kNameDeviceRefusal},
    {"RefusedDeviceEndingAPath", {"C:\\GAME\\LPT2"}, "{ENTER}{ESC}", 1, kNameDeviceRefusal},
    {"RefusedOption", {"A.WAD", "-NET"}, "{ENTER}{ESC}", 1, kNameDeviceRefusal},
    {"Fifo", {"FIFO.WAD"}, "{ENTER}{ESC}", 1, "Couldn't Open FIFO.WAD File!"},
    {"EndlessDevice", {"ZERO.WAD"}, "{ENTER}{ESC}", 1, "Couldn't Open ZERO.WAD File!"},
    {"TerminalDevice", {"/dev/tty"}, "{ENTER}{ESC}", 1, "Couldn't Open /dev/tty File!"},
    {"MessageStaysWhileTheFormIsBack", {"MISSING.WAD"}, "{ENTER}x{ESC}", 2,
     "Couldn't Open MISSING.WAD File!"},
};

class LauncherInterim : public LauncherRun, public ::testing::WithParamInterface<Interim> {};

TEST_P(LauncherInterim, MessageLineShowsWhyTheFirstFormIsBack) {
  console.watchKey(GetParam().watchedKey);
  EXPECT_EQ(Run(GetParam().args, GetParam().keys), 1);
  std::string expected = GetParam().message;
  expected += std::string(80 - expected.size(), ' ');
  EXPECT_EQ(console.lineThen(), expected);
  EXPECT_EQ(console.colourThen(), 0x4F);
  // Esc at the form ends the run with the line cleared, and no file.
  ExpectLine(kMessageRow, "", 0x07);
  EXPECT_FALSE(FileBytes("LoadWad.bat"));
  EXPECT_FALSE(FileBytes("Pelvorn.CFG"));
}

INSTANTIATE_TEST_SUITE_P(Messages, LauncherInterim, ::testing::ValuesIn(kInterims),
                         RowName());

TEST_F(LauncherRun, RefusedEpisodeSaysWhyOnTheMessageLine) {
  // Keys: Enter, '>' typed into the episode, Enter (refused), then Esc.
  console.watchKey(3);
  EXPECT_EQ(Run({"A.WAD"}, "{ENTER}>{ENTER}{ESC}"), 1);
  std::string expected = kWarpTextRefusal;
  expected += std::string(80 - expected.size(), ' ');
  EXPECT_EQ(console.lineThen(), expected);
  EXPECT_EQ(console.colourThen(), 0x4F);
  EXPECT_FALSE(FileBytes("LoadWad.bat"));
}

TEST_F(LauncherRun, SettingsWiderThanTheirFieldsShowWhole) {
  WriteFile("Pelvorn.CFG", kWideSettings);
  console.watchKey(1);  // the Enter that accepts the second form
  EXPECT_EQ(Run({"A.WAD"}, "{ENTER}{ENTER}"), 0);
  struct Shown {
    int row;
    const char* cells;  // the five cells of the field
  };
  const Shown fields[] = {
      {12, "5    "}, {13, "-10  "}, {15, "100  "}, {16, "0    "}, {17, "-3276"},
  };
  for (const Shown& field : fields) {
    EXPECT_EQ(console.cellsThen(35, field.row, 5), field.cells) << "row " << field.row;
  }
  EXPECT_EQ(FileBytes("Pelvorn.CFG"), kWideSettings);
}

// Opening works, but files may grow only so far: the line never lands (10
// bytes are enough for the settings but not for it), or no byte does. The
// old files then stay as they were.
struct FullDisk {
  const char* name;
  std::size_t sizeLimit;
  std::optional<std::string> batchBefore;     // LoadWad.bat at the start, if any
  std::optional<std::string> settingsBefore;  // Pelvorn.CFG at the start, if any
  std::optional<std::string> batch;           // LoadWad.bat at the end
  std::string settings;                       // Pelvorn.CFG at the end
};

void PrintTo(const FullDisk& row, std::ostream* out) { *out << row.name; }

const FullDisk kFullDisks[] = {
    {"RoomForTheSettingsAlone", 10, std::nullopt, std::nullopt, std::nullopt, kDefaultSettings},
    {"NoByteLandsAndTheOldFilesStay", 0, "old line", kWideSettings, "old line", kWideSettings},
};

class LauncherFullDisk : public LauncherRun, public ::testing::WithParamInterface<FullDisk> {};

TEST_P(LauncherFullDisk, EndsWithTwoAndKeepsWhatDidNotLand) {
  const FullDisk& row = GetParam();
  if (row.batchBefore) WriteFile("LoadWad.bat", *row.batchBefore);
  if (row.settingsBefore) WriteFile("Pelvorn.CFG", *row.settingsBefore);
  int code = -1;
  {
    FileSizeLimit limit(row.sizeLimit);
    code = Run({"A.WAD"}, "{ENTER}{ENTER}");
  }
  EXPECT_EQ(code, 2);
  ExpectLine(kMessageRow, "Couldn't Write LoadWad.bat File!", 0x4F);
  EXPECT_EQ(FileBytes("LoadWad.bat"), row.batch);
  EXPECT_EQ(FileBytes("Pelvorn.CFG"), row.settings);
}

INSTANTIATE_TEST_SUITE_P(Limits, LauncherFullDisk, ::testing::ValuesIn(kFullDisks),
                         RowName());

// Ends the test program when a run hangs, rather than the whole suite.
class HangGuard {
 public:
  HangGuard() { alarm(30); }
  ~HangGuard() { alarm(0); }
};

struct SpecialFile {
  const char* name;
  void (*make)(const char* fileName);
};

void PrintTo(const SpecialFile& row, std::ostream* out) { *out << row.name; }

void MakeFifo(const char* fileName) { ASSERT_EQ(mkfifo(fileName, 0600), 0); }
void MakeDeviceLink(const char* fileName) { ASSERT_EQ(symlink("/dev/null", fileName), 0); }
void MakeDirectory(const char* fileName) { ASSERT_EQ(mkdir(fileName, 0700), 0); }

const SpecialFile kSpecialFiles[] = {
    {"Fifo", MakeFifo}, {"Device", MakeDeviceLink}, {"Directory", MakeDirectory}};

class LauncherSpecialFile : public LauncherRun, public ::testing::WithParamInterface<SpecialFile> {};

TEST_P(LauncherSpecialFile, AsTheBatchFileEndsWithTwoAndStillSaves) {
  HangGuard guard;
  GetParam().make("LoadWad.bat");
  EXPECT_EQ(Run({"A.WAD"}, "{ENTER}{ENTER}"), 2);
  ExpectLine(kMessageRow, "Couldn't Write LoadWad.bat File!", 0x4F);
  EXPECT_EQ(FileBytes("Pelvorn.CFG"), kDefaultSettings);
}

TEST_P(LauncherSpecialFile, AsTheSettingsFileIsNeitherLoadedNorWritten) {
  HangGuard guard;
  GetParam().make("Pelvorn.CFG");
  EXPECT_EQ(Run({"A.WAD"}, "{ENTER}{ENTER}"), 0);
  EXPECT_EQ(FileBytes("LoadWad.bat"), "SERsetup -COM2 -SKILL 1 -WARP 2 7 -FILE A.WAD    ");
  // The load message came first on the same row; the save message replaced it.
  EXPECT_EQ(RowText(kSettingsRow), "Couldn't Save Config File !");
}

INSTANTIATE_TEST_SUITE_P(Files, LauncherSpecialFile, ::testing::ValuesIn(kSpecialFiles),
                         RowName());

// A name given in the locale's encoding shows as its code page glyphs, opens
// the file the host spells that way, and reaches the batch file as DOS
// spells it.
TEST_F(LauncherRun, NamesInTheLocaleOpenTheirFileAndReachTheBatchFileInTheCodePage) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  WriteFile("caf\xC3\xA9.wad", "PWAD E3M5");
  WriteFile("\xC3\xBC.wad", "PWAD");
  console.watchKey(0);
  const int fromTheCommandLine = Run({"caf\xC3\xA9.wad"}, "{ENTER}{ENTER}");
  const char shownCharacter = con::MemoryConsole::charAt(35 + 3, 5);
  const auto batchFromTheCommandLine = FileBytes("LoadWad.bat");
  // Typed on the form: the key of the code page's u umlaut.
  const int typed = Run({"caf\xC3\xA9.wad"}, "{TAB}\x81.wad{ENTER}{ENTER}");
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(fromTheCommandLine, 0);
  EXPECT_EQ(shownCharacter, '\x82') << "the field shows the code page's e acute";
  EXPECT_EQ(batchFromTheCommandLine, "SERsetup -COM2 -SKILL 1 -WARP 3 5 -FILE caf\x82.wad    ");
  EXPECT_EQ(typed, 0);
  EXPECT_EQ(FileBytes("LoadWad.bat"), "SERsetup -COM2 -SKILL 1 -WARP 3 5 -FILE caf\x82.wad \x81.wad   ");
}

TEST_F(LauncherRun, FilesAreWrittenThroughASymbolicLink) {
  ASSERT_EQ(symlink("kept.bat", "LoadWad.bat"), 0);
  ASSERT_EQ(symlink("kept.cfg", "Pelvorn.CFG"), 0);
  EXPECT_EQ(Run({"A.WAD"}, "{ENTER}{ENTER}"), 0);
  EXPECT_EQ(FileBytes("kept.bat"), "SERsetup -COM2 -SKILL 1 -WARP 2 7 -FILE A.WAD    ");
  EXPECT_EQ(FileBytes("kept.cfg"), kDefaultSettings);
}

TEST_F(LauncherRun, ShorterLineLeavesNothingOfALongerOldBatchFile) {
  WriteFile("LoadWad.bat", std::string(300, 'x'));
  EXPECT_EQ(Run({"A.WAD"}, "{ENTER}{ENTER}"), 0);
  EXPECT_EQ(FileBytes("LoadWad.bat"), "SERsetup -COM2 -SKILL 1 -WARP 2 7 -FILE A.WAD    ");
}

TEST_F(LauncherRun, ExistingBatchFileIsKeptWhenCancelled) {
  WriteFile("LoadWad.bat", "old line");
  EXPECT_EQ(Run({"A.WAD"}, "{ENTER}{ESC}"), 1);
  EXPECT_EQ(FileBytes("LoadWad.bat"), "old line");
}

// DOS reads at most 127 characters of a batch line; the message says when
// the line reaches past them with more than the blanks it ends with, and
// counts every byte of the file. The line is 46 characters up to the first
// add-on, and each add-on takes its blank.
struct LongLine {
  const char* name;
  std::vector<std::string> addOns;
  std::size_t bytes;    // the line's length
  const char* message;  // row 21; "" cleared in the normal attribute
};

void PrintTo(const LongLine& row, std::ostream* out) { *out << row.name; }

const LongLine kLongLines[] = {
    {"LongerThanDosReadsIsWrittenWholeAndShown",
     {std::string(40, 'N'), std::string(40, 'N'), std::string(40, 'N')},
     169,
     "LoadWad.bat Line Is 169 Characters: DOS Cuts It At 127!"},
    // 46 + 51 + 31 characters up to the empty last add-on: 127 without the
    // two blanks that end the line.
    {"LongerOnlyByItsTrailingBlanksIsNotShown", {std::string(50, 'N'), std::string(30, 'N')}, 129, ""},
    {"OfExactly127IsNotShown", {std::string(50, 'N'), std::string(28, 'N')}, 127, ""},
};

class LauncherLongLine : public LauncherRun, public ::testing::WithParamInterface<LongLine> {};

TEST_P(LauncherLongLine, IsWrittenWholeAndShownOnlyPast127) {
  const LongLine& row = GetParam();
  std::vector<std::string> args = {"A.WAD"};
  std::string line = "SERsetup -COM2 -SKILL 1 -WARP 2 7 -FILE A.WAD ";
  ASSERT_EQ(line.size(), 46u);
  for (const std::string& addOn : row.addOns) {
    args.push_back(addOn);
    line += addOn + " ";
  }
  line += std::string(3 - row.addOns.size(), ' ');  // the empty add-ons' blanks
  EXPECT_EQ(Run(args, "{ENTER}{ENTER}"), 0);
  ASSERT_EQ(line.size(), row.bytes);
  EXPECT_EQ(FileBytes("LoadWad.bat"), line);
  if (*row.message == '\0') {
    ExpectLine(kMessageRow, "", 0x07);
  } else {
    ExpectLine(kMessageRow, row.message, 0x4F);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, LauncherLongLine, ::testing::ValuesIn(kLongLines),
                         RowName());

TEST_F(LauncherRun, CommandLineNameLongerThanFiftyIsCutToFifty) {
  const std::string fifty = std::string(46, 'L') + ".WAD";
  WriteFile(fifty.c_str(), "E3M3");
  EXPECT_EQ(Run({fifty + "TOOLONG"}, "{ENTER}{ENTER}"), 0);
  EXPECT_EQ(FileBytes("LoadWad.bat"),
            "SERsetup -COM2 -SKILL 1 -WARP 3 3 -FILE " + fifty + "    ");
}

// Every nothrow allocation of an accepted run, failed in turn: the run ends
// as accepted with the exact line, or as cancelled with no file, and the
// sanitizer build sees no leak and no double release.
TEST_F(LauncherRun, SurvivesEveryFailedAllocation) {
  AllocFailure::reset();
  ASSERT_EQ(Run({"A.WAD"}, "{ENTER}{ENTER}"), 0);
  const long allocations = AllocFailure::count();
  ASSERT_GT(allocations, 10);
  int cancelled = 0;
  for (long n = 1; n <= allocations; ++n) {
    unlink("LoadWad.bat");
    unlink("Pelvorn.CFG");
    int code;
    {
      ScopedAllocFailure failure(n);
      code = Run({"A.WAD"}, "{ENTER}{ENTER}{ENTER}{ENTER}");
    }
    while (console.keysLeft() > 0) console.pollKey();
    SCOPED_TRACE("allocation " + std::to_string(n));
    ASSERT_TRUE(code == 0 || code == 1) << code;
    if (code == 1) {
      ++cancelled;
      EXPECT_FALSE(FileBytes("LoadWad.bat"));
      EXPECT_FALSE(FileBytes("Pelvorn.CFG"));
    } else {
      const std::optional<std::string> batch = FileBytes("LoadWad.bat");
      ASSERT_TRUE(batch);
      EXPECT_EQ(batch->substr(0, 9), "SERsetup ");
      EXPECT_EQ(FileBytes("Pelvorn.CFG"), kDefaultSettings);
    }
  }
  // Both ways out were taken: a name buffer lost ends the run.
  EXPECT_GT(cancelled, 0);
  EXPECT_LT(cancelled, allocations);
}

}  // namespace
