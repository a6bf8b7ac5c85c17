// The shipped launcher in a real terminal: it runs in a shell inside tmux at
// 80 x 25 (tests/support/tmux_session.h drives it), in a scratch folder of
// its own; the tests check the screen, its colours, the files and the exit
// code the shell reports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/row_name.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tmux_session.h"

namespace {

// Terminal colours (ANSI order) of the PC colours the forms use.
constexpr int kBrightWhite = 15;
constexpr int kTerminalGreen = 2;  // PC 2
constexpr int kTerminalBlue = 4;   // PC 1
constexpr int kTerminalRed = 1;    // PC 4
constexpr int kTerminalGrey = 7;   // PC 7
constexpr int kTerminalBlack = 0;  // PC 0

const char kWadWithCode[] = "PWAD\x01\0\0\0\x0C\0\0\0\x0C\0\0\0\0\0\0\0E2M4\0\0\0\0";
const std::string kDefaultSettings("\x02\0\0\0\x01\0\0\0\x02\0", 10);
// The line of keys a waiting form shows on row 22, in the terminal's own colours.
const char kKeyHint[] = "Enter Accept  Esc Cancel  Tab/Arrows Move  Ins Overwrite";

class LauncherInTerminal : public tmux::TmuxTest {
 protected:
  LauncherInTerminal() : TmuxTest("e2e") {}

  void SetUp() override {
    TmuxTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::ofstream(path("A.WAD"), std::ios::binary).write(kWadWithCode, sizeof kWadWithCode - 1);
  }

  // Starts the launcher in the scratch folder with these arguments; the
  // shell then shows "exit=N" and keeps the terminal modes in "after".
  // `environment` goes before the command, as "TERM=vt100".
  void start(const std::string& arguments, const std::string& environment = "") {
    const std::string command = "cd " + tmux::Quote(dir()) + " && stty -g >before; sh -c " +
                                tmux::Quote("echo $$ >pid; exec env " + environment + " " +
                                            std::string(VORLAN_PATH) + " " + arguments +
                                            " 2>errors") +
                                "; echo exit=$?; stty -g >after";
    typeLine(command);
    ASSERT_TRUE(waitForText(27, 2, "Vorlan V1.0")) << "no first form; " << errors();
  }

  // Enter on the first form; whether the second form came up.
  bool toSecondForm() {
    sendKeys("Enter");
    return waitForText(0, 17, "Enter N.0 Players For IPX    :");
  }

  // The second form shows the episode and level with the default settings;
  // Enter accepts it and the run ends with 0.
  void acceptSecondForm(const char* episode, const char* level) {
    expectSecondForm(episode, level);
    sendKeys("Enter");
    expectEndedRestored(0);
  }

  // How many bytes typed wait unread in the pane's terminal; -1 when it
  // cannot be looked at.
  int typedAhead() {
    std::string terminal = tmux("display-message -p -t e2e '#{pane_tty}'");
    while (!terminal.empty() && terminal.back() == '\n') terminal.pop_back();
    const int fd = open(terminal.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    int count = -1;
    if (ioctl(fd, TIOCINQ, &count) != 0) count = -1;
    close(fd);
    return count;
  }

  void expectNoFiles() {
    EXPECT_FALSE(FileBytes(path("LoadWad.bat")));
    EXPECT_FALSE(FileBytes(path("Pelvorn.CFG")));
  }

  // Every cell of the stretch shows these colours.
  void expectColours(int x, int y, int count, int foreground, int background) {
    const tmux::Screen cells = screen();
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(cells[y][x + i].foreground, foreground) << "cell " << x + i << "," << y;
      EXPECT_EQ(cells[y][x + i].background, background) << "cell " << x + i << "," << y;
    }
  }

