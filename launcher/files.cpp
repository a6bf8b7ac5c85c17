/*
 * Opens a stream and keeps it only if fstat on the open descriptor reports a regular file, and
 * scans the current folder for the spelling of a name.
 */
#include "launcher/files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>

std::FILE* OpenRegularFile(const char* name, const char* mode) {
  std::FILE* file = std::fopen(name, mode);
  if (file == nullptr) return nullptr;
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

const char* NameInFolder(const char* name, FolderName& found) {
  DIR* folder = opendir(".");
  if (folder == nullptr) return name;
  bool matched = false;
  for (const dirent* entry = readdir(folder); entry != nullptr; entry = readdir(folder)) {
    if (std::strcmp(entry->d_name, name) == 0) {
      // An exact entry drops any case-only match found earlier, so `name` itself is returned.
      matched = false;
      break;
    }
    // A longer entry would not fit with its terminator.
    if (std::strlen(entry->d_name) >= sizeof found.text) continue;
    // Of several matches the first in byte order, so every run takes the same.
    if (strcasecmp(entry->d_name, name) == 0 && (!matched || std::strcmp(entry->d_name, found.text) < 0)) {
      std::strcpy(found.text, entry->d_name);
      matched = true;
    }
  }
  closedir(folder);
  return matched ? found.text : name;
}
