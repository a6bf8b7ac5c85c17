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

bool LooksLikeAnOption(const char* argument) {
  return argument[0] == '-' || argument[0] == con::kHomeSwitchCharacter;
}

// What the program does, between the home's synopsis and its details.
constexpr const char* kUsageAbout =
    "Prepares the start of a networked game. The first form asks for the WAD file\n"
    "and up to three add-on WADs; the WAD is scanned for its first level code\n"
    "(E digit M digit). The second form asks for episode, level, skill,\n"
    "deathmatch (-1), COM port, link type (-1 IPX, 0 serial) and IPX players.\n";

// Below the version: who holds the copyright and under which licence.
constexpr const char* kVersionNotice =
    "Copyright (C) 2026-2027 The Vorlan developers\n"
    "License MIT: the MIT License <https://opensource.org/license/mit>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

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
      if (LooksLikeAnOption(argument)) {
        argv[1] = argv[i];
        argv[2] = nullptr;
        argc = 2;
        return CommandLineAsks::kUnknownOption;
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

namespace {

// Writes a command-line word into a one-line report. Control characters
// (C1 too, where the terminal reads them: an eight-bit CSI) would break the
// line or drive the terminal; they show as '?'.
bool PrintWordShownSafely(std::FILE* out, const char* word) {
  for (const char* p = word; *p != '\0';) {
    bool control = false;
    const std::size_t bytes = con::HostCharacterAt(p, control);
    const bool written = control ? std::fputc('?', out) != EOF : std::fwrite(p, 1, bytes, out) == bytes;
    if (!written) return false;
    p += bytes;
  }
  return true;
}

}  // namespace

bool PrintNameDoesNotFit(std::FILE* out, const char* name) {
  if (std::fprintf(out, "vorlan: name longer than %d characters: ",
                   static_cast<int>(kNameBufferBytes - 1)) < 0) {
    return false;
  }
  return PrintWordShownSafely(out, name) && std::fputc('\n', out) != EOF && std::fflush(out) == 0;
}

bool PrintUnknownOption(std::FILE* out, const char* option) {
  if (std::fputs("vorlan: unknown option ", out) == EOF || !PrintWordShownSafely(out, option)) return false;
  return std::fprintf(out, " (see vorlan %s)\n", con::kHomeHelpOption) >= 0 && std::fflush(out) == 0;
}

bool PrintUsage(std::FILE* out) {
  return std::fprintf(out, "%s\n%s\n%s", kUsageSynopsis, kUsageAbout, kUsageDetails) >= 0 &&
         std::fflush(out) == 0;
}

bool PrintVersion(std::FILE* out) {
  return std::fprintf(out, "%s\n%s", kProgramTitle, kVersionNotice) >= 0 && std::fflush(out) == 0;
}