  void expectFirstForm(const std::string& wadName) {
    const std::vector<std::string> shown = lines();
    ASSERT_GE(shown.size(), 9u);
    EXPECT_EQ(shown[2], std::string(27, ' ') + "Vorlan V1.0");
    EXPECT_EQ(shown[3], std::string(28, ' ') + "Written By Merrowick");
    EXPECT_EQ(shown[5], "Enter Wad File Name" + std::string(16, ' ') + wadName);
    EXPECT_EQ(shown[6], "Enter Wad Additon 1");
    EXPECT_EQ(shown[7], "Enter Wad Additon 2");
    EXPECT_EQ(shown[8], "Enter Wad Additon 3");
    expectColours(27, 2, 11, kBrightWhite, kTerminalGreen);
    expectColours(28, 3, 20, kBrightWhite, kTerminalGreen);
    for (int y = 5; y <= 8; ++y) {
      expectColours(0, y, 19, kBrightWhite, kTerminalBlue);
      expectColours(35, y, 40, kBrightWhite, kTerminalRed);
    }
    expectKeyHint();
  }

  void expectKeyHint() {
    const std::vector<std::string> shown = lines();
    ASSERT_GE(shown.size(), 23u);
    EXPECT_EQ(shown[22], kKeyHint);
    expectColours(0, 22, 56, kTerminalGrey, kTerminalBlack);
  }

  void expectSecondForm(const char* episode, const char* level) {
    const char* prompts[] = {"Current Episode              :", "Current Level                :",
                             "Enter 1 - 5 For Skill        :", "Enter -1 For Death Match     :",
                             "Enter Com Port               :", "Enter -1 For IPX, 0 For NULL :",
                             "Enter N.0 Players For IPX    :"};
    const char* values[] = {episode, level, "1", "0", "2", "0", "2"};
    const int places[] = {10, 11, 12, 13, 15, 16, 17};
    const std::vector<std::string> shown = lines();
    ASSERT_GE(shown.size(), 18u);
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(shown[places[i]], std::string(prompts[i]) + "     " + values[i]);
      expectColours(0, places[i], 30, kBrightWhite, kTerminalBlue);
      expectColours(35, places[i], 5, kBrightWhite, kTerminalRed);
    }
    EXPECT_EQ(shown[14], "");
    expectKeyHint();
  }
};

TEST_F(LauncherInTerminal, AcceptedRunWritesBothFiles) {
  start("A.WAD");
  expectFirstForm("A.WAD");
  ASSERT_TRUE(toSecondForm());
  acceptSecondForm("2", "4");
  EXPECT_EQ(FileBytes(path("LoadWad.bat")), "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE A.WAD    ");
  EXPECT_EQ(FileBytes(path("Pelvorn.CFG")), kDefaultSettings);
  // The last screen stays, the shell's lines below it: the load message on
  // the last row the launcher used, and both forms above.
  const std::vector<std::string> shown = lines();
  int exitRow = 0;
  while (exitRow < static_cast<int>(shown.size()) && shown[exitRow] != "exit=0") ++exitRow;
  ASSERT_GE(exitRow, 22);
  // The launcher's row 24 is right above; the shell may have scrolled.
  const int shift = 24 - exitRow;
  EXPECT_EQ(shown[23 - shift], "Couldn't Load Config File !");
  EXPECT_EQ(shown[22 - shift], "") << "the keys' hint is gone";
  EXPECT_EQ(shown[10 - shift], "Current Episode              :     2");
  EXPECT_EQ(shown[5 - shift], "Enter Wad File Name" + std::string(16, ' ') + "A.WAD");
}

// Enter on the second form, with the next command typed at once behind it:
// the files are written and the shell still gets the command.
TEST_F(LauncherInTerminal, ACommandTypedBehindTheLastEnterReachesTheShell) {
  typeLine("cd " + tmux::Quote(dir()) + " && stty -g >before");
  typeLine(std::string(VORLAN_PATH) + " A.WAD 2>errors");
  ASSERT_TRUE(waitForText(27, 2, "Vorlan V1.0")) << "no first form; " << errors();
  ASSERT_TRUE(toSecondForm());
  sendBurst("\recho; echo exit=$?; stty -g >after\r");
  expectEndedRestored(0);
  EXPECT_EQ(FileBytes(path("LoadWad.bat")), "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE A.WAD    ");
}

