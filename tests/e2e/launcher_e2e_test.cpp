// The shipped launcher in a real terminal: it runs in a shell inside tmux at
// 80 x 25, in a scratch folder of its own; the tests type with send-keys,
// read the screen and its colours with capture-pane, and check the files
// and the exit code the shell reports. Every wait polls the screen with a
// generous limit instead of sleeping a fixed time.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kLimitSeconds = 10.0;  // how long an expected screen may take to come

// Terminal colours (ANSI order) of the PC colours the forms use.
constexpr int kBrightWhite = 15;
constexpr int kTerminalGreen = 2;  // PC 2
constexpr int kTerminalBlue = 4;   // PC 1
constexpr int kTerminalRed = 1;    // PC 4

// Makes one shell word of the text. A quote inside closes the word, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'. start() relies on this to nest one quoted command inside
// another.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs the command and gives its standard output. The pipe is read to its end before pclose waits,
// so long output can't block the command. The status is the exit code, or -1 when a signal ended
// the command; it stays untouched when popen fails.
std::string RunShell(const std::string& command, int* status = nullptr) {
  std::string output;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char chunk[4096];
  std::size_t count;
  while ((count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, count);
  const int result = pclose(pipe);
  if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

// No value means the file can't be opened, while an empty file gives an empty string;
// expectNoFiles() needs that difference.
std::optional<std::string> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::string InstalledTerminalType() {
  for (const char* name : {"tmux-256color", "screen-256color"}) {
    for (const char* dir : {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"}) {
      const std::string path = std::string(dir) + "/" + name[0] + "/" + name;
      if (access(path.c_str(), R_OK) == 0) return name;
    }
  }
  return "";
}

// The colours of one cell as capture-pane -e tells them; -1 the default.
struct Colours {
  int foreground = -1;
  int background = -1;
};

// Applies one SGR sequence to the pen, leaving alone what it doesn't name. 1;97;42 ignores the 1,
// then sets foreground 97 - 90 + 8 = 15 and background 2. An empty list counts as 0, a full reset.
void ApplySgr(const std::string& list, Colours& pen) {
  std::vector<int> parameters;
  std::istringstream numbers(list);
  for (std::string number; std::getline(numbers, number, ';');) {
    parameters.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
  }
  if (parameters.empty()) parameters.push_back(0);
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const int p = parameters[i];
    if (p == 0) pen = Colours{};
    if (p >= 30 && p <= 37) pen.foreground = p - 30;
    if (p >= 90 && p <= 97) pen.foreground = p - 90 + 8;
    if (p == 39) pen.foreground = -1;
    if (p >= 40 && p <= 47) pen.background = p - 40;
    if (p >= 100 && p <= 107) pen.background = p - 100 + 8;
    if (p == 49) pen.background = -1;
    // 38;5;n and 48;5;n carry a palette index in their third parameter. Both extra parameters must
    // be skipped, or 48;5;31 would also set the foreground to 1.
    if ((p == 38 || p == 48) && i + 2 < parameters.size() && parameters[i + 1] == 5) {
      (p == 38 ? pen.foreground : pen.background) = parameters[i + 2];
      i += 2;
    }
  }
}

// The colours of every cell of a capture-pane -p -e text (the forms are
// ASCII, so one byte is one cell).
std::vector<std::vector<Colours>> ParseColours(const std::string& text) {
  std::vector<std::vector<Colours>> screen(25, std::vector<Colours>(80));
  Colours pen;
  int row = 0;
  int column = 0;
  for (std::size_t i = 0; i < text.size() && row < 25;) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++row;
      column = 0;
      ++i;
    } else if (byte == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      // Finds the letter that ends the escape sequence. Only m changes the pen; the others are
      // skipped without taking up a cell, and a sequence cut off at the end stops the parse.
      const std::size_t end = text.find_first_of("ABCDEFGHJKSTfmhlr", i + 2);
      if (end == std::string::npos) break;
      if (text[end] == 'm') ApplySgr(text.substr(i + 2, end - i - 2), pen);
      i = end + 1;
    } else {
      if (column < 80) screen[row][column] = pen;
      ++column;
      // The lead byte tells the length of a UTF-8 character, so one such as 0xE2 moves three bytes
      // on but only one column.
      i += byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    }
  }
  return screen;
}

