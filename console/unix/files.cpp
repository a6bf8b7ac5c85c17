// Opening and writing the launcher's files on a Unix host.
#include "console/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace con {

namespace {

// Room for a path: the host's names, a folder before them, a link's target.
constexpr std::size_t kPathBytes = PATH_MAX;

bool IsRegularFile(int descriptor) {
  struct stat status;
  return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

// A regular file, or a link that ends at one.
bool NamesRegularFile(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

// A stream over the open descriptor, which is closed when none can be had.
std::FILE* StreamOver(int descriptor, const char* mode) {
  std::FILE* file = fdopen(descriptor, mode);
  if (file == nullptr) close(descriptor);
  return file;
}

bool CopyPath(const char* from, std::size_t length, char* to) {
  if (length >= kPathBytes) return false;
  std::memcpy(to, from, length);
  to[length] = '\0';
  return true;
}

// Splits a path into its folder ("." when it names none) and its last name.
bool SplitPath(const char* path, char* folder, const char*& name) {
  const char* slash = std::strrchr(path, '/');
  name = slash == nullptr ? path : slash + 1;
  if (slash == nullptr) return CopyPath(".", 1, folder);
  if (slash == path) return CopyPath("/", 1, folder);
  return CopyPath(path, static_cast<std::size_t>(slash - path), folder);
}

// A folder shared with DOS holds the names DOS created, in upper case
// ("PELVORN.CFG"), and a name typed on a DOS habit may be in either case:
// of the regular files whose names differ from `path`'s last name only in
// letter case, the first in byte order (so every run takes the same), into
// `found`. False when there is none.
bool FindCaseVariant(const char* path, char (&found)[kPathBytes]) {
  char folderName[kPathBytes];
  const char* name = nullptr;
  if (!SplitPath(path, folderName, name) || *name == '\0') return false;
  DIR* folder = opendir(folderName);
  if (folder == nullptr) return false;
  const std::size_t prefix = static_cast<std::size_t>(name - path);
  bool matched = false;
  for (const dirent* entry = readdir(folder); entry != nullptr; entry = readdir(folder)) {
    if (strcasecmp(entry->d_name, name) != 0 || std::strcmp(entry->d_name, name) == 0) continue;
    if (matched && std::strcmp(entry->d_name, found + prefix) >= 0) continue;
    struct stat status;
    if (fstatat(dirfd(folder), entry->d_name, &status, 0) != 0 || !S_ISREG(status.st_mode)) {
      continue;
    }
    const std::size_t length = std::strlen(entry->d_name);
    if (prefix + length >= kPathBytes) continue;
    std::memcpy(found, path, prefix);
    std::memcpy(found + prefix, entry->d_name, length + 1);
    matched = true;
  }
  closedir(folder);
  return matched;
}

// The host's path for a name of the forms. A name the locale can spell is
// looked for as it spells it, then as its bytes stand (a name kept as the
// bytes the command line gave, in another encoding than the locale's, or
// none); of the two, the first that is a regular file, else the first
// regular file whose name differs from one of them only in case, else the
// spelling (a file that may be created, or is not there).
bool HostPath(const char* name, char (&path)[kPathBytes]) {
  if (std::strlen(name) >= kPathBytes) return false;
  char spelled[kPathBytes];
  const bool spells = NameForHost(name, spelled, sizeof spelled);
  const char* const candidates[] = {spells ? spelled : name, name};
  for (const char* candidate : candidates) {
    if (!NamesRegularFile(candidate)) continue;
    std::memcpy(path, candidate, std::strlen(candidate) + 1);
    return true;
  }
  for (const char* candidate : candidates) {
    if (FindCaseVariant(candidate, path)) return true;
  }
  std::memcpy(path, candidates[0], std::strlen(candidates[0]) + 1);
  return true;
}

// Where a write to `path` lands: a symbolic link the user placed is
// followed to the file it names, which need not exist yet.
bool FollowLinks(const char* path, char (&target)[kPathBytes]) {
  if (!CopyPath(path, std::strlen(path), target)) return false;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status;
    if (lstat(target, &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    char link[kPathBytes];
    const ssize_t length = readlink(target, link, sizeof link - 1);
    if (length < 0) return false;
    link[length] = '\0';
    if (link[0] == '/') {
      std::memcpy(target, link, static_cast<std::size_t>(length) + 1);
      continue;
    }
    // A relative link is read from the folder that holds it.
    const char* slash = std::strrchr(target, '/');
    const std::size_t folder = slash == nullptr ? 0 : static_cast<std::size_t>(slash - target) + 1;
    if (folder + static_cast<std::size_t>(length) >= kPathBytes) return false;
    std::memcpy(target + folder, link, static_cast<std::size_t>(length) + 1);
  }
  return false;  // a loop of links
}

// A file being written: made new beside the file it replaces, and renamed
// over it once every byte is out. The launcher writes its two files at once.
struct NewFile {
  std::FILE* file = nullptr;    // null while the slot is free
  char target[kPathBytes] = {};  // the file it replaces
  char path[kPathBytes] = {};    // its own name, in the target's folder
};

NewFile newFiles[2];
int filesWritten = 0;
struct sigaction sizeLimitBefore;

// A write refused by the file size limit is a write that failed, not the
// end of the run: SIGXFSZ is ignored while a file is being written (held,
// it would end the run as soon as the writes were done).
void IgnoreSizeLimitSignal(struct sigaction* before) {
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, before);
}

void StartWriting() {
  if (filesWritten++ == 0) IgnoreSizeLimitSignal(&sizeLimitBefore);
}

// While the signals that end the run are held (the launcher writes its
// files so), Linux keeps even an ignored SIGXFSZ pending; ignoring it once
// more drops it before the old action comes back.
void StopWriting() {
  if (--filesWritten > 0) return;
  IgnoreSizeLimitSignal(nullptr);
  sigaction(SIGXFSZ, &sizeLimitBefore, nullptr);
}

// The mode the new file takes: the old file's permissions, or a new file's
// (0666 less the umask) where there is none.
mode_t NewFileMode(bool replacing, const struct stat& old) {
  if (replacing) return old.st_mode & 0777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The file to be replaced must be one the user may write, as when it is
// written over: not read-only, and a regular file (nothing is ever written
// to a device or a FIFO of that name). A missing one is fine.
bool MayReplace(const char* target, bool& exists, struct stat& status) {
  const int descriptor = open(target, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  exists = descriptor >= 0;
  if (!exists) return errno == ENOENT;
  const bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  close(descriptor);
  return regular;
}

// Makes the new file in the target's folder under a name of its own: a
// hidden name that mkostemp makes sure no file holds yet.
int CreateBeside(const char* target, char (&path)[kPathBytes]) {
  char folder[kPathBytes];
  const char* name = nullptr;
  if (!SplitPath(target, folder, name)) return -1;
  const int length = std::snprintf(path, sizeof path, "%s/.%s.XXXXXX", folder, name);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) return -1;
  return mkostemp(path, O_CLOEXEC);
}

// The rename is only as lasting as the folder's entry: that is written out
// too. A folder that cannot be synced leaves the file in place all the same.
void SyncFolderOf(const char* target) {
  char folder[kPathBytes];
  const char* name = nullptr;
  if (!SplitPath(target, folder, name)) return;
  const int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

NewFile* FreeSlot() {
  for (NewFile& slot : newFiles) {
    if (slot.file == nullptr) return &slot;
  }
  return nullptr;
}

NewFile* SlotOf(std::FILE* file) {
  for (NewFile& slot : newFiles) {
    if (slot.file == file) return &slot;
  }
  return nullptr;
}

}  // namespace

// O_NONBLOCK makes the open of a FIFO or a device return at once; what it
// opened is looked at before anything is read. Regular files ignore the flag.
std::FILE* OpenRegularFile(const char* name, const char* mode) {
  char path[kPathBytes];
  if (!HostPath(name, path)) return nullptr;
  const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  if (!IsRegularFile(descriptor)) {
    close(descriptor);
    return nullptr;
  }
  return StreamOver(descriptor, mode);
}

std::FILE* CreateRegularFile(const char* name, const char* mode) {
  NewFile* slot = FreeSlot();
  char path[kPathBytes];
  if (slot == nullptr || !HostPath(name, path) || !FollowLinks(path, slot->target)) return nullptr;
  bool exists = false;
  struct stat old{};
  if (!MayReplace(slot->target, exists, old)) return nullptr;
  const int descriptor = CreateBeside(slot->target, slot->path);
  if (descriptor < 0) return nullptr;
  // A file system without Unix permissions (FAT, some network shares)
  // refuses the change; there every file has the one mode it gives, the old
  // file too, and the new file keeps it.
  fchmod(descriptor, NewFileMode(exists, old));
  std::FILE* file = fdopen(descriptor, mode);
  if (file == nullptr) {
    close(descriptor);
    unlink(slot->path);
    return nullptr;
  }
  slot->file = file;
  StartWriting();
  return file;
}

// Every byte out and on the disk before the new file takes the old one's
// name; until then the old file is as it was, and a new file that did not
// take every byte is removed.
bool CloseWrittenFile(std::FILE* file) {
  NewFile* slot = SlotOf(file);
  if (slot == nullptr) {
    std::fclose(file);
    return false;
  }
  const bool written = std::fflush(file) == 0 && std::ferror(file) == 0 && fsync(fileno(file)) == 0;
  const bool closed = std::fclose(file) == 0;
  const bool placed = written && closed && rename(slot->path, slot->target) == 0;
  if (placed) {
    SyncFolderOf(slot->target);
  } else {
    unlink(slot->path);
  }
  slot->file = nullptr;
  StopWriting();
  return placed;
}

}  // namespace con
