// Opening and writing the launcher's files on a Unix host.
#include "console/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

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

// Whether the kernel, guarding links in shared folders, would follow the
// link `link` (whose status is `status`): in a sticky folder that everyone
// may write (a shared /tmp-like game folder), only a link of the user's own
// or of the folder's owner; anywhere else every link. The program reads
// links itself, so the rule is applied here, whether or not the kernel has
// it on.
bool MayFollowLink(const char* link, const struct stat& status) {
  char folderName[kPathBytes];
  const char* name = nullptr;
  struct stat folder;
  if (!SplitPath(link, folderName, name) || stat(folderName, &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || status.st_uid == geteuid() || status.st_uid == folder.st_uid;
}

// Where a write to `path` lands: a symbolic link the user placed is
// followed to the file it names, which need not exist yet. False for a
// link the kernel would not follow, a loop of links, a path too long.
bool FollowLinks(const char* path, char (&target)[kPathBytes]) {
  if (!CopyPath(path, std::strlen(path), target)) return false;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status;
    if (lstat(target, &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    if (!MayFollowLink(target, status)) return false;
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

int filesWritten = 0;
struct sigaction sizeLimitBefore;

// A write refused by the file size limit is a write that failed, not the
// end of the run: SIGXFSZ is ignored while a file is being written (held,
// it would end the run as soon as the writes were done). The action is the
// process's, so it is counted over every file being written.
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

bool SameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// A new file is named ".NAME.XXXXXX.vorlan-new" in the folder of the file
// it replaces, NAME cut where the whole would pass the folder's limit.
constexpr char kNewFileEnd[] = ".vorlan-new";
constexpr std::size_t kNewFileEndLength = sizeof kNewFileEnd - 1;
constexpr std::size_t kUniqueLetters = 6;
constexpr std::size_t kFewestNameBytes = 1 + 1 + kUniqueLetters + kNewFileEndLength;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool IsUniqueLetter(char c) { return c != '\0' && std::strchr(kLetters, c) != nullptr; }

// Whether a folder entry is named as a new file of this program's is.
bool IsNewFileName(const char* name) {
  const std::size_t length = std::strlen(name);
  if (length < kFewestNameBytes || name[0] != '.') return false;
  const char* end = name + length - kNewFileEndLength;
  if (std::strcmp(end, kNewFileEnd) != 0) return false;
  const char* letters = end - kUniqueLetters;
  for (const char* p = letters; p < end; ++p) {
    if (!IsUniqueLetter(*p)) return false;
  }
  return letters[-1] == '.';
}

}  // namespace

// Where the new contents go: a new file beside the old one, renamed over it
// once whole; or, where no file can be made in the folder, the old file
// itself, written in place.
enum class Way : std::uint8_t { kBeside, kInPlace };

struct ReplacementFile::Work {
  std::FILE* file = nullptr;       // what the caller writes into
  Way way = Way::kBeside;
  bool counted = false;            // counted among the files being written
  int folder = -1;                 // the target's folder (O_PATH)
  int old = -1;                    // the old file, open for writing
  char target[kPathBytes] = {};    // where the write lands, links followed
  const char* name = nullptr;      // the target's last part, within target
  char newName[NAME_MAX + 1] = {};  // the new file's name, while it has one
  bool exists = false;             // whether there is an old file
  struct stat oldStatus{};
  struct stat folderStatus{};
  char* bytes = nullptr;           // in place: what the stream gathered
  std::size_t size = 0;
};
static_assert(sizeof(ReplacementFile::Work) <= ReplacementFile::kWorkBytes, "the room the build sets");

namespace {

using Work = ReplacementFile::Work;

bool OpenFolderOf(Work& work) {
  char folderName[kPathBytes];
  if (!SplitPath(work.target, folderName, work.name) || *work.name == '\0') return false;
  work.folder = open(folderName, O_PATH | O_DIRECTORY | O_CLOEXEC);
  return work.folder >= 0 && fstat(work.folder, &work.folderStatus) == 0;
}

// The file to be replaced must be one the user may write, as when it is
// written over: a regular file (its type is looked at first, so nothing
// is ever opened of a device or a FIFO of that name: a reader waiting on
// a FIFO would get its end) that opens for writing. A missing one is fine.
// Another run may replace the file between the look and the open: then
// the file it put there is looked at.
bool MayReplace(Work& work) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (fstatat(work.folder, work.name, &work.oldStatus, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISREG(work.oldStatus.st_mode)) return false;
    work.old = openat(work.folder, work.name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (work.old < 0 && errno == ENOENT) continue;
    if (work.old < 0) return false;
    struct stat opened;
    if (fstat(work.old, &opened) == 0 && SameFile(opened, work.oldStatus)) {
      work.exists = true;
      return true;
    }
    close(work.old);
    work.old = -1;
  }
  return false;
}

// A run that was killed leaves its new file behind. Each file being written
// is locked by the run that writes it for as long as it lives, so one that
// can be locked is nobody's: it is removed. Only the user's own are looked
// at, and a name is removed only while it is still the file that was
// locked.
void RemoveLeftNewFiles(const Work& work) {
  const int listing = openat(work.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* folder = fdopendir(listing);
  if (folder == nullptr) {
    close(listing);
    return;
  }
  for (const dirent* entry = readdir(folder); entry != nullptr; entry = readdir(folder)) {
    if (!IsNewFileName(entry->d_name)) continue;
    const int file = openat(work.folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) continue;
    struct stat opened;
    struct stat named;
    if (fstat(file, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
        flock(file, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(work.folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(named, opened)) {
      unlinkat(work.folder, entry->d_name, 0);
    }
    close(file);
  }
  closedir(folder);
}

// Makes the new file under a unique name in the target's folder; its
// descriptor, or -1.
int CreateUniqueFile(Work& work) {
  long limit = fpathconf(work.folder, _PC_NAME_MAX);
  if (limit <= 0 || limit > NAME_MAX) limit = NAME_MAX;
  const auto longest = static_cast<std::size_t>(limit);
  const std::size_t room = longest > kFewestNameBytes ? longest - kFewestNameBytes : 0;
  const int kept = static_cast<int>(std::min(std::strlen(work.name), room));
  for (int attempt = 0; attempt < 100; ++attempt) {
    char letters[kUniqueLetters + 1];
    for (std::size_t k = 0; k < kUniqueLetters; ++k) letters[k] = kLetters[arc4random_uniform(sizeof kLetters - 1)];
    letters[kUniqueLetters] = '\0';
    std::snprintf(work.newName, sizeof work.newName, ".%.*s.%s%s", kept, work.name, letters, kNewFileEnd);
    const int file = openat(work.folder, work.newName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file >= 0 || errno != EEXIST) return file;
  }
  return -1;
}

// Makes the new file and locks it. A run that removes left files between
// the two (it found the file unlocked) leaves no name: the file is made
// again under another.
int CreateLockedFile(Work& work) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int file = CreateUniqueFile(work);
    // The name tried last is none of this run's: it must not be removed.
    if (file < 0) break;
    struct stat opened;
    struct stat named;
    const bool locked = flock(file, LOCK_EX) == 0;
    const bool ours = fstat(file, &opened) == 0 &&
                      fstatat(work.folder, work.newName, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(named, opened);
    if (locked && ours) return file;
    if (ours) unlinkat(work.folder, work.newName, 0);
    close(file);
    if (!locked) break;
  }
  work.newName[0] = '\0';
  return -1;
}

// The new file beside the old: with the old file's owner and group where
// the process may give them (as root may), else its own, and the old
// file's permissions. A file system without Unix owners or permissions
// (FAT, some network shares) refuses the changes; there every file has the
// one owner and mode it gives, the old file too, and the new file keeps it.
bool StartBeside(Work& work, const char* mode) {
  const int file = CreateLockedFile(work);
  if (file < 0) return false;
  if (work.exists && fchown(file, work.oldStatus.st_uid, work.oldStatus.st_gid) != 0) {
    fchown(file, static_cast<uid_t>(-1), work.oldStatus.st_gid);  // a group of the user's own
  }
  fchmod(file, NewFileMode(work.exists, work.oldStatus));
  work.file = fdopen(file, mode);
  if (work.file == nullptr) {
    close(file);
    return false;
  }
  return true;
}

// Written in place, the contents are gathered first and go to the file in
// one write at its start, then the file is cut to their length.
bool StartInPlace(Work& work) {
  work.file = open_memstream(&work.bytes, &work.size);
  if (work.file == nullptr) return false;
  work.way = Way::kInPlace;
  return true;
}

bool Begin(Work& work, const char* name, const char* mode) {
  char path[kPathBytes];
  if (!HostPath(name, path) || !FollowLinks(path, work.target) || !OpenFolderOf(work) || !MayReplace(work)) {
    return false;
  }
  RemoveLeftNewFiles(work);
  const bool started = StartBeside(work, mode) ||
                       (work.exists && (errno == EACCES || errno == EPERM) && StartInPlace(work));
  if (!started) return false;
  StartWriting();
  work.counted = true;
  return true;
}

// Every byte out and on the disk before the new file takes the old one's
// name, still locked; until then the old file is as it was.
bool PlaceBeside(Work& work) {
  const bool written = std::fflush(work.file) == 0 && std::ferror(work.file) == 0 && fsync(fileno(work.file)) == 0;
  if (!written || renameat(work.folder, work.newName, work.folder, work.name) != 0) return false;
  work.newName[0] = '\0';
  // The rename is only as lasting as the folder's entry: that is written
  // out too. A folder that cannot be synced leaves the file in place all
  // the same.
  const int folder = openat(work.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

// Whether the size limit lets the file hold `size` bytes: a write cut at
// the limit would leave the old file half overwritten.
bool FitsSizeLimit(std::size_t size) {
  rlimit limit{};
  return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || size <= limit.rlim_cur;
}

// The old file is overwritten from its start in one write, then cut to the
// new length. Not whole at every moment: a kill between the write and the
// cut leaves the new contents followed by what the old file held past
// their length, and a write the disk cuts short leaves new bytes followed
// by old ones. The blocks are asked for first, so a full disk refuses the
// write before it changes a byte, where the file system can tell.
bool PlaceInPlace(Work& work) {
  if (std::fflush(work.file) != 0 || std::ferror(work.file) != 0 || !FitsSizeLimit(work.size)) return false;
  const auto length = static_cast<off_t>(work.size);
  if (length > 0 && fallocate(work.old, FALLOC_FL_KEEP_SIZE, 0, length) != 0 && errno != EOPNOTSUPP) {
    return false;
  }
  return pwrite(work.old, work.bytes, work.size, 0) == static_cast<ssize_t>(work.size) &&
         ftruncate(work.old, length) == 0 && fsync(work.old) == 0;
}

// Lets go of everything the write holds; a new file not in place is
// removed.
void Finish(Work& work) {
  if (work.newName[0] != '\0') unlinkat(work.folder, work.newName, 0);
  if (work.file != nullptr) std::fclose(work.file);
  std::free(work.bytes);
  if (work.old >= 0) close(work.old);
  if (work.folder >= 0) close(work.folder);
  if (work.counted) StopWriting();
}

}  // namespace

ReplacementFile::~ReplacementFile() { abandon(); }

bool ReplacementFile::start(const char* name, const char* mode) {
  abandon();
  work_ = new (room_) Work;
  if (Begin(*work_, name, mode)) return true;
  abandon();
  return false;
}

std::FILE* ReplacementFile::stream() const { return work_ == nullptr ? nullptr : work_->file; }

bool ReplacementFile::isSameFileAs(const ReplacementFile& other) const {
  if (work_ == nullptr || other.work_ == nullptr || work_->exists != other.work_->exists) return false;
  if (work_->exists) return SameFile(work_->oldStatus, other.work_->oldStatus);
  return SameFile(work_->folderStatus, other.work_->folderStatus) && std::strcmp(work_->name, other.work_->name) == 0;
}

void ReplacementFile::abandon() {
  if (work_ == nullptr) return;
  Finish(*work_);
  work_->~Work();
  work_ = nullptr;
}

bool ReplacementFile::commit() {
  if (work_ == nullptr) return false;
  const bool placed = work_->way == Way::kBeside ? PlaceBeside(*work_) : PlaceInPlace(*work_);
  abandon();
  return placed;
}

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

bool NamesDevice(const char*) { return false; }

}  // namespace con