// The zero bytes inside mean the length has to come from sizeof, not from strlen. The code E2M4 is
// what the second form later shows as episode 2 and level 4.
const char kWadWithCode[] = "PWAD\x01\0\0\0\x0C\0\0\0\x0C\0\0\0\0\0\0\0E2M4\0\0\0\0";
const std::string kDefaultSettings("\x02\0\0\0\x01\0\0\0\x02\0", 10);

// Gives each test its own tmux server, shell and scratch folder. A test calls start() first, then
// types with keys() and text(), waits for the screen it expects, and calls expectEnded() before it
// looks at the files.
class LauncherInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    RunShell("tmux -V >/dev/null 2>&1", &status);
    // A skip or a failed assertion leaves SetUp at once, yet TearDown still runs; it tells from an
    // empty socket_ or dir_ what was never made.
    if (status != 0) GTEST_SKIP() << "tmux is not installed";
    const std::string terminalType = InstalledTerminalType();
    ASSERT_FALSE(terminalType.empty()) << "neither tmux-256color nor screen-256color is installed";
    char pattern[] = "/tmp/vorlan-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::ofstream(path("A.WAD"), std::ios::binary).write(kWadWithCode, sizeof kWadWithCode - 1);
    static int sessions = 0;
    socket_ = "vorlan-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
    const std::string shell = "env TERM=" + terminalType + " PS1='$ ' ENV= sh";
    // With the status line off, the pane gets all 25 rows.
    tmux("new-session -d -x 80 -y 25 -s run " + Quote(shell) + " \\; set-option -g status off");
    ASSERT_TRUE(waitFor([](const std::vector<std::string>& rows) {
      return !rows.empty() && rows[0].rfind("$", 0) == 0;
    })) << "the shell did not start in tmux";
  }

  void TearDown() override {
    if (!socket_.empty()) tmux("kill-server");
    if (!dir_.empty()) RunShell("rm -rf " + Quote(dir_));
  }

  // Keeps the run apart from the user's own tmux: TMUX is unset, the socket is separate and the
  // user's configuration is not read. The arguments pass through a shell, so callers must quote
  // free text themselves.
  std::string tmux(const std::string& arguments) {
    return RunShell("env -u TMUX tmux -u -L " + socket_ + " -f /dev/null " + arguments + " 2>&1");
  }

  void keys(const std::string& names) { tmux("send-keys -t run " + names); }
  void text(const std::string& typed) { tmux("send-keys -t run -l " + Quote(typed)); }

  std::vector<std::string> rows() { return SplitLines(tmux("capture-pane -p -t run")); }
  std::vector<std::vector<Colours>> colours() {
    // -N keeps the blanks at the ends of the lines, which carry colours too.
    return ParseColours(tmux("capture-pane -p -e -N -t run"));
  }

  // Takes a fresh capture about every 20 ms until the condition holds, and gives false at the time
  // limit. Conditions about files ignore the rows and use only the polling.
  bool waitFor(const std::function<bool(const std::vector<std::string>&)>& expected) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(kLimitSeconds);
    while (std::chrono::steady_clock::now() < until) {
      if (expected(rows())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Waits until row y shows the text from column x on.
  bool waitForText(int x, int y, const std::string& expected) {
    return waitFor([&](const std::vector<std::string>& lines) {
      // Both sizes are checked first, because compare throws when x lies beyond the end of the
      // row, and captured rows lose their trailing blanks.
      return static_cast<int>(lines.size()) > y && lines[y].size() >= x + expected.size() &&
             lines[y].compare(x, expected.size(), expected) == 0;
    });
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Starts the launcher in the scratch folder with these arguments; the
  // shell then shows "exit=N" and keeps the terminal modes in "after".
  void start(const std::string& arguments) {
    // The inner shell writes its own process id and then becomes the launcher through exec, so the
    // pid file names the launcher itself. Its stderr goes to a file to stay off the screen. The
    // echo must follow directly, since $? holds only the last command's status.
    const std::string command = "cd " + Quote(dir_) + " && stty -g >before; sh -c " +
                                Quote("echo $$ >pid; exec " + std::string(VORLAN_PATH) + " " +
                                      arguments + " 2>errors") +
                                "; echo exit=$?; stty -g >after";
    text(command);
    keys("Enter");
    ASSERT_TRUE(waitForText(27, 2, "Vorlan V1.0")) << "no first form; " << errors();
  }

  std::string errors() { return "stderr: " + FileBytes(path("errors")).value_or(""); }

  pid_t launcherPid() {
    // The shell creates the file before echo fills it, so an empty one means wait. start() must
    // have run first.
    waitFor([&](const std::vector<std::string>&) { return !FileBytes(path("pid"))->empty(); });
    return static_cast<pid_t>(std::atoi(FileBytes(path("pid")).value_or("0").c_str()));
  }

  // The run ended with the exit code and the terminal's modes restored.
  void expectEnded(int code) {
    // The whole row has to equal this text, so that exit=1 does not pass for exit=130.
    const std::string line = "exit=" + std::to_string(code);
    ASSERT_TRUE(waitFor([&](const std::vector<std::string>& lines) {
      for (const std::string& row : lines) {
        if (row == line) return true;
      }
      return false;
    })) << "no \"" << line << "\"; " << errors();
    // stty runs after the exit line is printed, and the shell creates its file empty before stty
    // writes, so only a non-empty file is ready to compare.
    ASSERT_TRUE(waitFor([&](const std::vector<std::string>&) {
      return FileBytes(path("after")).value_or("") != "";
    }));
    EXPECT_EQ(FileBytes(path("after")), FileBytes(path("before"))) << "terminal modes not restored";
  }

  void expectNoFiles() {
    EXPECT_FALSE(FileBytes(path("LoadWad.bat")));
    EXPECT_FALSE(FileBytes(path("Pelvorn.CFG")));
  }

  // Every cell of the stretch shows these colours.
  void expectColours(int x, int y, int count, int foreground, int background) {
    const auto cells = colours();
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(cells[y][x + i].foreground, foreground) << "cell " << x + i << "," << y;
      EXPECT_EQ(cells[y][x + i].background, background) << "cell " << x + i << "," << y;
    }
  }

  void expectFirstForm(const std::string& wadName) {
    const auto lines = rows();
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[2], std::string(27, ' ') + "Vorlan V1.0");
    EXPECT_EQ(lines[3], std::string(28, ' ') + "Written By Merrowick");
    // The prompt is 19 characters and 16 blanks follow, which puts the name at column 35. Empty
    // fields leave just the prompt in the row, as the capture drops trailing blanks; their colours
    // are still checked below.
    EXPECT_EQ(lines[5], "Enter Wad File Name" + std::string(16, ' ') + wadName);
    EXPECT_EQ(lines[6], "Enter Wad Additon 1");
    EXPECT_EQ(lines[7], "Enter Wad Additon 2");
    EXPECT_EQ(lines[8], "Enter Wad Additon 3");
    expectColours(27, 2, 11, kBrightWhite, kTerminalGreen);
    expectColours(28, 3, 20, kBrightWhite, kTerminalGreen);
    for (int y = 5; y <= 8; ++y) {
      expectColours(0, y, 19, kBrightWhite, kTerminalBlue);
      expectColours(35, y, 40, kBrightWhite, kTerminalRed);
    }
  }

  void expectSecondForm(const char* episode, const char* level) {
    const char* prompts[] = {"Current Episode              :", "Current Level                :",
                             "Enter 1 - 5 For Skill        :", "Enter -1 For Death Match     :",
                             "Enter Com Port               :", "Enter -1 For IPX, 0 For NULL :",
                             "Enter N.0 Players For IPX    :"};
    // Only episode and level vary with the WAD; the others are what the form shows when no
    // Pelvorn.CFG exists.
    const char* values[] = {episode, level, "1", "0", "2", "0", "2"};
    // Row 14 stays blank between the two groups. Each prompt is 30 characters and 5 blanks follow,
    // so the values start at column 35.
    const int places[] = {10, 11, 12, 13, 15, 16, 17};
    const auto lines = rows();
    ASSERT_GE(lines.size(), 18u);
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(lines[places[i]], std::string(prompts[i]) + "     " + values[i]);
      expectColours(0, places[i], 30, kBrightWhite, kTerminalBlue);
      expectColours(35, places[i], 5, kBrightWhite, kTerminalRed);
    }
    EXPECT_EQ(lines[14], "");
  }

  std::string dir_;
  std::string socket_;
};

