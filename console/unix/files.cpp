// Opening and writing the launcher's files on a Unix host.
#include "console/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace con {

namespace {

bool IsRegularFile(int descriptor) {
  struct stat status;
  return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

// A stream over the open descriptor, which is closed when none can be had.
std::FILE* StreamOver(int descriptor, const char* mode) {
  std::FILE* file = fdopen(descriptor, mode);
  if (file == nullptr) close(descriptor);
  return file;
}

}  // namespace

// O_NONBLOCK makes the open of a FIFO or a device return at once; what it
// opened is looked at before anything is read. Regular files ignore the flag.
std::FILE* OpenRegularFile(const char* name, const char* mode) {
  char hostName[con::kHostNameBytes];
  if (!NameForHost(name, hostName, sizeof hostName)) return nullptr;
  const int descriptor = open(hostName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  if (!IsRegularFile(descriptor)) {
    close(descriptor);
    return nullptr;
  }
  return StreamOver(descriptor, mode);
}

// Nothing is written before the file is known to be a regular one, so a
// device of that name is never written.
std::FILE* CreateRegularFile(const char* name, const char* mode) {
  char hostName[con::kHostNameBytes];
  if (!NameForHost(name, hostName, sizeof hostName)) return nullptr;
  const int descriptor = open(hostName, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (descriptor < 0) return nullptr;
  if (!IsRegularFile(descriptor)) {
    close(descriptor);
    return nullptr;
  }
  return StreamOver(descriptor, mode);
}

// The new bytes lie over the old ones from the first; only once all of them
// are out is the rest of the old file cut off.
bool CloseWrittenFile(std::FILE* file) {
  bool written = std::fflush(file) == 0 && std::ferror(file) == 0;
  if (written) {
    const long end = std::ftell(file);
    written = end >= 0 && ftruncate(fileno(file), end) == 0;
  }
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

const char* NameInFolder(const char* name, FolderName& found) {
  DIR* folder = opendir(".");
  if (folder == nullptr) return name;
  bool matched = false;
  for (const dirent* entry = readdir(folder); entry != nullptr; entry = readdir(folder)) {
    if (std::strcmp(entry->d_name, name) == 0) {
      matched = false;
      break;
    }
    if (std::strlen(entry->d_name) >= sizeof found.text) continue;
    // Of several matches the first in byte order, so every run takes the same.
    const bool earlier = !matched || std::strcmp(entry->d_name, found.text) < 0;
    if (strcasecmp(entry->d_name, name) == 0 && earlier) {
      std::strcpy(found.text, entry->d_name);
      matched = true;
    }
  }
  closedir(folder);
  return matched ? found.text : name;
}

}  // namespace con
