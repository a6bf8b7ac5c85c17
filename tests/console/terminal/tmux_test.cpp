// The terminal backend in a real terminal: the probe program runs in a
// shell inside tmux at 80 x 25 (tests/support/tmux_session.h drives it).
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "console/cp437.h"
#include "tests/support/tmux_session.h"

namespace {

using tmux::Cell;
using tmux::CellText;
using tmux::FileText;
using tmux::Screen;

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

class TmuxTerminal : public tmux::TmuxTest {
 protected:
  TmuxTerminal() : TmuxTest("probe") {}

  // The probe's command line, its errors kept in a file so they cannot
  // disturb the screen.
  std::string probeCommand() const {
    return std::string(PROBE_PATH) + " --pid-file " + path("pid") + " 2>>" + path("errors");
  }

  // Has the shell run `command` while the probe is stopped, and waits until
  // it has. The shell's output is no sign: a line typed before the shell
  // has printed its prompt is echoed first, and what it prints then follows
  // the prompt on one row. A file the line makes last is the sign.
  bool shellRuns(const std::string& command) {
    const std::string ran = path("ran");
    std::remove(ran.c_str());
    typeLine(command + "; : >" + ran);
    return waitFor([&ran](const std::vector<std::string>&) { return access(ran.c_str(), F_OK) == 0; });
  }

  // Clears the pane, so that what comes next is told from what was there.
  // A blank screen with the prompt on top is also what a fresh shell shows
  // before it has run anything: the file the line makes after clearing tells
  // that the clearing is done, so nothing typed next can be cleared away.
  void clearScreen() {
    const std::string cleared = path("cleared");
    std::remove(cleared.c_str());
    typeLine("clear; : >" + cleared);
    ASSERT_TRUE(waitFor([&cleared](const std::vector<std::string>& rows) {
      if (access(cleared.c_str(), F_OK) != 0) return false;
      for (std::size_t y = 1; y < rows.size(); ++y) {
        if (!rows[y].empty()) return false;
      }
      return !rows.empty() && (rows[0] == "$" || rows[0] == "$ ");
    })) << "the screen was not cleared";
  }

  // Waits until row y of the pane begins with the text.
  bool waitForRow(int y, const std::string& text) { return waitForText(0, y, text); }

  // Saves the terminal's modes, runs the probe and waits for its first
  // screen; after the probe ends the shell shows "exit=N" and saves the
  // modes again.
  void startProbe() {
    std::remove(path("pid").c_str());
    std::remove(path("after").c_str());
    clearScreen();
    typeLine("stty -g >" + path("before") + "; " + probeCommand() + "; echo exit=$?; stty -g >" +
             path("after"));
    ASSERT_TRUE(waitForRow(kKeyRow, "key 0: none")) << errors();
  }

  // Sends keys and waits until the probe shows the given count and code.
  bool keyShows(const std::string& keys, int count, int code) {
    sendKeys(keys);
    return waitForRow(kKeyRow, "key " + std::to_string(count) + ": " + std::to_string(code));
  }

  // Runs the probe on a line of its own, so that the shell can stop and
  // resume it and take what is typed after it; its process number.
  pid_t startProbeAlone() {
    clearScreen();
    typeLine("stty -g >" + path("before"));
    std::remove(path("pid").c_str());
    typeLine(probeCommand());
    EXPECT_TRUE(waitForRow(kKeyRow, "key 0: none")) << errors();
    return waitForPid();
  }

  // Ends a probe started alone with q; the shell then reports its end. Typed
  // while the probe still had the terminal, the report's line would not be
  // echoed and its output would follow the prompt, so it waits.
  void quitProbeAlone(pid_t pid) {
    sendKeys("q");
    ASSERT_TRUE(waitUntilGone(pid)) << "q did not end the probe";
    typeLine("echo exit=$?; stty -g >" + path("after"));
    expectEndedRestored(0);
  }