// Without colours the heading, prompts and fields stand out in reverse
// video (bright text in bold), and an empty field still shows its width.
TEST_F(LauncherInTerminal, MonochromeTerminalShowsFieldsInReverseVideo) {
  start("A.WAD", "TERM=vt100");
  const tmux::Screen cells = screen();
  const struct {
    const char* what;
    int x, y, count;
  } stretches[] = {{"heading", 27, 2, 11}, {"prompt", 0, 5, 19}, {"first field", 35, 5, 40},
                   {"empty add-on field", 35, 8, 40}};
  for (const auto& stretch : stretches) {
    for (int i = 0; i < stretch.count; ++i) {
      const tmux::Cell& cell = cells[stretch.y][stretch.x + i];
      EXPECT_TRUE(cell.reverse && cell.bold) << stretch.what << ", cell " << stretch.x + i;
    }
  }
  EXPECT_FALSE(cells[5][34].reverse) << "the black gap between prompt and field";
  sendKeys("Escape");
  expectEndedRestored(1);
}

// Enter typed while the terminal is too small accepts no form the user
// cannot see: the keys wait until the forms show again, then count.
TEST_F(LauncherInTerminal, TooSmallATerminalHoldsTheKeysUntilTheFormsShow) {
  start("A.WAD");
  const pid_t pid = waitForPid();
  tmux("resize-window -t e2e -x 79 -y 25");
  const std::string notice = std::string(19, ' ') + "Terminal Is 79 x 25: Vorlan Needs 80 x 24";
  ASSERT_EQ(waitForLine(notice), 12);
  sendKeys("Enter Enter");
  // Both wait in the terminal, unread, while the launcher sleeps with no
  // time limit: it does not look at what is typed. Taken, the two would
  // end the run.
  EXPECT_TRUE(waitFor([&](const std::vector<std::string>&) {
    return typedAhead() >= 2 && tmux::WaitsForInputWithoutLimit(pid);
  })) << "the keys were taken while the forms could not be seen";
  EXPECT_EQ(kill(pid, 0), 0) << "the run ended while the forms could not be seen";
  EXPECT_FALSE(FileBytes(path("LoadWad.bat")));
  tmux("resize-window -t e2e -x 80 -y 25");
  expectEndedRestored(0);
  EXPECT_EQ(FileBytes(path("LoadWad.bat")), "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE A.WAD    ");
}

// A name in the locale's encoding shows as typed and opens its file; the
// batch file holds it as DOS spells it.
TEST_F(LauncherInTerminal, ANameInTheLocaleShowsAndOpensItsFile) {
  std::ofstream(path("caf\xC3\xA9.wad"), std::ios::binary) << "PWAD E3M5";
  start("caf\xC3\xA9.wad", "LC_ALL=C.UTF-8");
  EXPECT_EQ(lines()[5], "Enter Wad File Name" + std::string(16, ' ') + "caf\xC3\xA9.wad");
  ASSERT_TRUE(toSecondForm());
  acceptSecondForm("3", "5");
  EXPECT_EQ(FileBytes(path("LoadWad.bat")), "SERsetup -COM2 -SKILL 1 -WARP 3 5 -FILE caf\x82.wad    ");
}

// Hostile and unlucky use, as a user meets it in a real terminal under sh:
// the message, the exit code, both files and the terminal's modes.
struct HostileCase {
  const char* name;
  const char* prepare;                 // a shell command run in the folder first
  const char* arguments;               // the launcher's command line
  std::vector<std::string> keys;       // send-keys arguments, one call each
  const char* message;                 // a line that must show, from its start
  std::vector<std::string> moreKeys;   // what follows once it shows
  int exitCode;
  std::optional<std::string> batch;    // LoadWad.bat at the end (when a regular file)
  std::optional<std::string> settings; // Pelvorn.CFG at the end (when a regular file)
};

void PrintTo(const HostileCase& row, std::ostream* out) { *out << row.name; }

const std::string kFiftyN(50, 'N');
const std::string kThirtyN(30, 'N');

