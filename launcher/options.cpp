#include "launcher/options.h"

#include <cstring>
#include <new>

#include "console/files.h"
#include "console/platform.h"
#include "launcher/forms.h"
#include "launcher/record.h"
#include "launcher/usage.h"

namespace {

bool Is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

// What the program does, between the home's synopsis and its details.
constexpr const char* kUsageAbout =
    "Prepares the start of a networked game. The first form asks for the WAD file\n"
    "and up to three add-on WADs; the WAD is scanned for its first level code\n"
    "(E digit M digit). The second form asks for episode, level, skill,\n"
    "deathmatch (-1), COM port, link type (-1 IPX, 0 serial) and IPX players.\n";

// The characters a name has in the forms: its code page 437 form, made
// from a copy; -1 when no copy can be had.
long FieldLength(const char* name) {
  const std::size_t bytes = std::strlen(name) + 1;
  char* copy = new (std::nothrow) char[bytes];
  if (copy == nullptr) return -1;
  std::memcpy(copy, name, bytes);
  con::NameFromHost(copy);
  const long length = static_cast<long>(std::strlen(copy));
  delete[] copy;
  return length;
}

}  // namespace

CommandLineAsks TakeOptions(int& argc, char* argv[]) {
  int kept = 1;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (!optionsEnded) {
      if (Is(argument, "--help") || Is(argument, con::kHomeHelpOption)) {
        return CommandLineAsks::kUsage;
      }
      if (Is(argument, "--version")) return CommandLineAsks::kVersion;
      if (Is(argument, "--")) {
        optionsEnded = true;
        continue;
      }
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
  argv[argc] = nullptr;
  return CommandLineAsks::kRun;
}

const char* FindNameThatDoesNotFit(int argc, char* const argv[]) {
  constexpr long kFieldCharacters = static_cast<long>(kNameBufferBytes - 1);
  for (int k = 1; k <= 4 && k < argc; ++k) {
    // A copy that cannot be had is measured by its bytes, never fewer than
    // its characters: a name is refused rather than cut.
    long length = FieldLength(argv[k]);
    if (length < 0) length = static_cast<long>(std::strlen(argv[k]));
    if (length > kFieldCharacters) return argv[k];
  }
  return nullptr;
}

bool PrintNameDoesNotFit(std::FILE* out, const char* name) {
  // Control characters (C1 too, where the terminal reads them: an eight-bit
  // CSI) would break the one line or drive the terminal; they show as '?'.
  if (std::fprintf(out, "vorlan: name longer than %d characters: ",
                   static_cast<int>(kNameBufferBytes - 1)) < 0) {
    return false;
  }
  for (const char* p = name; *p != '\0';) {
    bool control = false;
    const std::size_t bytes = con::HostCharacterAt(p, control);
    const bool written = control ? std::fputc('?', out) != EOF : std::fwrite(p, 1, bytes, out) == bytes;
    if (!written) return false;
    p += bytes;
  }
  return std::fputc('\n', out) != EOF && std::fflush(out) == 0;
}

bool PrintUsage(std::FILE* out) {
  return std::fprintf(out, "%s\n%s\n%s", kUsageSynopsis, kUsageAbout, kUsageDetails) >= 0 &&
         std::fflush(out) == 0;
}

bool PrintVersion(std::FILE* out) {
  return std::fprintf(out, "%s\n", kProgramTitle) >= 0 && std::fflush(out) == 0;
}