TEST_F(LauncherInTerminal, AcceptedRunWritesBothFiles) {
  start("A.WAD");
  expectFirstForm("A.WAD");
  keys("Enter");
  ASSERT_TRUE(waitForText(0, 17, "Enter N.0 Players For IPX    :"));
  expectSecondForm("2", "4");
  keys("Enter");
  expectEnded(0);
  EXPECT_EQ(FileBytes(path("LoadWad.bat")), "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE A.WAD    ");
  EXPECT_EQ(FileBytes(path("Pelvorn.CFG")), kDefaultSettings);
  // The last screen stays, the shell's lines below it: the load message on
  // the last row the launcher used, and both forms above.
  const auto lines = rows();
  int exitRow = 0;
  while (exitRow < static_cast<int>(lines.size()) && lines[exitRow] != "exit=0") ++exitRow;
  // From 22 up, shift is at most 2, so the lowest index used below, 5 - shift, stays at 3 or more.
  ASSERT_GE(exitRow, 22);
  // The launcher's row 24 is right above; the shell may have scrolled.
  const int shift = 24 - exitRow;
  EXPECT_EQ(lines[23 - shift], "Couldn't Load Config File !");
  EXPECT_EQ(lines[10 - shift], "Current Episode              :     2");
  EXPECT_EQ(lines[5 - shift], "Enter Wad File Name" + std::string(16, ' ') + "A.WAD");
}