const HostileCase kHostileCases[] = {
    {"FifoAsTheBatchFile", "mkfifo LoadWad.bat", "A.WAD", {"Enter", "Enter"},
     "Couldn't Write LoadWad.bat File!", {}, 2, std::nullopt, kDefaultSettings},
    {"FifoAsTheSettingsFile", "mkfifo Pelvorn.CFG", "A.WAD", {"Enter", "Enter"},
     "Couldn't Save Config File !", {}, 0,
     "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE A.WAD    ", std::nullopt},
    {"FifoAsTheWad", "mkfifo P.WAD", "P.WAD", {"Enter"}, "Couldn't Open P.WAD File!", {"Escape"},
     1, std::nullopt, std::nullopt},
    {"EndlessDeviceAsTheWad", "ln -s /dev/zero Z.WAD", "Z.WAD", {"Enter"},
     "Couldn't Open Z.WAD File!", {"Escape"}, 1, std::nullopt, std::nullopt},
    {"BlankInAName", "true", "'MY FILE.WAD'", {"Enter"},
     "Wad Names Can't Hold Blanks, | < > , ; = ? * \" Or Control Characters!", {"Escape"}, 1,
     std::nullopt, std::nullopt},
    {"EmptyEpisode", "true", "A.WAD", {"Enter", "End", "BSpace", "Enter"},
     "Episode And Level Can't Be Empty Or Hold Blanks, | < > , ; = ? * \" Or Controls!", {"Escape"},
     1, std::nullopt, std::nullopt},
    {"LongOnlyByItsTrailingBlanks", "true", "A.WAD N N", {"Tab", "End"}, "",
     {"BSpace", "-l " + kFiftyN, "Tab", "BSpace", "-l " + kThirtyN, "Enter", "Enter"}, 0,
     "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE A.WAD " + kFiftyN + " " + kThirtyN + "  ",
     kDefaultSettings},
};

class LauncherHostileUse : public LauncherInTerminal,
                           public ::testing::WithParamInterface<HostileCase> {
 protected:
  // Whether a line of the screen begins with the text.
  bool shows(const std::string& text) {
    return waitFor([&](const std::vector<std::string>& rows) {
      for (const std::string& row : rows) {
        if (row.rfind(text, 0) == 0) return true;
      }
      return false;
    });
  }
};

