// The terminal backend in a real terminal: the probe program runs in a
// shell inside tmux at 80 x 25; the tests type into it with send-keys and
// read the screen, colours included, with capture-pane. Every wait polls
// the screen with a generous limit instead of sleeping a fixed time.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/cp437.h"

namespace {

constexpr double kLimitSeconds = 10.0;  // how long any expected screen may take to come

// Where the probe draws what (0-based), as terminal_probe.cpp places it.
constexpr int kGlyphTop = 1;
constexpr int kColourTop = 10;
constexpr int kBlinkRow = 18;
constexpr int kEscapeRow = 19;
constexpr int kKeyRow = 20;
constexpr int kLastUsedRow = 21;

// The terminal colour each PC colour 0-7 must show as: 1 blue, 4 red, 6 the
// terminal's yellow; 8-15 are the bright forms of the same.
constexpr int kTerminalColourOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a shell command; its standard output and its exit status.
std::string RunShell(const std::string& command, int* status = nullptr) {
  std::string output;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (status != nullptr) *status = -1;
    return output;
  }
  char chunk[4096];
  std::size_t count;
  while ((count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, count);
  int result = pclose(pipe);
  if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A terminal description tmux can give its panes.
std::string InstalledTerminalType() {
  for (const char* name : {"tmux-256color", "screen-256color"}) {
    for (const char* dir : {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"}) {
      std::string path = std::string(dir) + "/" + name[0] + "/" + name;
      if (access(path.c_str(), R_OK) == 0) return name;
    }
  }
  return "";
}

// One cell of the pane as capture-pane -e tells it.
struct Cell {
  std::string glyph = " ";
  int foreground = -1;  // terminal colour 0-15; -1 for the terminal's default
  int background = -1;
  bool bold = false;
  bool blink = false;
};

using Screen = std::vector<std::vector<Cell>>;

// Applies one SGR sequence's parameters to the drawing state.
void ApplySgr(const std::vector<int>& parameters, Cell& pen) {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    int p = parameters[i];
    if (p == 0) {
      pen = Cell{};
    } else if (p == 1) {
      pen.bold = true;
    } else if (p == 5) {
      pen.blink = true;
    } else if (p == 22) {
      pen.bold = false;
    } else if (p == 25) {
      pen.blink = false;
    } else if (p >= 30 && p <= 37) {
      pen.foreground = p - 30;
    } else if (p >= 90 && p <= 97) {
      pen.foreground = p - 90 + 8;
    } else if (p == 39) {
      pen.foreground = -1;
    } else if (p >= 40 && p <= 47) {
      pen.background = p - 40;
    } else if (p >= 100 && p <= 107) {
      pen.background = p - 100 + 8;
    } else if (p == 49) {
      pen.background = -1;
    } else if ((p == 38 || p == 48) && i + 2 < parameters.size() && parameters[i + 1] == 5) {
      (p == 38 ? pen.foreground : pen.background) = parameters[i + 2];
      i += 2;
    }
  }
}

// Reads capture-pane -p -e output into cells; tmux carries the colours on
// from one line to the next.
Screen ParseCapture(const std::string& text, int width, int height) {
  Screen screen(height, std::vector<Cell>(width));
  Cell pen;
  int row = 0, column = 0;
  for (std::size_t i = 0; i < text.size() && row < height;) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++row;
      column = 0;
      ++i;
    } else if (byte == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = text.find_first_of("ABCDEFGHJKSTfmhlr", i + 2);
      if (end == std::string::npos) break;
      if (text[end] == 'm') {
        std::vector<int> parameters;
        std::istringstream list(text.substr(i + 2, end - i - 2));
        for (std::string number; std::getline(list, number, ';');) {
          parameters.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
        }
        if (parameters.empty()) parameters.push_back(0);
        ApplySgr(parameters, pen);
      }
      i = end + 1;
    } else {
      std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      if (column < width) {
        screen[row][column] = pen;
        screen[row][column].glyph = text.substr(i, length);
      }
      ++column;
      i += length;
    }
  }
  return screen;
}

std::string CellText(const Screen& screen, int x, int y, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += screen[y][x + i].glyph;
  return text;
}

class TmuxTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    RunShell("tmux -V >/dev/null 2>&1", &status);
    if (status != 0) GTEST_SKIP() << "tmux is not installed";
    terminalType_ = InstalledTerminalType();
    ASSERT_FALSE(terminalType_.empty()) << "neither tmux-256color nor screen-256color is installed";
    char pattern[] = "/tmp/vorlan-tmux-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    static int sessions = 0;
    socket_ = "vorlan-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
    std::string shell = "env TERM=" + terminalType_ + " PS1='$ ' ENV= sh";
    tmux("new-session -d -x 80 -y 25 -s probe " + Quote(shell) + " \\; set-option -g status off");
    ASSERT_TRUE(waitFor([](const std::vector<std::string>& lines) {
      return !lines.empty() && lines[0].rfind("$", 0) == 0;
    })) << "the shell did not start in tmux";
    ASSERT_EQ(tmux("display-message -p '#{pane_width}x#{pane_height}'"), "80x25\n");
  }

  void TearDown() override {
    if (!socket_.empty()) {
      // The server leaves its socket behind when it is killed.
      std::string socketPath = tmux("display-message -p '#{socket_path}'");
      tmux("kill-server");
      if (socketPath.rfind("/", 0) == 0) std::remove(socketPath.substr(0, socketPath.size() - 1).c_str());
    }
    if (!dir_.empty()) RunShell("rm -rf " + Quote(dir_));
  }

  // Runs a tmux command on this test's own server.
  std::string tmux(const std::string& arguments) {
    return RunShell("env -u TMUX tmux -u -L " + socket_ + " -f /dev/null " + arguments + " 2>&1");
  }

  void sendKeys(const std::string& keys) { tmux("send-keys -t probe " + keys); }

  // Types a command line into the pane's shell and runs it.
  void type(const std::string& line) {
    tmux("send-keys -t probe -l " + Quote(line));
    sendKeys("Enter");
  }

  std::vector<std::string> lines() { return SplitLines(tmux("capture-pane -p -t probe")); }

  Screen screen(int width = 80, int height = 25) {
    return ParseCapture(tmux("capture-pane -p -e -t probe"), width, height);
  }

  bool waitFor(const std::function<bool(const std::vector<std::string>&)>& expected) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kLimitSeconds);
    while (std::chrono::steady_clock::now() < until) {
      if (expected(lines())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Waits until row y of the pane begins with the text.
  bool waitForRow(int y, const std::string& text) {
    return waitFor([&](const std::vector<std::string>& rows) {
      return static_cast<int>(rows.size()) > y && rows[y].rfind(text, 0) == 0;
    });
  }

  // Waits for a row that is exactly the text; its row, or -1.
  int waitForLine(const std::string& text) {
    int found = -1;
    waitFor([&](const std::vector<std::string>& rows) {
      for (std::size_t y = 0; y < rows.size(); ++y) {
        if (rows[y] == text) found = static_cast<int>(y);
      }
      return found >= 0;
    });
    return found;
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // The probe's command line, its errors kept in a file so they cannot
  // disturb the screen.
  std::string probeCommand() const {
    return std::string(PROBE_PATH) + " --pid-file " + path("pid") + " 2>>" + path("errors");
  }

  // Clears the pane, so that what comes next is told from what was there.
  void clearScreen() {
    type("clear");
    ASSERT_TRUE(waitFor([](const std::vector<std::string>& rows) {
      for (std::size_t y = 1; y < rows.size(); ++y) {
        if (!rows[y].empty()) return false;
      }
      return !rows.empty() && (rows[0] == "$" || rows[0] == "$ ");
    })) << "the screen was not cleared";
  }

  // Saves the terminal's modes, runs the probe and waits for its first
  // screen; after the probe ends the shell shows "exit=N" and saves the
  // modes again.
  void startProbe() {
    std::remove(path("pid").c_str());
    std::remove(path("after").c_str());
    clearScreen();
    type("stty -g >" + path("before") + "; " + probeCommand() + "; echo exit=$?; stty -g >" +
         path("after"));
    ASSERT_TRUE(waitForRow(kKeyRow, "key 0: none")) << probeErrors();
  }

  // Sends keys and waits until the probe shows the given count and code.
  bool keyShows(const std::string& keys, int count, int code) {
    sendKeys(keys);
    return waitForRow(kKeyRow, "key " + std::to_string(count) + ": " + std::to_string(code));
  }

  pid_t probePid() {
    waitFor([&](const std::vector<std::string>&) { return !ReadFile(path("pid")).empty(); });
    return static_cast<pid_t>(std::atoi(ReadFile(path("pid")).c_str()));
  }

  std::string probeErrors() const { return "probe's errors: " + ReadFile(path("errors")); }

  // The probe ended with the exit code, and the modes are as before it.
  void expectEndedRestored(int exitCode) {
    std::string exitLine = "exit=" + std::to_string(exitCode);
    int row = waitForLine(exitLine);
    ASSERT_GE(row, 0) << "no \"" << exitLine << "\" on the screen; " << probeErrors();
    ASSERT_TRUE(waitFor([&](const std::vector<std::string>&) {
      return !ReadFile(path("after")).empty();
    }));
    EXPECT_EQ(ReadFile(path("after")), ReadFile(path("before"))) << "terminal modes not restored";
    exitRow_ = row;
  }

  std::string terminalType_;
  std::string dir_;
  std::string socket_;
  int exitRow_ = -1;  // where the shell's "exit=N" came out
};

TEST_F(TmuxTerminal, DrawsEveryGlyphOfCodePage437) {
  startProbe();
  Screen cells = screen();
  for (int byte = 0; byte < 256; ++byte) {
    const Cell& cell = cells[kGlyphTop + byte / 32][4 + (byte % 32) * 2];
    EXPECT_EQ(cell.glyph, con::kCp437Glyphs[byte]) << "byte " << byte;
    EXPECT_EQ(cell.foreground, 7) << "byte " << byte;
    EXPECT_EQ(cell.background, 0) << "byte " << byte;
  }
  EXPECT_EQ(cells[kGlyphTop][4].glyph, " ") << "byte 0 shows as a blank";
  EXPECT_EQ(cells[kGlyphTop][4 + 2 * 1].glyph, "☺");
  EXPECT_EQ(cells[kGlyphTop][4 + 2 * 0x1B].glyph, "←");
  EXPECT_EQ(cells[kGlyphTop + 5][4 + 2 * 0x0F].glyph, "»");  // 0xAF
  EXPECT_EQ(cells[kGlyphTop + 6][4 + 2 * 0x1B].glyph, "█");  // 0xDB
}

TEST_F(TmuxTerminal, ShowsEveryColourCombinationInPcOrder) {
  startProbe();
  Screen cells = screen();
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      int colour = background << 4 | foreground;
      char digits[3];
      std::snprintf(digits, sizeof digits, "%02X", colour);
      int x = 4 + foreground * 3, y = kColourTop + background;
      SCOPED_TRACE(std::string("colour byte 0x") + digits);
      EXPECT_EQ(CellText(cells, x, y, 2), digits);
      const Cell& cell = cells[y][x];
      EXPECT_EQ(cell.foreground, kTerminalColourOf[foreground & 7] + (foreground & 8));
      EXPECT_EQ(cell.background, kTerminalColourOf[background]);
      EXPECT_FALSE(cell.blink);
    }
  }
  for (int background = 0; background < 8; ++background) {
    const Cell& cell = cells[kBlinkRow][4 + background * 3];
    SCOPED_TRACE("blinking on background " + std::to_string(background));
    EXPECT_TRUE(cell.blink);
    EXPECT_EQ(cell.foreground, 15);
    EXPECT_EQ(cell.background, kTerminalColourOf[background]);
  }
}

