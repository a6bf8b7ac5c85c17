#include "tests/support/dosbox.h"

#include "tests/support/read_only.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The exit status tests/dos/dosbox-x/run.js gives when the emulator trapped.
constexpr int kEmulatorTrapStatus = 3;
// The FAT floppy image DOSBox-X gets as drive C: (KiB).
constexpr int kImageKiB = 1440;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void AppendLine(const std::string& path, const std::string& line) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << line << '\n';
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return text;
}

bool OnPath(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string DosBoxXFolder() {
  const char* folder = std::getenv("VORLAN_DOSBOX_X_DIR");
  return folder != nullptr ? folder : VORLAN_DOSBOX_X_DIR;
}

// Starts the program in a process group of its own, its output appended
// to the log, with the SDL variables that keep DOSBox headless; waits for
// it at most `seconds`, then kills the group.
RunEnd Spawn(const std::vector<std::string>& arguments, const std::string& log, int seconds) {
  const auto start = std::chrono::steady_clock::now();
  RunEnd end;
  const auto stop = [&](RunEnd::Kind kind, int code) {
    end.kind = kind;
    end.code = code;
    end.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return end;
  };
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) return stop(RunEnd::Kind::kCouldNotStart, errno);
  if (child == 0) {
    setpgid(0, 0);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    const int none = open("/dev/null", O_RDONLY);
    if (none >= 0) dup2(none, STDIN_FILENO);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  setpgid(child, child);
  const auto deadline = start + std::chrono::seconds(seconds);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) {
      if (WIFSIGNALED(status)) return stop(RunEnd::Kind::kSignalled, WTERMSIG(status));
      if (WEXITSTATUS(status) == 127) return stop(RunEnd::Kind::kCouldNotStart, 127);
      return stop(RunEnd::Kind::kExited, WEXITSTATUS(status));
    }
    if (done < 0 && errno != EINTR) return stop(RunEnd::Kind::kCouldNotStart, errno);
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-child, SIGKILL);
      waitpid(child, &status, 0);
      return stop(RunEnd::Kind::kTimedOut, seconds);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// One of mtools or dosfstools, for the FAT image.
bool RunTool(const std::vector<std::string>& arguments, const std::string& log) {
  constexpr int kToolSeconds = 60;
  return Spawn(arguments, log, kToolSeconds).endedByItself();
}

// A FAT floppy of the folder's files and sub-folders, but for the one named
// `leftOut`.
bool MakeFatImage(const std::string& image, const std::string& folder, const std::string& leftOut,
                  const std::string& log) {
  std::error_code error;
  fs::remove(image, error);
  if (!RunTool({"mkfs.fat", "-C", image, std::to_string(kImageKiB)}, log)) return false;
  std::vector<std::string> copy = {"mcopy", "-s", "-i", image};
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() != leftOut) copy.push_back(entry.path().string());
  }
  copy.push_back("::/");
  return copy.size() == 5 || RunTool(copy, log);
}

// The folder becomes what DOS left on the image (which holds a file at
// least).
bool TakeFatImageBack(const std::string& image, const std::string& folder, const std::string& log) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path(), error);
  return RunTool({"mcopy", "-s", "-n", "-i", image, "::/*", folder + "/"}, log);
}

// The file of the folder, found whatever its case; a name with a folder
// part ("MEM/RC.TXT") is looked for in that sub-folder, spelt as given.
std::optional<std::string> FileIn(const fs::path& folder, const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash != std::string::npos) return FileIn(folder / name.substr(0, slash), name.substr(slash + 1));
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (Lower(entry.path().filename().string()) == Lower(name) && entry.is_regular_file()) {
      return ReadAll(entry.path());
    }
  }
  return std::nullopt;
}

}  // namespace