TEST_P(LauncherHostileUse, EndsClearlyWithTheTerminalRestored) {
  const HostileCase& c = GetParam();
  tmux::RunShell("cd " + tmux::Quote(dir()) + " && " + c.prepare);
  start(c.arguments);
  for (const std::string& keys : c.keys) sendKeys(keys);
  if (*c.message != '\0') {
    EXPECT_TRUE(shows(c.message)) << "no \"" << c.message << "\"";
  }
  for (const std::string& keys : c.moreKeys) sendKeys(keys);
  expectEndedRestored(c.exitCode);
  if (c.batch) {
    EXPECT_EQ(FileBytes(path("LoadWad.bat")), c.batch);
  }
  if (c.settings) {
    EXPECT_EQ(FileBytes(path("Pelvorn.CFG")), c.settings);
  }
  if (c.exitCode == 1) expectNoFiles();
  for (const std::string& row : lines()) EXPECT_EQ(row.find("DOS Cuts It"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, LauncherHostileUse, ::testing::ValuesIn(kHostileCases),
                         RowName());

// --help and --version answer where no terminal is, and touch no file.
TEST(LauncherCommandLine, HelpAndVersionAnswerFromAPipe) {
  ScratchDir scratch;
  int status = -1;
  const std::string usage =
      tmux::RunShell(std::string(VORLAN_PATH) + " --help </dev/null | cat", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(usage.rfind("Usage: vorlan [WAD [ADDON1 [ADDON2 [ADDON3]]]]\n", 0), 0u) << usage;
  for (const char* part : {"LoadWad.bat", "Pelvorn.CFG", "Exit codes:", "See vorlan(1)"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  for (const std::string& line : tmux::SplitLines(usage)) EXPECT_LE(line.size(), 79u) << line;
  // The exit status of the launcher itself, not of the pipe's end.
  tmux::RunShell(std::string(VORLAN_PATH) + " --help </dev/null >/dev/null", &status);
  EXPECT_EQ(status, 0);
  // The version, then the copyright and the licence.
  const std::vector<std::string> version =
      tmux::SplitLines(tmux::RunShell(std::string(VORLAN_PATH) + " A.WAD --version </dev/null", &status));
  EXPECT_EQ(status, 0);
  ASSERT_GE(version.size(), 3u);
  EXPECT_EQ(version[0], "Vorlan V1.0");
  EXPECT_EQ(version[1], "Copyright (C) 2026-2027 The Vorlan developers");
  EXPECT_EQ(version[2].rfind("License MIT: ", 0), 0u) << version[2];
  EXPECT_FALSE(FileBytes("LoadWad.bat"));
  EXPECT_FALSE(FileBytes("Pelvorn.CFG"));
  // Anything else still wants a terminal, and without a controlling one
  // (setsid) redirected input has none.
  EXPECT_EQ(tmux::RunShell("setsid -w " + std::string(VORLAN_PATH) + " -- --help </dev/null 2>&1", &status),
            "vorlan: standard input is not a terminal\n");
  EXPECT_EQ(status, 3);
}

// An unknown option is refused before the terminal is taken, with one line
// that points at the usage; "/h" is a name on this home, given to the form.
TEST(LauncherCommandLine, AnUnknownOptionIsRefusedBeforeTheTerminal) {
  ScratchDir scratch;
  for (const char* option : {"-h", "--hel", "-x"}) {
    int status = -1;
    EXPECT_EQ(tmux::RunShell("setsid -w " + std::string(VORLAN_PATH) + " A.WAD " + option + " --help 2>&1",
                             &status),
              "vorlan: unknown option " + std::string(option) + " (see vorlan --help)\n");
    EXPECT_EQ(status, 5) << option;
  }
  EXPECT_FALSE(FileBytes("LoadWad.bat"));
  EXPECT_FALSE(FileBytes("Pelvorn.CFG"));
}

// Standard input or output redirected: the controlling terminal shows the
// forms and gives the keys, a command typed behind the last Enter still
// reaches the shell, the modes come back, and nothing goes to the file.
class LauncherRedirected : public LauncherInTerminal, public ::testing::WithParamInterface<const char*> {};

TEST_P(LauncherRedirected, UsesTheControllingTerminal) {
  typeLine("cd " + tmux::Quote(dir()) + " && stty -g >before");
  typeLine(std::string(VORLAN_PATH) + " A.WAD " + GetParam() + " 2>errors");
  ASSERT_TRUE(waitForText(27, 2, "Vorlan V1.0")) << "no first form; " << errors();
  expectFirstForm("A.WAD");
  ASSERT_TRUE(toSecondForm());
  sendBurst("\recho; echo exit=$?; stty -g >after\r");
  expectEndedRestored(0);
  EXPECT_EQ(FileBytes(path("LoadWad.bat")), "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE A.WAD    ");
  EXPECT_EQ(FileBytes(path("log.txt")).value_or(""), "");
}

// A signal gives that terminal back as it gives standard input back.
TEST_P(LauncherRedirected, CtrlCGivesTheControllingTerminalBack) {
  start(std::string("A.WAD ") + GetParam());
  sendKeys("C-c");
  expectEndedRestored(128 + SIGINT);
  expectNoFiles();
  EXPECT_EQ(FileBytes(path("log.txt")).value_or(""), "");
}

INSTANTIATE_TEST_SUITE_P(Redirections, LauncherRedirected,
                         ::testing::Values("</dev/null", ">log.txt", "</dev/null >log.txt"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           const std::string redirect = info.param;
                           if (redirect == "</dev/null") return std::string("InputFromDevNull");
                           if (redirect == ">log.txt") return std::string("OutputIntoAFile");
                           return std::string("Both");
                         });

// After "--" an argument "--help" is a name, not the option; the form
// shows it and refuses it as the setup program would take it for one.
TEST_F(LauncherInTerminal, ANameAfterTheEndOfTheOptionsIsRefusedAsAnOption) {
  std::ofstream(path("--help"), std::ios::binary) << "PWAD E1M3";
  start("-- --help");
  expectFirstForm("--help");
  sendKeys("Enter");
  EXPECT_TRUE(waitForText(
      0, 20, "Wad Names Can't Start With - Or Be CON PRN AUX NUL COM1-4 LPT1-3 CLOCK$!"));
  sendKeys("Escape");
  expectEndedRestored(1);
  expectNoFiles();
}

// A name longer than its field is refused with one line before the terminal
// is taken: cut to 50 it would name the file that is there.
TEST_F(LauncherInTerminal, ANameLongerThanItsFieldIsRefusedBeforeTheForms) {
  const std::string fifty = std::string(46, 'N') + ".WAD";
  std::ofstream(path(fifty), std::ios::binary) << "PWAD E1M3";
  typeLine("cd " + tmux::Quote(dir()) + " && stty -g >before; " + std::string(VORLAN_PATH) +
           " A.WAD '' " + fifty + "WAD 2>errors; echo exit=$?; stty -g >after");
  expectEndedRestored(4);
  EXPECT_EQ(FileBytes(path("errors")),
            "vorlan: name longer than 50 characters: " + fifty + "WAD\n");
  for (const std::string& row : lines()) EXPECT_EQ(row.find("Vorlan V1.0"), std::string::npos);
  expectNoFiles();
}

// Characters are counted as the form shows them, in the locale's encoding:
// 46 two-byte letters and ".wad" are 50 characters in 96 bytes, and fit.
TEST_F(LauncherInTerminal, ANameIsMeasuredInTheCharactersItShows) {
  std::string name;
  for (int k = 0; k < 46; ++k) name += "\xC3\xA9";
  name += ".wad";
  start(tmux::Quote(name), "LC_ALL=C.UTF-8");
  EXPECT_EQ(lines()[5].substr(0, 35), "Enter Wad File Name" + std::string(16, ' '));
  sendKeys("Escape");
  expectEndedRestored(1);
}

TEST_F(LauncherInTerminal, UnopenableWadThenACorrectedName) {
  start("MISSING.WAD");
  expectFirstForm("MISSING.WAD");
  sendKeys("Enter");
  ASSERT_TRUE(waitForText(0, 20, "Couldn't Open MISSING.WAD File!"));
  expectColours(0, 20, 80, kBrightWhite, kTerminalRed);
  sendKeys("End");
  for (int i = 0; i < 11; ++i) sendKeys("BSpace");
  sendText("A.WAD");
  ASSERT_TRUE(waitFor([](const std::vector<std::string>& lines) {
    return lines.size() > 5 && lines[5] == "Enter Wad File Name" + std::string(16, ' ') + "A.WAD";
  }));
  ASSERT_TRUE(toSecondForm());
  expectSecondForm("2", "4");
  EXPECT_EQ(lines()[20], "");
  sendKeys("Enter");
  expectEndedRestored(0);
  EXPECT_EQ(FileBytes(path("LoadWad.bat")), "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE A.WAD    ");
  EXPECT_EQ(FileBytes(path("Pelvorn.CFG")), kDefaultSettings);
}

// A WAD of 256 GiB of holes with no level code: its scan takes far longer
// than any of these tests waits, so what ends it is what the test types.
class LongScanInTerminal : public LauncherInTerminal {
 protected:
  void startLongScan(off_t bytes = off_t{256} << 30) {
    std::ofstream(path("HUGE.WAD"));
    ASSERT_EQ(truncate(path("HUGE.WAD").c_str(), bytes), 0);
    start("HUGE.WAD");
    sendKeys("Enter");
    ASSERT_TRUE(waitForText(25, 9, "Please Wait Scanning WAD!")) << errors();
  }

  // The second form never came up: its last row is nowhere on the screen.
  void expectNoSecondForm() {
    for (const std::string& line : lines()) EXPECT_EQ(line.find("Enter N.0 Players"), std::string::npos) << line;
  }
};

// Where the run is (a form, or the scan behind its notice), what ends it
// there (keys or a signal) and the exit code it ends with: nothing is
// written, and after the scan the second form never came up.
enum class Stage : std::uint8_t { kFirstForm, kSecondForm, kScan };

struct Ending {
  const char* name;
  Stage stage;
  const char* keys;  // send-keys arguments; null: the signal instead
  int signal;
  int exitCode;
};

void PrintTo(const Ending& row, std::ostream* out) { *out << row.name; }

// More keys during the scan than the backend's queue holds, then Esc: the
// keys that do not fit are dropped, never the Esc behind them, and an
// Enter among them accepts nothing.
std::string Times(int count, const std::string& keyName) {
  std::string keys;
  for (int i = 0; i < count; ++i) keys += keyName + " ";
  return keys;
}

const std::string kFortyKeysThenEsc = Times(40, "a") + "Escape";
const std::string kFortyKeysWithAnEnterThenEsc = Times(10, "a") + "Enter " + Times(29, "a") + "Escape";

const Ending kEndings[] = {
    {"EscOnTheFirstForm", Stage::kFirstForm, "Escape", 0, 1},
    {"EscOnTheSecondForm", Stage::kSecondForm, "Escape", 0, 1},
    {"TerminateSignalAtTheFirstForm", Stage::kFirstForm, nullptr, SIGTERM, 128 + SIGTERM},
    {"HangupAtTheSecondForm", Stage::kSecondForm, nullptr, SIGHUP, 128 + SIGHUP},
    {"CtrlCAtTheSecondForm", Stage::kSecondForm, "C-c", 0, 128 + SIGINT},
    {"EscDuringTheScan", Stage::kScan, "Escape", 0, 1},
    {"CtrlCDuringTheScan", Stage::kScan, "C-c", 0, 128 + SIGINT},
    {"EscBehindFortyKeysDuringTheScan", Stage::kScan, kFortyKeysThenEsc.c_str(), 0, 1},
    {"EscBehindFortyKeysWithAnEnterDuringTheScan", Stage::kScan, kFortyKeysWithAnEnterThenEsc.c_str(), 0, 1},
};

class LauncherEnding : public LongScanInTerminal, public ::testing::WithParamInterface<Ending> {};

TEST_P(LauncherEnding, EndsWithItsCodeAndWritesNothing) {
  const Ending& row = GetParam();
  if (row.stage == Stage::kScan) {
    ASSERT_NO_FATAL_FAILURE(startLongScan());
  } else {
    start("A.WAD");
    if (row.stage == Stage::kSecondForm) {
      ASSERT_TRUE(toSecondForm());
    }
  }
  if (row.keys != nullptr) {
    sendKeys(row.keys);
  } else {
    const pid_t pid = waitForPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, row.signal), 0);
  }
  expectEndedRestored(row.exitCode);
  expectNoFiles();
  if (row.stage == Stage::kScan) expectNoSecondForm();
}

INSTANTIATE_TEST_SUITE_P(Endings, LauncherEnding, ::testing::ValuesIn(kEndings),
                         RowName());

// Once the file has taken a second, its percent stands beside the notice.
TEST_F(LongScanInTerminal, ShowsHowFarTheScanHasCome) {
  ASSERT_NO_FATAL_FAILURE(startLongScan());
  EXPECT_TRUE(waitFor([](const std::vector<std::string>& shown) {
    return shown.size() > 9 && shown[9].size() >= 55 && shown[9][50] == ' ' && shown[9][54] == '%';
  }));
  sendKeys("Escape");
  expectEndedRestored(1);
}

// Keys typed while the scan reads (1 GiB of holes takes seconds here) are
// taken ahead by its looks for an Esc and reach the second form in order:
// Tab, End, Backspace and 5 make the level 5.
TEST_F(LongScanInTerminal, KeysTypedDuringTheScanReachTheSecondFormInOrder) {
  ASSERT_NO_FATAL_FAILURE(startLongScan(off_t{1} << 30));
  sendKeys("Tab End BSpace 5");
  ASSERT_TRUE(waitForText(0, 17, "Enter N.0 Players For IPX    :"));
  EXPECT_TRUE(waitForText(0, 11, "Current Level                :     5"));
  sendKeys("Enter");
  expectEndedRestored(0);
  EXPECT_EQ(FileBytes(path("LoadWad.bat")), "SERsetup -COM2 -SKILL 1 -WARP 1 5 -FILE HUGE.WAD    ");
}

}  // namespace