TEST_F(TmuxTerminal, EscapeSequencesInTheBufferShowAsGlyphs) {
  startProbe();
  Screen cells = screen();
  EXPECT_EQ(CellText(cells, 0, kEscapeRow, 20), "←[31mRED←[2J←[H♪◙○•!");
  for (int x = 0; x < 20; ++x) {
    EXPECT_EQ(cells[kEscapeRow][x].foreground, 7) << "column " << x;
    EXPECT_EQ(cells[kEscapeRow][x].background, 0) << "column " << x;
  }
  EXPECT_EQ(CellText(cells, 0, 0, 15), "Terminal probe:") << "the screen was not erased";
}

TEST_F(TmuxTerminal, CursorStandsWhereGotoxyPutIt) {
  startProbe();
  EXPECT_EQ(tmux("display-message -p -t probe '#{cursor_x},#{cursor_y}'"), "59,22\n");
}

struct KeyCase {
  const char* name;
  const char* keys;  // send-keys arguments
  int code;          // what the probe must show
};

TEST_F(TmuxTerminal, DecodesTheKeysTerminalsSend) {
  const KeyCase cases[] = {
      {"Escape alone", "Escape", 27},
      {"Shift-Tab", "BTab", -15},
      {"Home", "Home", -71},
      {"End", "End", -79},
      {"Insert", "IC", -82},
      {"Delete", "DC", -83},
      {"Page Up", "PPage", -73},
      {"Page Down", "NPage", -81},
      {"Up", "Up", -72},
      {"Down", "Down", -80},
      {"Left", "Left", -75},
      {"Right", "Right", -77},
      {"Backspace", "BSpace", 8},
      {"Ctrl-H", "C-h", 8},
      {"Enter", "Enter", 13},
      {"line feed", "-H 0a", 13},
      {"Tab", "Tab", 9},
      {"F1", "F1", -59},
      {"F10", "F10", -68},
      {"F12", "F12", -134},
      {"SS3 H", "-H 1b 4f 48", -71},
      {"SS3 F", "-H 1b 4f 46", -79},
      {"CSI 7~", "-H 1b 5b 37 7e", -71},
      {"CSI 8~", "-H 1b 5b 38 7e", -79},
      {"Ctrl-Right", "-H 1b 5b 31 3b 35 43", -77},
      {"e acute in UTF-8", "-H c3 a9", 0x82},
      {"an unknown sequence, then x", "-H 1b 5b 39 39 7e 78", 'x'},
      {"a lone Escape after one", "Escape", 27},
  };
  startProbe();
  int count = 0;
  for (const KeyCase& c : cases) {
    ASSERT_TRUE(keyShows(c.keys, ++count, c.code))
        << c.name << ": the probe shows \"" << lines()[kKeyRow] << "\"";
  }
}