std::string RunEnd::text() const {
  char when[64];
  std::snprintf(when, sizeof when, " after %.1f s", seconds);
  const std::string tries = attempts > 1 ? " (attempt " + std::to_string(attempts) + ")" : "";
  switch (kind) {
    case Kind::kNotRun:
      return "the emulator has not run";
    case Kind::kExited:
      return "the emulator exited with status " + std::to_string(code) + when + tries;
    case Kind::kSignalled:
      return "the emulator was ended by signal " + std::to_string(code) + when + tries;
    case Kind::kTimedOut:
      return "the emulator was killed at the time limit of " + std::to_string(code) + " s" + tries;
    case Kind::kCouldNotStart:
      return "the emulator could not be started (error " + std::to_string(code) + ")";
    case Kind::kTrappedEveryTime:
      return "the emulator trapped on every attempt" + std::string(when);
  }
  return "";
}

std::string ScreenDump::rowText(int y) const {
  std::string text;
  for (int x = 0; x < 80; ++x) text += page[static_cast<std::size_t>(y * 160 + x * 2)];
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

std::string DosBox::BuildFolder() {
  const char* folder = std::getenv("VORLAN_DOS_BUILD");
  return folder != nullptr ? folder : VORLAN_DOS_BUILD_DIR;
}

std::string DosBox::BuildMissing() {
  if (fs::exists(fs::path(BuildFolder()) / "VORLAN.COM")) return "";
  return "the DOS build is missing (no VORLAN.COM in " + BuildFolder() + "): run make dos";
}

std::string DosBox::EmulatorMissing(Emulator emulator) {
  if (emulator == Emulator::kDosBox) {
    return OnPath("dosbox") ? "" : "dosbox is not installed (Debian package dosbox)";
  }
  if (!OnPath("node")) return "node is not installed (Debian packages nodejs and npm)";
  if (!OnPath("mkfs.fat") || !OnPath("mcopy")) {
    return "mkfs.fat or mcopy is not installed (Debian packages dosfstools and mtools)";
  }
  if (!fs::exists(fs::path(DosBoxXFolder()) / "node_modules/emulators/package.json")) {
    return "DOSBox-X for the tests is not installed: run tests/dos/dosbox-x/install.sh";
  }
  return "";
}

bool DosBox::Ready(Emulator emulator, std::string& why) {
  why = EmulatorMissing(emulator);
  if (why.empty()) why = BuildMissing();
  return why.empty();
}

DosBox::DosBox(Emulator emulator, Machine machine) : emulator_(emulator), machine_(std::move(machine)) {
  // Each build's runs in a scratch folder of that build.
  std::error_code error;
  fs::create_directories(VORLAN_DOS_SCRATCH_DIR, error);
  std::string pattern = (fs::path(VORLAN_DOS_SCRATCH_DIR) / "vorlan-dos-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
}

DosBox::~DosBox() {
  if (emulator_ == Emulator::kDosBox) {
    for (const std::string& name : readOnly_) SetImmutable(path(name), false);
  }
  if (folder_.empty()) return;
  if (::testing::Test::HasFailure()) {
    std::printf("kept the run's folder %s and its log %s.log\n", folder_.c_str(), folder_.c_str());
    return;
  }
  std::error_code error;
  fs::remove_all(folder_, error);
  for (const char* suffix : {".log", ".conf", ".img", ".keys", ".medium.img"}) fs::remove(folder_ + suffix, error);
}

std::string DosBox::path(const std::string& name) const { return folder_ + "/" + name; }

void DosBox::putFile(const std::string& name, const std::string& bytes) { WriteAll(path(name), bytes); }

void DosBox::putProgram(const std::string& name) {
  const fs::path program = fs::path(BuildFolder()) / (name + ".COM");
  std::error_code error;
  fs::copy_file(program, path(name + ".COM"), fs::copy_options::overwrite_existing, error);
  if (error) ADD_FAILURE() << name << ".COM is missing from the DOS build (" << program.string() << "): run make dos";
}

bool DosBox::makeReadOnly(const std::string& name) {
  if (emulator_ == Emulator::kDosBox && !SetImmutable(path(name), true)) return false;
  readOnly_.push_back(name);
  return true;
}

void DosBox::mountMedium() {
  std::error_code error;
  fs::create_directory(path(kMedium), error);
  medium_ = true;
}

void DosBox::typeKeys(const std::vector<std::int16_t>& keys) { keys_ = keys; }

bool DosBox::run(const std::vector<std::string>& lines, int seconds) {
  std::string batch = "@echo off\r\n";
  for (const std::string& line : lines) batch += line + "\r\n";
  putFile("RUN.BAT", batch);
  std::error_code error;
  fs::remove(folder_ + ".log", error);
  ended_ = emulator_ == Emulator::kDosBox ? runDosBox(seconds) : runDosBoxX(seconds);
  keys_.clear();
  return ended_.endedByItself();
}

RunEnd DosBox::runDosBox(int seconds) {
  const std::string config = folder_ + ".conf";
  WriteAll(config,
           "[sdl]\noutput=surface\n"
           "[dosbox]\nmachine=" + machine_.machine + "\n"
           "[cpu]\ncore=auto\ncputype=" + machine_.cpuType + "\ncycles=" + machine_.cycles + "\n"
           "[mixer]\nnosound=true\n"
           "[autoexec]\nmount c \"" + folder_ + "\"\n" +
               (medium_ ? "mount e \"" + path(kMedium) + "\"\n" : "") + "c:\nCALL RUN.BAT\nexit\n");
  RunEnd end = Spawn({"dosbox", "-conf", config, "-noconsole"}, folder_ + ".log", seconds);
  end.attempts = 1;
  return end;
}

// The folder as a FAT floppy: its files and sub-folders (the medium
// apart), with the read-only attribute where DOS may not write.
bool DosBox::makeImage(const std::string& image) const {
  const std::string log = folder_ + ".log";
  if (!MakeFatImage(image, folder_, medium_ ? kMedium : "", log)) return false;
  for (const std::string& name : readOnly_) {
    if (!RunTool({"mattrib", "-i", image, "+r", "::/" + name}, log)) return false;
  }
  return true;
}

bool DosBox::makeMediumImage(const std::string& image) const {
  return MakeFatImage(image, path(kMedium), "", folder_ + ".log");
}

// The folder becomes what DOS left on the image; the medium stays for
// its own image.
bool DosBox::takeImageBack(const std::string& image) {
  const fs::path kept = folder_ + ".medium";
  std::error_code error;
  if (medium_) fs::rename(path(kMedium), kept, error);
  const bool taken = TakeFatImageBack(image, folder_, folder_ + ".log");
  if (medium_) fs::rename(kept, path(kMedium), error);
  return taken && !error;
}

bool DosBox::takeMediumImageBack(const std::string& image) {
  return TakeFatImageBack(image, path(kMedium), folder_ + ".log");
}

RunEnd DosBox::runDosBoxX(int seconds) {
  const std::string image = folder_ + ".img";
  const std::string mediumImage = folder_ + ".medium.img";
  const std::string keys = folder_ + ".keys";
  std::string codes;
  for (const std::int16_t key : keys_) codes += std::to_string(key) + "\n";
  WriteAll(keys, codes);
  RunEnd end;
  // The emulator sometimes traps on its own; that is told apart from a
  // run that failed, and the same run is made again. Three traps in a row
  // were seen now and then on a heavily loaded machine (a LOADFIX run, a
  // trap within a second each time), so five attempts are made before the
  // emulator is blamed for the test's failure.
  constexpr int kMostAttempts = 5;
  for (int attempt = 1; attempt <= kMostAttempts; ++attempt) {
    if (!makeImage(image) || (medium_ && !makeMediumImage(mediumImage))) {
      end.kind = RunEnd::Kind::kCouldNotStart;
      end.code = 0;
      AppendLine(folder_ + ".log", "the FAT image could not be made");
      return end;
    }
    AppendLine(folder_ + ".log", "== DOSBox-X, attempt " + std::to_string(attempt));
    std::vector<std::string> command = {"node", DosBoxXFolder() + "/run.js", image, machine_.machine,
                                        machine_.cpuType, keys};
    if (medium_) command.push_back(mediumImage);
    end = Spawn(command, folder_ + ".log", seconds);
    end.attempts = attempt;
    if (end.kind != RunEnd::Kind::kExited || end.code != kEmulatorTrapStatus) break;
    if (attempt == kMostAttempts) end.kind = RunEnd::Kind::kTrappedEveryTime;
  }
  if (end.endedByItself() && (!takeImageBack(image) || (medium_ && !takeMediumImageBack(mediumImage)))) {
    end.kind = RunEnd::Kind::kCouldNotStart;
    AppendLine(folder_ + ".log", "the FAT image could not be read back");
  }
  return end;
}

std::optional<std::string> DosBox::file(const std::string& name) const { return FileIn(folder_, name); }

std::optional<std::string> DosBox::mediumFile(const std::string& name) const { return FileIn(path(kMedium), name); }

std::optional<ScreenDump> DosBox::screen(const std::string& name) const {
  const std::optional<std::string> bytes = file(name);
  constexpr std::size_t kRowBytes = 160, kCursorBytes = 4;
  if (!bytes || bytes->size() < 25 * kRowBytes + kCursorBytes || (bytes->size() - kCursorBytes) % kRowBytes != 0) {
    return std::nullopt;
  }
  const std::size_t pageBytes = bytes->size() - kCursorBytes;
  ScreenDump dump;
  dump.page = bytes->substr(0, pageBytes);
  dump.row = static_cast<unsigned char>((*bytes)[pageBytes]);
  dump.column = static_cast<unsigned char>((*bytes)[pageBytes + 1]);
  dump.firstLine = static_cast<unsigned char>((*bytes)[pageBytes + 2]);
  dump.lastLine = static_cast<unsigned char>((*bytes)[pageBytes + 3]);
  return dump;
}

std::string DosBox::log() const {
  std::error_code error;
  const std::string printed = fs::exists(folder_ + ".log", error) ? ReadAll(folder_ + ".log") : "";
  return ended_.text() + "\n" + printed;
}

int DosBox::programMemoryKib() {
  putProgram("RTCHECK");
  putFile("MEMCASE.TXT", "M\n");
  if (!run({"RTCHECK MEMCASE.TXT MEMORY.TXT"})) return -1;
  const std::optional<std::string> text = file("MEMORY.TXT");
  if (!text || text->rfind("memory ", 0) != 0) return -1;
  return std::atoi(text->c_str() + 7);
}

std::vector<std::string> DosBox::leavingOnly(int kib, const std::vector<std::string>& lines) {
  const int memory = programMemoryKib();
  if (memory <= kib) return {};
  std::vector<std::string> held = {"LOADFIX -" + std::to_string(memory - kib)};
  held.insert(held.end(), lines.begin(), lines.end());
  held.push_back("LOADFIX -F");
  return held;
}

int DosBox::errorlevel(const std::string& file) const {
  const std::optional<std::string> text = this->file(file);
  return text ? std::atoi(text->c_str()) : -1;
}

std::vector<std::string> DosBox::saveErrorlevel(const std::string& file) {
  // IF ERRORLEVEL n holds for n and above, so the ladder goes from the top;
  // each rung jumps to a line that writes its number. (A redirection on an
  // IF line happens even when the test fails, so none stands there.) GOTO
  // finds the first label of its name, and DOS reads 8 characters of one.
  // DOSBox-X traps more often the longer the batch file (always beyond
  // about 4 KB once a program with redirected input has run), so its
  // ladder names only the codes the programs give (0-9, 130, 255) and
  // writes -1 for a code between those.
  std::vector<int> rungs;
  for (int level = 255; level >= 0; --level) {
    const bool named = level < 10 || level == 130 || level == 255;
    if (emulator_ == Emulator::kDosBox || named || level == 10 || level == 131) rungs.push_back(level);
  }
  const auto written = [&](int level) {
    const bool between = emulator_ == Emulator::kDosBoxX && (level == 10 || level == 131);
    return between ? std::string("-1") : std::to_string(level);
  };
  const std::string prefix(1, ladder_++);
  std::vector<std::string> lines;
  for (const int level : rungs) {
    lines.push_back("IF ERRORLEVEL " + std::to_string(level) + " GOTO " + prefix + std::to_string(level));
  }
  for (const int level : rungs) {
    lines.push_back(":" + prefix + std::to_string(level));
    lines.push_back("ECHO " + written(level) + "> " + file);
    lines.push_back("GOTO " + prefix + "END");
  }
  lines.push_back(":" + prefix + "END");
  return lines;
}