  // The probe ended with the exit code, and the modes are as before it.
  void expectEndedRestored(int exitCode) { TmuxTest::expectEndedRestored(exitCode, &exitRow_); }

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

// In a locale whose character set is plain ASCII every glyph goes out as
// its stand-in, so nothing the terminal cannot show is sent.
TEST_F(TmuxTerminal, InAnAsciiLocaleEveryGlyphHasItsStandIn) {
  clearScreen();
  typeLine("LC_ALL=C " + probeCommand());
  ASSERT_TRUE(waitForRow(kKeyRow, "key 0: none")) << errors();
  Screen cells = screen();
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(cells[kGlyphTop + byte / 32][4 + (byte % 32) * 2].glyph,
              std::string(1, con::kCp437AsciiStandIns[byte]))
        << "byte " << byte;
  }
  sendKeys("q");
  ASSERT_TRUE(waitUntilGone(waitForPid()));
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

// The cursor is placed last in a frame; it is looked at once the probe
// waits for a key (the frame is out) and tmux has read what it sent: row 22
// holds nothing, so no cell drawn earlier puts the cursor there.
TEST_F(TmuxTerminal, CursorStandsWhereGotoxyPutIt) {
  startProbe();
  ASSERT_TRUE(waitUntilWaitingForInput(waitForPid())) << "the probe never waited for a key";
  std::string cursor;
  EXPECT_TRUE(waitFor([&](const std::vector<std::string>&) {
    cursor = tmux("display-message -p -t probe '#{cursor_x},#{cursor_y}'");
    return cursor == "59,22\n";
  })) << "the cursor stands at " << cursor;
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
      {"Alt-Up is Up", "M-Up", -72},
      {"the Linux console's Shift-Tab", "-H 1b 09", -15},
      {"Alt-Backspace is ignored, then x", "-H 1b 7f 78", 'x'},
      {"Alt-Enter is ignored, then y", "-H 1b 0d 79", 'y'},
      {"a title string, then x", "-H 1b 5d 30 3b 74 69 74 6c 65 07 78", 'x'},
      {"a colour reply, then y", "-H 1b 5d 31 31 3b 72 67 62 3a 30 2f 30 2f 30 1b 5c 79", 'y'},
      {"an X10 mouse report, then x", "-H 1b 5b 4d 20 21 21 78", 'x'},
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
  ASSERT_EQ(exitRow_, kLastUsedRow + 1) << "the shell goes on right below the last screen";
  Screen cells = screen();
  EXPECT_EQ(CellText(cells, 0, 0, 15), "Terminal probe:") << "the last screen stays visible";
  EXPECT_EQ(cells[exitRow_][0].foreground, -1) << "colours are reset";
  EXPECT_EQ(cells[exitRow_][0].background, -1);
}

// The key that ends the run comes in one burst with the next command line:
// the program reads no further than its key, so the shell runs the line.
TEST_F(TmuxTerminal, WhatIsTypedAfterTheLastKeyStaysForTheShell) {
  startProbeAlone();
  // The line is not echoed (the program had the terminal when it came), so
  // its output follows the prompt: print a line end first.
  sendBurst("qecho; echo exit=$?; stty -g >" + path("after") + "\r");
  expectEndedRestored(0);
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
      kill(waitForPid(), c.signal);
    } else {
      sendKeys(c.keys);
    }
    expectEndedRestored(c.exitCode);
    EXPECT_EQ(exitRow_, kLastUsedRow + 1) << "the shell goes on right below the last screen";
  }
}

TEST_F(TmuxTerminal, CtrlZSuspendsWithTheTerminalRestoredAndResumeRedraws) {
  const pid_t pid = startProbeAlone();
  sendKeys("C-z");
  // Typed before the probe stops, the line would be held for the probe.
  ASSERT_TRUE(waitUntilStopped(pid)) << "Ctrl-Z did not stop the probe";
  // The shell has the terminal again: its modes are the user's.
  ASSERT_TRUE(shellRuns("stty -g >" + path("suspended"))) << "the shell did not get the terminal back";
  EXPECT_EQ(FileText(path("suspended")), FileText(path("before")));
  clearScreen();
  typeLine("fg");
  ASSERT_TRUE(waitForRow(kKeyRow, "key 0: none")) << "the screen was not redrawn";
  EXPECT_EQ(CellText(screen(), 0, 0, 15), "Terminal probe:");
  ASSERT_TRUE(keyShows("Up", 1, -72)) << "keys are not read as before";
  quitProbeAlone(pid);
}

// Keys typed just before Ctrl-Z are kept for the program: after fg they
// count, in order, before anything typed later.
TEST_F(TmuxTerminal, KeysTypedJustBeforeCtrlZAreKeptAcrossTheSuspend) {
  const pid_t pid = startProbeAlone();
  sendBurst("abc\x1a");
  ASSERT_TRUE(waitUntilStopped(pid)) << "Ctrl-Z did not stop the probe";
  ASSERT_TRUE(shellRuns(":")) << "the shell did not get the terminal back";
  typeLine("fg");
  sendKeys("d");
  ASSERT_TRUE(waitForRow(kKeyRow, "key 4: 100")) << "keys were lost across the suspend";
  EXPECT_EQ(lines()[kKeyRow + 1], "keys: 97 98 99 100");
  quitProbeAlone(pid);
}