TEST_F(TmuxTerminal, EndingLeavesTheScreenAndRestoresTheModes) {
  startProbe();
  sendKeys("q");
  expectEndedRestored(0);
  EXPECT_EQ(exitRow_, kLastUsedRow + 1) << "the shell goes on right below the last screen";
  Screen cells = screen();
  EXPECT_EQ(CellText(cells, 0, 0, 15), "Terminal probe:") << "the last screen stays visible";
  EXPECT_EQ(cells[exitRow_][0].foreground, -1) << "colours are reset";
  EXPECT_EQ(cells[exitRow_][0].background, -1);
}

struct EndingCase {
  const char* name;
  int signal;        // sent with kill(), or 0 when keys are typed
  const char* keys;  // what to type instead
  int exitCode;      // what the shell must see
};

TEST_F(TmuxTerminal, EveryWayOutRestoresTheTerminal) {
  const EndingCase cases[] = {
      {"SIGTERM", SIGTERM, "", 128 + SIGTERM},
      {"SIGHUP", SIGHUP, "", 128 + SIGHUP},
      {"Ctrl-C", 0, "C-c", 128 + SIGINT},
      {"Ctrl-\\", 0, "C-\\\\", 128 + SIGQUIT},
      {"abort()", 0, "A", 128 + SIGABRT},
      {"exit() without closing", 0, "E", 7},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    startProbe();
    if (c.signal != 0) {
      kill(probePid(), c.signal);
    } else {
      sendKeys(c.keys);
    }
    expectEndedRestored(c.exitCode);
    EXPECT_EQ(exitRow_, kLastUsedRow + 1) << "the shell goes on right below the last screen";
  }
}

