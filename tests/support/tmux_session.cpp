/*
 * Runs a private tmux server for each test and turns what its pane shows into rows and cells the
 * tests can compare. SetUp starts the server through a shell, then attaches one control-mode
 * client; from there keys, captures and queries pass through that client's pipes as commands, each
 * answered by a numbered block. The waits are built on one polling loop that captures the pane and
 * asks a predicate, which may look at the rows or at files and /proc instead. TearDown asks the
 * server for its socket path while it still runs, and only then stops the client and kills the
 * server.
 */
#include "tests/support/tmux_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "tests/support/scratch_dir.h"

namespace tmux {

namespace {

constexpr double kLimitSeconds = 10.0;  // how long any expected screen may take to come

// The pane is a UTF-8 terminal (tmux -u), and tmux, its shell and what runs
// there take this locale whatever the caller's is (none at all on a fresh
// system), so what is drawn and read back does not depend on who runs the
// tests. A test that wants another locale sets it on its own command line.
constexpr const char* kTerminalLocale = "C.UTF-8";

// Applies one SGR sequence's parameters to the drawing state.
void ApplySgr(const std::vector<int>& parameters, Cell& pen) {
  // Parameters apply from left to right, so later ones win: "0;1;31" clears the pen, sets bold,
  // then sets foreground 1.
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const int p = parameters[i];
    if (p == 0) {
      pen = Cell{};
    } else if (p == 1) {
      pen.bold = true;
    } else if (p == 5) {
      pen.blink = true;
    } else if (p == 7) {
      pen.reverse = true;
    } else if (p == 27) {
      pen.reverse = false;
    } else if (p == 22) {
      pen.bold = false;
    } else if (p == 25) {
      pen.blink = false;
    } else if (p >= 30 && p <= 37) {
      pen.foreground = p - 30;
    } else if (p >= 90 && p <= 97) {
      // The bright colours follow the eight plain ones: 91 becomes 91 - 90 + 8 = 9.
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
      // Steps over the 5 and the colour number; the loop's own increment passes the 38 or 48. For
      // "38;5;12" the foreground becomes 12, and without the skip the 5 would be taken for blink.
      i += 2;
    }
  }
}

// The numbers of an SGR sequence's parameter list; an empty list is a reset.
std::vector<int> SgrParameters(const std::string& list) {
  std::vector<int> parameters;
  std::istringstream numbers(list);
  for (std::string number; std::getline(numbers, number, ';');) {
    // An empty field between separators counts as 0, so ";1" gives 0 and 1.
    parameters.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
  }
  if (parameters.empty()) parameters.push_back(0);
  return parameters;
}

}  // namespace

