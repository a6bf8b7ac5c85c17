// Drives a program in a real terminal: every test starts a tmux server of
// its own (its own -L socket, no configuration file) with one 80 x 25 pane
// running a plain shell in a scratch folder; the test types with send-keys
// and reads the screen, colours included, with capture-pane, all through
// one client in control mode that lives as long as the test, so neither a
// key nor a look at the screen starts a process. Every wait polls the
// screen with a generous limit instead of sleeping a fixed time.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tmux {

// The text as one shell word.
std::string Quote(const std::string& text);
// The text as one word of a tmux command.
std::string TmuxWord(const std::string& text);

// Runs a shell command; its standard output and, when asked, its exit
// status (-1 when it could not run or did not exit).
std::string RunShell(const std::string& command, int* status = nullptr);

std::vector<std::string> SplitLines(const std::string& text);

// The bytes of a file; empty when it cannot be read.
std::string FileText(const std::string& path);

// Whether the process sleeps in poll() with no time limit, as a program
// does once it has shown everything and waits for a key; and whether it
// sleeps in poll() with one, as while the Esc delay runs. Read from
// /proc/PID/syscall; never where poll() is not a system call of its own.
bool WaitsForInputWithoutLimit(pid_t pid);
bool WaitsForInputWithLimit(pid_t pid);

// A terminal description tmux can give its panes; empty when none is installed.
std::string InstalledTerminalType();

// One cell of the pane as capture-pane -e tells it.
struct Cell {
  std::string glyph = " ";
  int foreground = -1;  // terminal colour 0-15; -1 for the terminal's default
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

using Screen = std::vector<std::vector<Cell>>;

// Reads capture-pane -p -e output into width x height cells; tmux carries
// the colours on from one line to the next.
Screen ParseCapture(const std::string& text, int width, int height);

// The glyphs of count cells of row y from column x.
std::string CellText(const Screen& screen, int x, int y, int count);

// A tmux client in control mode: commands go to it over a pipe and their
// output comes back between its %begin and %end lines.
class ControlClient {
 public:
  ControlClient() = default;
  ~ControlClient() { stop(); }
  ControlClient(const ControlClient&) = delete;
  ControlClient& operator=(const ControlClient&) = delete;

  // Attaches to the session of the server on the socket; false when the
  // client could not be started or did not answer.
  bool start(const std::string& socket, const std::string& session);
  // Runs one command (tmux's own syntax); its output, error lines included,
  // each line ended by '\n'; empty when no answer came in time.
  std::string run(const std::string& command);
  // Ends the client (the server stays).
  void stop();

 private:
  bool launch(const std::string& socket, const std::string& session);
  std::string runWithin(const std::string& command, double seconds, bool& answered);
  bool send(const std::string& line);
  // The next line the client wrote within the time, without its end; false
  // when none came.
  bool readLine(std::string& line, double seconds);

  pid_t pid_ = -1;
  int to_ = -1;          // the client's standard input
  int from_ = -1;        // its standard output
  std::string pending_;  // what was read past the last line taken
};

// The fixture: the server, its pane (the session's name is the target of
// every command) and the scratch folder live from SetUp to TearDown.
class TmuxTest : public ::testing::Test {
 protected:
  explicit TmuxTest(std::string session) : session_(std::move(session)) {}

  // Skips the test when tmux is missing; a derived SetUp calls this first
  // and returns when IsSkipped() or HasFatalFailure().
  void SetUp() override;
  // Ends the server, removes its socket file and the scratch folder.
  void TearDown() override;

  // Runs a tmux command (tmux's own syntax: TmuxWord quotes a word) on
  // this test's own server; its output.
  std::string tmux(const std::string& arguments);

  // send-keys arguments: key names, or -H and the bytes in hex.
  void sendKeys(const std::string& keys);
  // Types the text as it stands.
  void sendText(const std::string& text);
  // Types the bytes in one burst: they reach the terminal in one write.
  void sendBurst(const std::string& bytes);
  // Types a command line into the pane's shell and runs it.
  void typeLine(const std::string& line);

  std::vector<std::string> lines();
  // The cells, the blanks at the ends of the lines (which carry colours
  // too) included.
  Screen screen(int width = 80, int height = 25);

  bool waitFor(const std::function<bool(const std::vector<std::string>&)>& expected);
  // Waits until row y shows the text from column x on.
  bool waitForText(int x, int y, const std::string& text);
  // Waits for a row that is exactly the text; its row (the lowest), or -1.
  int waitForLine(const std::string& text);

  // A file of the scratch folder.
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  const std::string& dir() const { return dir_; }

  // What the program under test wrote to the scratch folder's "errors".
  std::string errors() const;
  // Waits for the process number the scratch folder's "pid" holds; 0 when
  // none came.
  pid_t waitForPid();
  // Waits until the process is gone; false when it is still there.
  bool waitUntilGone(pid_t pid);
  // Waits until the process waits for a key: everything it drew is out.
  bool waitUntilWaitingForInput(pid_t pid);
  // Waits until the process is stopped (Ctrl-Z took effect), so that what is
  // typed next reaches the shell; false when it is not.
  bool waitUntilStopped(pid_t pid);

  // The shell shows "exit=N" for the command that ended, then saves the
  // terminal's modes in "after": they must be those saved in "before".
  // The row of "exit=N" goes to *exitRow.
  void expectEndedRestored(int exitCode, int* exitRow = nullptr);

 private:
  // The start of a shell command line that runs tmux on this test's server.
  std::string tmuxCommandLine() const;

  std::string session_;
  std::string socket_;
  std::string dir_;
  ControlClient control_;
};

}  // namespace tmux