TEST_F(TmuxTerminal, CtrlZSuspendsWithTheTerminalRestoredAndResumeRedraws) {
  clearScreen();
  type("stty -g >" + path("before"));
  type(probeCommand());
  ASSERT_TRUE(waitForRow(kKeyRow, "key 0: none")) << probeErrors();
  sendKeys("C-z");
  // The shell has the terminal again: its modes are the user's.
  type("stty -g >" + path("suspended") + "; echo suspended");
  ASSERT_GE(waitForLine("suspended"), 0);
  EXPECT_EQ(ReadFile(path("suspended")), ReadFile(path("before")));
  clearScreen();
  type("fg");
  ASSERT_TRUE(waitForRow(kKeyRow, "key 0: none")) << "the screen was not redrawn";
  EXPECT_EQ(CellText(screen(), 0, 0, 15), "Terminal probe:");
  ASSERT_TRUE(keyShows("Up", 1, -72)) << "keys are not read as before";
  sendKeys("q");
  type("echo exit=$?; stty -g >" + path("after"));
  expectEndedRestored(0);
}

TEST_F(TmuxTerminal, ResizeShowsWhatFitsAndRedraws) {
  startProbe();
  tmux("resize-window -t probe -x 59 -y 5");
  // Row 1 holds "00:" and 32 glyphs two columns apart, to column 66: what
  // fits is cut at column 58, and no row wraps into the next.
  ASSERT_TRUE(waitFor([](const std::vector<std::string>& rows) {
    return rows.size() == 5 && rows[2].rfind("20:", 0) == 0;
  }));
  Screen small = screen(59, 5);
  EXPECT_EQ(CellText(small, 0, 0, 15), "Terminal probe:");
  // Column 58 holds byte 0x5B on row 3 and 0x7B on row 4, the last row.
  EXPECT_EQ(small[3][58].glyph, "[") << "the last column is drawn";
  EXPECT_EQ(small[4][56].glyph, "z");
  EXPECT_EQ(small[4][58].glyph, " ") << "the bottom-right cell is never written";
  tmux("resize-window -t probe -x 80 -y 25");
  ASSERT_TRUE(waitForRow(kKeyRow, "key 0: none"));
  Screen cells = screen();
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(cells[kGlyphTop + byte / 32][4 + (byte % 32) * 2].glyph, con::kCp437Glyphs[byte])
        << "byte " << byte;
  }
  sendKeys("q");
  expectEndedRestored(0);
}

// At a form the process sleeps in poll(): it is never found running.
TEST_F(TmuxTerminal, WaitingForAKeyUsesNoProcessor) {
  startProbe();
  pid_t pid = probePid();
  std::string statPath = "/proc/" + std::to_string(pid) + "/stat";
  for (int sample = 0; sample < 50; ++sample) {
    std::string stat = ReadFile(statPath);
    std::size_t afterName = stat.rfind(')');
    ASSERT_NE(afterName, std::string::npos);
    EXPECT_EQ(stat.substr(afterName + 2, 1), "S") << "sample " << sample;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  sendKeys("q");
  expectEndedRestored(0);
}

struct RefusalCase {
  const char* name;
  const char* command;  // how the probe is run
  const char* message;  // its one line on standard error
};

TEST_F(TmuxTerminal, NoUsableTerminalFailsWithOneLineAndExitCode3) {
  const RefusalCase cases[] = {
      {"input not a terminal", "</dev/null", "terminal_probe: standard input is not a terminal"},
      {"output not a terminal", ">/dev/null", "terminal_probe: standard output is not a terminal"},
      {"unknown terminal", "TERM=vorlan-no-such-terminal",
       "terminal_probe: no usable description of the terminal \"vorlan-no-such-terminal\" (TERM)"},
      {"dumb terminal", "TERM=dumb", "terminal_probe: the terminal \"dumb\" cannot place the cursor"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(path("errors").c_str());
    std::remove(path("after").c_str());
    clearScreen();
    std::string command = std::string(c.command).rfind("TERM=", 0) == 0
                              ? std::string(c.command) + " " + PROBE_PATH
                              : std::string(PROBE_PATH) + " " + c.command;
    type("stty -g >" + path("before") + "; " + command + " 2>" + path("errors") +
         "; echo exit=$?; stty -g >" + path("after"));
    expectEndedRestored(3);
    EXPECT_EQ(ReadFile(path("errors")), std::string(c.message) + "\n");
  }
}

}  // namespace