std::string Quote(const std::string& text) {
  // Nothing is special between single quotes except the quote itself, so each one closes the word,
  // adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string RunShell(const std::string& command, int* status) {
  std::string output;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (status != nullptr) *status = -1;
    return output;
  }
  char chunk[4096];
  std::size_t count;
  while ((count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, count);
  // The output has been read to its end by now, so the command cannot be stuck on a full pipe
  // while pclose waits for it. A command ended by a signal has no exit code and gives -1.
  const int result = pclose(pipe);
  if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

std::string TmuxWord(const std::string& text) {
  std::string word = "\"";
  for (char c : text) {
    // These three keep a meaning inside tmux's double quotes, so a$b is sent as "a\$b".
    if (c == '"' || c == '\\' || c == '$') word += '\\';
    word += c;
  }
  return word + "\"";
}

namespace {

// The number of a %begin, %end or %error line ("%end TIME NUMBER FLAGS"),
// when its flags say the command came from this client; -1 otherwise.
long CommandNumber(const std::string& line, const char* mark) {
  if (line.rfind(mark, 0) != 0) return -1;
  long time = 0, number = -1;
  int flags = 0;
  // All three fields must be there; a line of pane text that merely starts with the mark but lacks
  // the numbers is not taken for a block's edge.
  if (std::sscanf(line.c_str() + std::strlen(mark), " %ld %ld %d", &time, &number, &flags) != 3) {
    return -1;
  }
  return flags == 1 ? number : -1;
}

}  // namespace

// Now and then the client takes no command at all, not even later ones (it
// drops what comes on its input while it starts): then the first command
// finds no answer, and a new client is started, given longer each time.
bool ControlClient::start(const std::string& socket, const std::string& session) {
  // The limits run 0.5, 1, 2, 4 and 8 seconds; 16 would pass kLimitSeconds, so there are at most
  // five clients.
  for (double patience = 0.5; patience <= kLimitSeconds; patience *= 2) {
    if (launch(socket, session)) {
      bool answered = false;
      // This command is both the probe for a client that listens and the switch that turns pane
      // output off. Its answer is empty on success, so any text is an error message, and start
      // then fails without another try.
      const std::string answer = runWithin("refresh-client -f no-output", patience, answered);
      if (answered) return answer.empty();
    }
    // Also empties pending_, so the next client's answers are not mixed with lines left by this
    // one.
    stop();
  }
  return false;
}

// Starts the client and waits until it is attached: its own command's block
// has ended.
bool ControlClient::launch(const std::string& socket, const std::string& session) {
  int input[2], output[2];
  // The descriptors close themselves on exec, while the copies dup2 makes stay open. Otherwise
  // tmux would hold the write end of its own input and never see it end, and shells started later
  // by RunShell would inherit the pipes.
  if (pipe2(input, O_CLOEXEC) != 0) return false;
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    return false;
  }
  pid_ = fork();
  if (pid_ == 0) {
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    // With TMUX set, as when the tests are run inside tmux, the client would refuse to attach as a
    // nested session.
    unsetenv("TMUX");
    setenv("LC_ALL", kTerminalLocale, 1);
    execlp("tmux", "tmux", "-u", "-L", socket.c_str(), "-f", "/dev/null", "-C", "attach-session",
           "-t", session.c_str(), static_cast<char*>(nullptr));
    // Reached only when exec fails; _exit leaves the test program's exit handlers and buffered
    // output alone in the forked copy.
    _exit(127);
  }
  // The parent gives up the child's ends: while it held output[1] itself, a read from from_ would
  // never report that the client had ended.
  close(input[0]);
  close(output[1]);
  to_ = input[1];
  from_ = output[0];
  // Checked after to_ and from_ are stored, so that stop() closes them even when the fork failed.
  if (pid_ < 0) return false;
  // The empty first value lets the loop run at least once; notifications before the block's end
  // are read and dropped.
  for (std::string line; line.rfind("%end", 0) != 0;) {
    if (!readLine(line, kLimitSeconds) || line.rfind("%error", 0) == 0) return false;
  }
  return true;
}

std::string ControlClient::run(const std::string& command) {
  bool answered = false;
  return runWithin(command, kLimitSeconds, answered);
}

// Pane output is not asked for, but notifications and the blocks of the
// server's own commands come between the answers: the answer is the next
// block of a command of ours.
std::string ControlClient::runWithin(const std::string& command, double seconds, bool& answered) {
  answered = false;
  if (to_ < 0 || !send(command + "\n")) return "";
  std::string text;
  long number = -1;
  // The time limit holds for each line, not for the whole answer. Until the %begin of our command
  // shows up, lines are dropped; after it, they are collected until the %end or %error with the
  // same number, so a pane line such as "%end" alone stays part of the text.
  for (std::string got; readLine(got, seconds);) {
    if (number < 0) {
      number = CommandNumber(got, "%begin");
      continue;
    }
    if (CommandNumber(got, "%end") == number || CommandNumber(got, "%error") == number) {
      answered = true;
      return text;
    }
    text += got + "\n";
  }
  // Reached when the client ended or fell silent: the lines so far are returned, and answered
  // stays false.
  return text;
}