TEST_F(LauncherInTerminal, EscOnTheFirstFormWritesNothing) {
  start("A.WAD");
  keys("Escape");
  expectEnded(1);
  expectNoFiles();
}

TEST_F(LauncherInTerminal, EscOnTheSecondFormWritesNothing) {
  start("A.WAD");
  keys("Enter");
  ASSERT_TRUE(waitForText(0, 17, "Enter N.0 Players For IPX    :"));
  keys("Escape");
  expectEnded(1);
  expectNoFiles();
}

TEST_F(LauncherInTerminal, UnopenableWadThenACorrectedName) {
  start("MISSING.WAD");
  expectFirstForm("MISSING.WAD");
  keys("Enter");
  ASSERT_TRUE(waitForText(0, 20, "Couldn't Open MISSING.WAD File!"));
  expectColours(0, 20, 80, kBrightWhite, kTerminalRed);
  // End moves behind the name before deleting; MISSING.WAD has 11 characters, so 11 backspaces
  // empty the field.
  keys("End");
  for (int i = 0; i < 11; ++i) keys("BSpace");
  text("A.WAD");
  ASSERT_TRUE(waitFor([](const std::vector<std::string>& lines) {
    return lines.size() > 5 && lines[5] == "Enter Wad File Name" + std::string(16, ' ') + "A.WAD";
  }));
  keys("Enter");
  ASSERT_TRUE(waitForText(0, 17, "Enter N.0 Players For IPX    :"));
  expectSecondForm("2", "4");
  EXPECT_EQ(rows()[20], "");
  keys("Enter");
  expectEnded(0);
  EXPECT_EQ(FileBytes(path("LoadWad.bat")), "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE A.WAD    ");
  EXPECT_EQ(FileBytes(path("Pelvorn.CFG")), kDefaultSettings);
}

TEST_F(LauncherInTerminal, TerminateSignalAtTheFirstFormWritesNothing) {
  start("A.WAD");
  const pid_t pid = launcherPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  // A shell reports a program ended by a signal as 128 plus the signal's number; for SIGTERM, 15,
  // that is 143.
  expectEnded(128 + SIGTERM);
  expectNoFiles();
}

TEST_F(LauncherInTerminal, HangupAtTheSecondFormWritesNothing) {
  start("A.WAD");
  keys("Enter");
  ASSERT_TRUE(waitForText(0, 17, "Enter N.0 Players For IPX    :"));
  ASSERT_EQ(kill(launcherPid(), SIGHUP), 0);
  expectEnded(128 + SIGHUP);
  expectNoFiles();
}

TEST_F(LauncherInTerminal, CtrlCAtTheSecondFormWritesNothing) {
  start("A.WAD");
  keys("Enter");
  ASSERT_TRUE(waitForText(0, 17, "Enter N.0 Players For IPX    :"));
  // Typed as a key through the terminal, unlike the signals sent with kill, but the expected code
  // has the same form: 128 + 2 = 130.
  keys("C-c");
  expectEnded(128 + SIGINT);
  expectNoFiles();
}

}  // namespace
