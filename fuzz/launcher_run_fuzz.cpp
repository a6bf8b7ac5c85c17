// A whole launcher run on the memory console with an arbitrary key script,
// settings file, WAD file and command line. The run ends (a script that runs
// dry hands out Esc), its exit code is 0, 1 or 2, a cancelled run writes
// neither file, and an accepted one leaves a 10-byte settings file and a
// batch file of one line whose pieces are those of the saved settings,
// episode, level and four names, each piece ending in one blank.
#include <fuzzer/FuzzedDataProvider.h>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory/memory.h"
#include "fuzz/fuzz_console.h"
#include "launcher/run.h"
#include "launcher/settings.h"

namespace {

constexpr const char* kWadName = "w.wad";
constexpr const char* kBatchName = "LoadWad.bat";
constexpr std::size_t kLongestName = 50;
constexpr std::size_t kLongestDigitText = 2;

// Keys that a script byte below 18 stands for; 16 brings in a raw 16-bit
// code, 17 types the name of the WAD file, and any other byte is typed.
constexpr std::int16_t kNamedKeys[16] = {8, 9, 13, 27, -15, -71, -72, -75, -77, -79, -80, -82,
                                         -83, -81, 13, 9};
constexpr std::uint8_t kRawKey = 16;
constexpr std::uint8_t kWadNameKeys = 17;

[[noreturn]] void fail(const char* what, int code, const std::string& detail) {
  std::fprintf(stderr, "launcher run: %s (exit code %d)\n  %s\n", what, code, detail.c_str());
  std::abort();
}

bool ReadFile(const char* name, std::string& content) {
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return false;
  content.clear();
  char block[4096];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) content.append(block, got);
  std::fclose(file);
  return true;
}

void WriteFile(const char* name, const std::string& content) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) std::abort();
  std::fwrite(content.data(), 1, content.size(), file);
  std::fclose(file);
}

