// Reading a folder's entries with DOS's find first / find next, which keep
// their state in the disk transfer area: one folder at a time.
#include <cerrno>
#include <cstdint>
#include <dirent.h>

#include "dos/lib/strings.h"
#include "dos/services.h"

struct VorlanFolder {
  std::uint8_t transferArea[43];  // DOS's search state, then the entry found
  char pattern[80];               // "PATH\*.*"
  bool open;
  bool started;                   // find first was made
  dirent entry;
};

namespace {

// Where DOS puts an entry's name in the transfer area.
constexpr int kNameOffset = 0x1E;
// Plain, read-only, hidden and system files, and folders.
constexpr std::uint16_t kEveryEntry = 0x17;
constexpr std::int32_t kNoMoreFiles = -18;

VorlanFolder folder;

}  // namespace

extern "C" {

DIR* opendir(const char* path) {
  if (folder.open) {
    errno = EMFILE;
    return nullptr;
  }
  const std::size_t length = vrt::strlen(path);
  if (length + 5 > sizeof folder.pattern) {
    errno = ENOENT;
    return nullptr;
  }
  vrt::strcpy(folder.pattern, path);
  vrt::strcpy(folder.pattern + length, "\\*.*");
  folder.open = true;
  folder.started = false;
  return &folder;
}

dirent* readdir(DIR* reading) {
  dos::dosSetTransferArea(reading->transferArea);
  const std::int32_t found =
      reading->started ? dos::dosFindNext() : dos::dosFindFirst(reading->pattern, kEveryEntry);
  reading->started = true;
  if (found < 0) {
    if (found != kNoMoreFiles && found != -2) errno = EIO;
    return nullptr;
  }
  const char* name = reinterpret_cast<const char*>(reading->transferArea + kNameOffset);
  int i = 0;
  for (; i < 12 && name[i] != '\0'; ++i) reading->entry.d_name[i] = name[i];
  reading->entry.d_name[i] = '\0';
  return &reading->entry;
}

int closedir(DIR* reading) {
  reading->open = false;
  return 0;
}

int strcasecmp(const char* left, const char* right) { return vrt::strcasecmp(left, right); }

}  // extern "C"