// Too small for the forms, the terminal shows only its size and the size
// needed; keys typed meanwhile wait and count once it is large enough again.
TEST_F(TmuxTerminal, TooSmallATerminalShowsTheSizeNeededAndKeepsTheKeys) {
  startProbe();
  tmux("resize-window -t probe -x 59 -y 5");
  ASSERT_TRUE(waitFor([](const std::vector<std::string>& rows) {
    return rows.size() == 5 && rows[2] == std::string(9, ' ') + "Terminal Is 59 x 5: Vorlan Needs 80 x 24";
  })) << "the notice is not centred on row 2";
  for (int y : {0, 1, 3, 4}) EXPECT_EQ(lines()[y], "") << "row " << y;
  sendKeys("Up");
  tmux("resize-window -t probe -x 80 -y 24");
  ASSERT_TRUE(waitForRow(kKeyRow, "key 1: -72")) << "the key typed while small was lost";
  Screen cells = screen(80, 24);
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(cells[kGlyphTop + byte / 32][4 + (byte % 32) * 2].glyph, con::kCp437Glyphs[byte])
        << "byte " << byte;
  }
  tmux("resize-window -t probe -x 30 -y 10");
  ASSERT_TRUE(waitFor([](const std::vector<std::string>& rows) {
    return rows.size() == 10 && rows[5] == std::string(6, ' ') + "30x10: Needs 80x24";
  })) << "a narrow terminal gets the short notice";
  tmux("resize-window -t probe -x 80 -y 25");
  ASSERT_TRUE(waitForRow(kKeyRow, "key 1: -72"));
  sendKeys("q");
  expectEndedRestored(0);
}

// At a form the process sleeps in poll(): once it waits for a key, it is
// never found running.
TEST_F(TmuxTerminal, WaitingForAKeyUsesNoProcessor) {
  startProbe();
  pid_t pid = waitForPid();
  ASSERT_TRUE(waitUntilWaitingForInput(pid)) << "the probe never waited for a key";
  std::string statPath = "/proc/" + std::to_string(pid) + "/stat";
  for (int sample = 0; sample < 50; ++sample) {
    std::string stat = FileText(statPath);
    std::size_t afterName = stat.rfind(')');
    ASSERT_NE(afterName, std::string::npos);
    EXPECT_EQ(stat.substr(afterName + 2, 1), "S") << "sample " << sample;
    EXPECT_TRUE(tmux::WaitsForInputWithoutLimit(pid)) << "sample " << sample << ": a wait that times out";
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
    // A redirected side is refused only where no controlling terminal can
    // stand in for it: setsid leaves the probe without one.
    std::string command = std::string(c.command).rfind("TERM=", 0) == 0
                              ? std::string(c.command) + " " + PROBE_PATH
                              : "setsid -w " + std::string(PROBE_PATH) + " " + c.command;
    typeLine("stty -g >" + path("before") + "; " + command + " 2>" + path("errors") +
         "; echo exit=$?; stty -g >" + path("after"));
    expectEndedRestored(3);
    EXPECT_EQ(FileText(path("errors")), std::string(c.message) + "\n");
  }
}

// The probe under a plain `sh -c`, which leaves the terminal's modes as the
// program left them (an interactive shell may repair them itself, and so
// hide a program that did not), with wait_status telling how it ended.
class TmuxTerminalUnderSh : public TmuxTerminal {
 protected:
  // Starts the probe and waits for its first screen; once it has ended the
  // shell shows "exit=N" and the scratch folder's "status" says how.
  void startProbeUnderSh() {
    std::remove(path("pid").c_str());
    std::remove(path("after").c_str());
    std::remove(path("status").c_str());
    clearScreen();
    // No core file lands in the scratch folder, and the sanitizer build
    // leaves SIGSEGV to the program as a plain build does.
    const std::string script = "ulimit -c 0; stty -g >" + path("before") +
                               "; ASAN_OPTIONS=handle_segv=0 " + WAIT_STATUS_PATH + " " +
                               path("status") + " " + probeCommand() + "; echo exit=$?; stty -g >" +
                               path("after");
    typeLine("sh -c " + tmux::Quote(script));
    ASSERT_TRUE(waitForRow(kKeyRow, "key 0: none")) << errors();
  }
};

struct ShEndingCase {
  const char* name;
  int signal;          // sent with kill(), or 0 when a key makes the probe raise it
  const char* keys;    // the key instead
  int number;          // the signal that ends the probe
  const char* status;  // how the probe ended: a fault by its own action, any
                       // other signal caught and exited with 128 + its number
};

TEST_F(TmuxTerminalUnderSh, FaultsAndEndingSignalsRestoreTheModesAndKeepTheWaitStatus) {
  const ShEndingCase cases[] = {
      {"a raised SIGSEGV", 0, "S", SIGSEGV, "killed by signal 11"},
      {"abort()", 0, "A", SIGABRT, "killed by signal 6"},
      {"SIGPIPE", SIGPIPE, "", SIGPIPE, "exited 141"},
      {"SIGUSR1", SIGUSR1, "", SIGUSR1, "exited 138"},
      {"SIGALRM", SIGALRM, "", SIGALRM, "exited 142"},
  };
  for (const ShEndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    startProbeUnderSh();
    if (c.signal != 0) {
      kill(waitForPid(), c.signal);
    } else {
      sendKeys(c.keys);
    }
    expectEndedRestored(128 + c.number);
    EXPECT_EQ(FileText(path("status")), std::string(c.status) + "\n");
  }
}

}  // namespace