bool IsRegularFileAsWritten(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether the launcher opens `name` as a WAD file: a regular file as
// written, or else (as the launcher looks a name up on a host that tells
// letter case apart) one in the same folder whose name differs only in case.
bool IsRegularFile(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  if (IsRegularFileAsWritten(name)) return true;
  const std::size_t slash = name.rfind('/');
  const std::string folderName = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  if (last.empty()) return false;
  DIR* folder = opendir(folderName.c_str());
  if (folder == nullptr) return false;
  bool found = false;
  for (const dirent* entry = readdir(folder); entry != nullptr && !found; entry = readdir(folder)) {
    found = strcasecmp(entry->d_name, last.c_str()) == 0 &&
            IsRegularFileAsWritten(folderName + "/" + entry->d_name);
  }
  closedir(folder);
  return found;
}

std::int16_t SettingAt(const std::string& file, int index) {
  const auto low = static_cast<std::uint8_t>(file[index * 2]);
  const auto high = static_cast<std::uint8_t>(file[index * 2 + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

// The pieces before the episode, from the settings the run saved.
std::string LeadingPieces(const std::string& settings) {
  const std::int16_t comPort = SettingAt(settings, 0);
  const std::int16_t deathMatch = SettingAt(settings, 1);
  const std::int16_t skill = SettingAt(settings, 2);
  const std::int16_t useIpx = SettingAt(settings, 3);
  const std::int16_t ipxPlayers = SettingAt(settings, 4);
  char text[96];
  int length = useIpx != 0 ? std::snprintf(text, sizeof text, "IPXsetup -NODES %d ", ipxPlayers)
                           : std::snprintf(text, sizeof text, "SERsetup -COM%d ", comPort);
  length += std::snprintf(text + length, sizeof text - length, "-SKILL %d ", skill);
  if (deathMatch != 0) length += std::snprintf(text + length, sizeof text - length, "-DEATHMATCH ");
  std::snprintf(text + length, sizeof text - length, "-WARP ");
  return text;
}

// Whether `names` is `count` names of at most 50 characters, each followed
// by one blank, the first (when `first`) naming a file that can be read.
bool SplitsIntoNames(const std::string& names, std::size_t from, int count, bool first) {
  if (count == 0) return from == names.size();
  for (std::size_t length = 0; length <= kLongestName && from + length < names.size(); ++length) {
    if (names[from + length] != ' ') continue;
    if (first && !IsRegularFile(names.substr(from, length))) continue;
    if (SplitsIntoNames(names, from + length + 1, count - 1, false)) return true;
  }
  return false;
}

// The batch line writes each '%' of a text as "%%", so that DOS hands the
// setup program the text as typed. Gives the texts' characters back, or
// false for a '%' that is not doubled.
bool UndoublePercents(const std::string& written, std::string& texts) {
  texts.clear();
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '%' && (i + 1 == written.size() || written[++i] != '%')) return false;
    texts += written[i];
  }
  return true;
}

// Episode and level (one or two characters each, never empty), then the
// WAD names.
bool FollowsWarp(const std::string& rest) {
  static const std::string kFile = " -FILE ";
  for (std::size_t episode = 1; episode <= kLongestDigitText; ++episode) {
    if (episode >= rest.size() || rest[episode] != ' ') continue;
    for (std::size_t level = 1; level <= kLongestDigitText; ++level) {
      const std::size_t afterLevel = episode + 1 + level;
      if (rest.compare(afterLevel, kFile.size(), kFile) != 0) continue;
      if (SplitsIntoNames(rest, afterLevel + kFile.size(), 4, true)) return true;
    }
  }
  return false;
}

void PushScript(con::MemoryConsole& console, const std::string& script) {
  for (std::size_t i = 0; i < script.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(script[i]);
    if (byte == kRawKey && i + 2 < script.size()) {
      console.pushKey(static_cast<std::int16_t>(static_cast<std::uint8_t>(script[i + 1]) |
                                                static_cast<std::uint8_t>(script[i + 2]) << 8));
      i += 2;
    } else if (byte == kWadNameKeys) {
      console.pushText(kWadName);
    } else {
      console.pushKey(byte < kRawKey ? kNamedKeys[byte] : byte);
    }
  }
}

std::string scratchFolder;  // where the launcher runs and writes its files

void EnterScratchFolder() {
  if (chdir(scratchFolder.c_str()) != 0) std::abort();
}

// Back where the fuzzer reads and writes its own files.
int startFolder = -1;
void LeaveScratchFolder() {
  if (fchdir(startFolder) != 0) std::abort();
}

void RemoveScratchFolder() {
  EnterScratchFolder();
  std::remove(kBatchName);
  std::remove(PConfigName);
  std::remove(kWadName);
  LeaveScratchFolder();
  rmdir(scratchFolder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Each fuzzing process runs the launcher in a folder of its own, where it
  // writes its two files.
  const char* base = std::getenv("TMPDIR");
  std::string folder = std::string(base != nullptr ? base : "/tmp") + "/vorlan-fuzz-XXXXXX";
  startFolder = open(".", O_RDONLY | O_DIRECTORY);
  if (startFolder < 0 || mkdtemp(folder.data()) == nullptr) {
    std::perror("launcher_run_fuzz: a scratch folder");
    std::abort();
  }
  scratchFolder = folder;
  std::atexit(RemoveScratchFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  EnterScratchFolder();
  struct Leave {
    ~Leave() { LeaveScratchFolder(); }
  } leave;
  std::remove(kBatchName);
  std::remove(PConfigName);
  std::remove(kWadName);

  const bool hasSettings = input.ConsumeBool();
  const std::string settingsBefore = input.ConsumeRandomLengthString(16);
  if (hasSettings) WriteFile(PConfigName, settingsBefore);
  if (input.ConsumeBool()) WriteFile(kWadName, input.ConsumeRandomLengthString(512));

  std::vector<std::string> arguments{"vorlan"};
  const int names = input.ConsumeIntegralInRange(0, 5);
  for (int i = 0; i < names; ++i) {
    switch (input.ConsumeIntegralInRange(0, 3)) {
      case 0: arguments.emplace_back(kWadName); break;
      case 1: arguments.emplace_back(""); break;
      case 2: arguments.emplace_back("missing.wad"); break;
      default: arguments.push_back(input.ConsumeRandomLengthString(64).c_str()); break;
    }
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int code = 0;
  {
    FuzzConsole console;
    PushScript(console, input.ConsumeRemainingBytesAsString());
    code = RunLauncher(static_cast<int>(arguments.size()), argv.data());
  }

  std::string settings;
  const bool settingsNow = ReadFile(PConfigName, settings);
  std::string batch;
  const bool batchWritten = ReadFile(kBatchName, batch);
  if (std::getenv("VORLAN_FUZZ_VERBOSE") != nullptr) {
    std::fprintf(stderr, "exit code %d, batch file %s\"%s\"\n", code, batchWritten ? "" : "none ",
                 batch.c_str());
  }
  if (code != 0 && code != 1 && code != 2) fail("an exit code other than 0, 1 or 2", code, "");
  if (code == 1) {
    if (batchWritten) fail("a cancelled run wrote the batch file", code, batch);
    if (settingsNow != hasSettings || (hasSettings && settings != settingsBefore))
      fail("a cancelled run changed the settings file", code, settings);
    return 0;
  }
  if (!settingsNow || settings.size() != 10) fail("the saved settings are not 10 bytes", code, settings);
  if (code == 2) return 0;
  if (!batchWritten) fail("an accepted run wrote no batch file", code, "");
  const std::string lead = LeadingPieces(settings);
  if (batch.compare(0, lead.size(), lead) != 0)
    fail("the batch line does not begin with the saved settings", code, batch);
  std::string texts;
  if (!UndoublePercents(batch.substr(lead.size()), texts))
    fail("the batch line holds a '%' that is not doubled", code, batch);
  if (!FollowsWarp(texts))
    fail("the batch line's episode, level and names are not in their pieces", code, batch);
  return 0;
}