// A client that ended must not end the test with SIGPIPE: the signal is held
// off for the write, and one it raised is taken away unseen.
bool ControlClient::send(const std::string& line) {
  sigset_t pipeSignal, before;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  // A line that went out only in part counts as not sent.
  const bool sent = write(to_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  // A zero wait only collects a signal that is already pending. This must come before the old mask
  // is restored, or the held SIGPIPE would be delivered at that moment.
  const timespec now = {0, 0};
  while (sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return sent;
}

bool ControlClient::readLine(std::string& line, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    // Lines already buffered are served first, without touching the pipe: one read may bring
    // several, and the rest wait in pending_ for the next call.
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return true;
    }
    // The time left is worked out anew each round from a fixed deadline, so a client that writes
    // in small pieces cannot stretch the wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready = {from_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[4096];
    const ssize_t count = read(from_, chunk, sizeof chunk);
    if (count <= 0) return false;
    pending_.append(chunk, static_cast<std::size_t>(count));
  }
}

// May be called repeatedly, and is: by start() between tries, by TearDown and by the destructor.
// Resetting the descriptors and the pid keeps a later call from closing or killing something that
// has since taken their numbers. The waitpid leaves no zombie behind.
void ControlClient::stop() {
  if (to_ >= 0) close(to_);
  if (from_ >= 0) close(from_);
  to_ = from_ = -1;
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
  pending_.clear();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // Blank lines inside the text are kept, but the final newline adds none: "a\n\nb\n" gives "a",
  // "" and "b".
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::string FileText(const std::string& path) { return FileBytes(path).value_or(""); }

namespace {

// The time limit of the poll() the process sleeps in: its fourth field of
// /proc/PID/syscall ("7 FDS COUNT TIMEOUT ..." on x86-64), empty when it
// is not in poll().
std::string PollTimeLimit(pid_t pid) {
#if defined(SYS_poll)
  std::istringstream fields(FileText("/proc/" + std::to_string(pid) + "/syscall"));
  std::string number, fds, count, limit;
  // A process that is running instead of sleeping shows no such fields, so the extraction fails
  // and the result is empty.
  if (fields >> number >> fds >> count >> limit && number == std::to_string(SYS_poll)) return limit;
#else
  (void)pid;
#endif
  return "";
}

}  // namespace

// poll's "no limit" is a timeout of -1, which the kernel prints here as a 32-bit register value.
bool WaitsForInputWithoutLimit(pid_t pid) { return PollTimeLimit(pid) == "0xffffffff"; }

bool WaitsForInputWithLimit(pid_t pid) {
  const std::string limit = PollTimeLimit(pid);
  // A limit of 0 is a poll that returns at once, a mere look at the input, so it does not count as
  // waiting.
  return !limit.empty() && limit != "0xffffffff" && limit != "0x0";
}

std::string InstalledTerminalType() {
  for (const char* name : {"tmux-256color", "screen-256color"}) {
    for (const char* dir : {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"}) {
      // terminfo files its entries under their first letter, as in
      // /usr/share/terminfo/t/tmux-256color.
      const std::string path = std::string(dir) + "/" + name[0] + "/" + name;
      if (access(path.c_str(), R_OK) == 0) return name;
    }
  }
  return "";
}

Screen ParseCapture(const std::string& text, int width, int height) {
  Screen screen(height, std::vector<Cell>(width));
  // The pen lives outside the loop and survives newlines, because a colour set on one row holds on
  // the next until it is changed.
  Cell pen;
  int row = 0, column = 0;
  for (std::size_t i = 0; i < text.size() && row < height;) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++row;
      column = 0;
      ++i;
    } else if (byte == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      // The sequence runs to its final letter. Only 'm' changes the pen, the others are skipped,
      // and a sequence cut off by the end of the text ends the parse.
      const std::size_t end = text.find_first_of("ABCDEFGHJKSTfmhlr", i + 2);
      if (end == std::string::npos) break;
      if (text[end] == 'm') ApplySgr(SgrParameters(text.substr(i + 2, end - i - 2)), pen);
      i = end + 1;
    } else {
      // The lead byte tells the length of the UTF-8 character: a box-drawing glyph starting with
      // 0xE2 takes 3 bytes but one cell.
      const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      if (column < width) {
        // Copies the pen's colours first and the glyph second, since the pen carries a blank glyph
        // of its own.
        screen[row][column] = pen;
        screen[row][column].glyph = text.substr(i, length);
      }
      ++column;
      i += length;
    }
  }
  return screen;
}

