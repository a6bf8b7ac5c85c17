#include "tests/support/dosbox.h"

#include "tests/support/read_only.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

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

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return text;
}

// Starts DOSBox in a process group of its own; waits for it at most
// `seconds`, then kills the group.
bool RunDosBox(const std::string& config, const std::string& log, int seconds) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    setpgid(0, 0);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    const int none = open("/dev/null", O_RDONLY);
    if (none >= 0) dup2(none, STDIN_FILENO);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execlp("dosbox", "dosbox", "-conf", config.c_str(), "-noconsole", static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(child, child);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-child, SIGKILL);
      waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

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

bool DosBox::Ready(std::string& why) {
  if (std::system("command -v dosbox >/dev/null 2>&1") != 0) {
    why = "dosbox is not installed (Debian package dosbox)";
    return false;
  }
  if (!fs::exists(fs::path(BuildFolder()) / "VORLAN.COM")) {
    why = "no VORLAN.COM in " + BuildFolder() + ": run make dos";
    return false;
  }
  return true;
}

DosBox::DosBox() {
  std::string pattern = (fs::temp_directory_path() / "vorlan-dos-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
}

DosBox::~DosBox() {
  for (const std::string& name : immutable_) SetImmutable(path(name), false);
  std::error_code error;
  if (!folder_.empty()) fs::remove_all(folder_, error);
}

std::string DosBox::path(const std::string& name) const { return folder_ + "/" + name; }

void DosBox::putFile(const std::string& name, const std::string& bytes) { WriteAll(path(name), bytes); }

void DosBox::putProgram(const std::string& name) {
  fs::copy_file(fs::path(BuildFolder()) / (name + ".COM"), path(name + ".COM"),
                fs::copy_options::overwrite_existing);
}

bool DosBox::makeReadOnly(const std::string& name) {
  if (!SetImmutable(path(name), true)) return false;
  immutable_.push_back(name);
  return true;
}

bool DosBox::run(const std::vector<std::string>& lines, int seconds) {
  std::string batch = "@echo off\r\n";
  for (const std::string& line : lines) batch += line + "\r\n";
  putFile("RUN.BAT", batch);
  const std::string config = folder_ + ".conf";
  WriteAll(config,
           "[sdl]\noutput=surface\n"
           "[dosbox]\nmachine=svga_s3\n"
           "[cpu]\ncore=auto\ncycles=max\n"
           "[mixer]\nnosound=true\n"
           "[autoexec]\nmount c \"" + folder_ + "\"\nc:\nCALL RUN.BAT\nexit\n");
  const bool ended = RunDosBox(config, folder_ + ".log", seconds);
  std::error_code error;
  fs::remove(config, error);
  return ended;
}

std::optional<std::string> DosBox::file(const std::string& name) const {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
    if (Lower(entry.path().filename().string()) == Lower(name) && entry.is_regular_file()) {
      return ReadAll(entry.path());
    }
  }
  return std::nullopt;
}

std::optional<ScreenDump> DosBox::screen(const std::string& name) const {
  const std::optional<std::string> bytes = file(name);
  if (!bytes || bytes->size() != 4004) return std::nullopt;
  ScreenDump dump;
  dump.page = bytes->substr(0, 4000);
  dump.row = static_cast<unsigned char>((*bytes)[4000]);
  dump.column = static_cast<unsigned char>((*bytes)[4001]);
  dump.firstLine = static_cast<unsigned char>((*bytes)[4002]);
  dump.lastLine = static_cast<unsigned char>((*bytes)[4003]);
  return dump;
}

std::string DosBox::log() const {
  std::error_code error;
  return fs::exists(folder_ + ".log", error) ? ReadAll(folder_ + ".log") : "";
}

std::vector<std::string> DosBox::saveErrorlevel(const std::string& file) {
  // IF ERRORLEVEL n holds for n and above, so the ladder goes from the top;
  // each rung jumps to a line that writes its number. (A redirection on an
  // IF line happens even when the test fails, so none stands there.) GOTO
  // finds the first label of its name, and DOS reads 8 characters of one.
  const std::string prefix(1, ladder_++);
  std::vector<std::string> lines;
  for (int level = 255; level >= 0; --level) {
    lines.push_back("IF ERRORLEVEL " + std::to_string(level) + " GOTO " + prefix +
                    std::to_string(level));
  }
  for (int level = 255; level >= 0; --level) {
    lines.push_back(":" + prefix + std::to_string(level));
    lines.push_back("ECHO " + std::to_string(level) + "> " + file);
    lines.push_back("GOTO " + prefix + "END");
  }
  lines.push_back(":" + prefix + "END");
  return lines;
}