// The caller must keep y and x + count inside the screen; nothing is checked here.
std::string CellText(const Screen& screen, int x, int y, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += screen[y][x + i].glyph;
  return text;
}

void TmuxTest::SetUp() {
  int status = 0;
  RunShell("tmux -V >/dev/null 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "tmux is not installed";
  const std::string terminalType = InstalledTerminalType();
  ASSERT_FALSE(terminalType.empty()) << "neither tmux-256color nor screen-256color is installed";
  std::string pattern = "/tmp/vorlan-" + session_ + "-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
  static int sessions = 0;
  // The process number keeps test programs running side by side apart, and the counter does so for
  // tests within one process.
  socket_ = "vorlan-" + session_ + "-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
  // The fixed prompt is what the wait below looks for in the first row; the empty ENV keeps sh
  // from reading a startup file.
  const std::string shell = "env TERM=" + terminalType + " PS1='$ ' ENV= sh";
  // The status line is turned off so that the pane gets all 25 rows, which the size check at the
  // end confirms.
  RunShell(tmuxCommandLine() + "new-session -d -x 80 -y 25 -s " + session_ + " " + Quote(shell) +
           " \\; set-option -g status off 2>&1");
  ASSERT_TRUE(control_.start(socket_, session_)) << "no tmux client in control mode";
  ASSERT_TRUE(waitFor([](const std::vector<std::string>& rows) {
    return !rows.empty() && rows[0].rfind("$", 0) == 0;
  })) << "the shell did not start in tmux";
  ASSERT_EQ(tmux("display-message -p '#{pane_width}x#{pane_height}'"), "80x25\n");
}

void TmuxTest::TearDown() {
  // An empty socket_ means SetUp stopped before it started a server, for example on a skip.
  if (!socket_.empty()) {
    // The server leaves its socket behind when it is killed.
    const std::string socketPath = tmux("display-message -p '#{socket_path}'");
    control_.stop();
    RunShell(tmuxCommandLine() + "kill-server 2>&1");
    // The answer ends in a newline, which is cut off; the check for a leading slash also rules out
    // an empty answer.
    if (socketPath.rfind("/", 0) == 0) std::remove(socketPath.substr(0, socketPath.size() - 1).c_str());
  }
  if (!dir_.empty()) RunShell("rm -rf " + Quote(dir_));
}

std::string TmuxTest::tmuxCommandLine() const {
  return std::string("env -u TMUX LC_ALL=") + kTerminalLocale + " tmux -u -L " + socket_ + " -f /dev/null ";
}

std::string TmuxTest::tmux(const std::string& arguments) { return control_.run(arguments); }

void TmuxTest::sendKeys(const std::string& keys) { tmux("send-keys -t " + session_ + " " + keys); }

void TmuxTest::sendText(const std::string& text) {
  // With -l the text is not looked up as key names, so "Enter" is typed as five letters.
  tmux("send-keys -t " + session_ + " -l " + TmuxWord(text));
}

void TmuxTest::sendBurst(const std::string& bytes) {
  std::string hex;
  char digits[4];
  // Unsigned bytes keep %02x at two digits: 0xE2 would otherwise be widened to a negative int and
  // print eight. Escape, '[' and 'A' become " 1b 5b 41".
  for (unsigned char byte : bytes) {
    std::snprintf(digits, sizeof digits, " %02x", byte);
    hex += digits;
  }
  sendKeys("-H" + hex);
}

void TmuxTest::typeLine(const std::string& line) {
  sendText(line);
  sendKeys("Enter");
}

std::vector<std::string> TmuxTest::lines() {
  return SplitLines(tmux("capture-pane -p -t " + session_));
}

Screen TmuxTest::screen(int width, int height) {
  // -e adds the colour sequences and -N keeps the trailing blanks, both of which lines() does
  // without.
  return ParseCapture(tmux("capture-pane -p -e -N -t " + session_), width, height);
}

bool TmuxTest::waitFor(const std::function<bool(const std::vector<std::string>&)>& expected) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kLimitSeconds);
  // Each round takes a fresh capture, even for predicates that ignore the rows, and then pauses 20
  // ms.
  while (std::chrono::steady_clock::now() < until) {
    if (expected(lines())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool TmuxTest::waitForText(int x, int y, const std::string& text) {
  return waitFor([&](const std::vector<std::string>& rows) {
    // x counts bytes of the row, which equals the column as long as what stands before it is
    // ASCII. The length is checked first because compare throws when x lies past the end.
    return static_cast<int>(rows.size()) > y && rows[y].size() >= x + text.size() &&
           rows[y].compare(x, text.size(), text) == 0;
  });
}

int TmuxTest::waitForLine(const std::string& text) {
  int found = -1;
  waitFor([&](const std::vector<std::string>& rows) {
    for (std::size_t y = 0; y < rows.size(); ++y) {
      // There is no break, so when several rows match the last one, lowest on the screen, is kept.
      if (rows[y] == text) found = static_cast<int>(y);
    }
    return found >= 0;
  });
  return found;
}

std::string TmuxTest::errors() const { return "standard error: " + FileText(path("errors")); }

pid_t TmuxTest::waitForPid() {
  waitFor([&](const std::vector<std::string>&) { return !FileText(path("pid")).empty(); });
  return static_cast<pid_t>(std::atoi(FileText(path("pid")).c_str()));
}

bool TmuxTest::waitUntilGone(pid_t pid) {
  // Signal 0 only tests whether the process exists; one that has ended but is not yet reaped still
  // counts as there.
  return waitFor([&](const std::vector<std::string>&) { return kill(pid, 0) != 0; });
}

bool TmuxTest::waitUntilWaitingForInput(pid_t pid) {
  return waitFor([&](const std::vector<std::string>&) { return WaitsForInputWithoutLimit(pid); });
}

bool TmuxTest::waitUntilStopped(pid_t pid) {
  const std::string statPath = "/proc/" + std::to_string(pid) + "/stat";
  return waitFor([&](const std::vector<std::string>&) {
    const std::string stat = FileText(statPath);
    // The name in parentheses may itself hold blanks or ')', so the search is for the last one;
    // the state letter stands two places on, as the T in "123 (a b) T".
    const std::size_t afterName = stat.rfind(')');
    return afterName != std::string::npos && stat.compare(afterName + 2, 1, "T") == 0;
  });
}

void TmuxTest::expectEndedRestored(int exitCode, int* exitRow) {
  const std::string exitLine = "exit=" + std::to_string(exitCode);
  const int row = waitForLine(exitLine);
  if (exitRow != nullptr) *exitRow = row;
  if (row < 0) {
    std::string shown;
    for (const std::string& line : lines()) shown += line + "\n";
    ADD_FAILURE() << "no \"" << exitLine << "\" on the screen; " << errors() << "; the screen:\n"
                  << shown;
    return;
  }
  // The shell writes "after" later than the exit line, so the file is waited for before the two
  // are compared.
  ASSERT_TRUE(waitFor([&](const std::vector<std::string>&) { return !FileText(path("after")).empty(); }));
  EXPECT_EQ(FileText(path("after")), FileText(path("before"))) << "terminal modes not restored";
}

}  // namespace tmux
