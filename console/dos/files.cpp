// The launcher's files on DOS, over DOS's own file calls. DOS spells names
// in code page 437 itself, so the forms' names are the names of its files
// as they stand, and it finds a name in any letter case.
#include "console/files.h"

#include <cstdint>
#include <cstring>
#include <new>  // placement

#include "dos/lib/strings.h"
#include "dos/runtime.h"
#include "dos/services.h"

namespace con {

namespace {

// A stream over the open handle when it is a file; a character device of
// that name (NUL, CON, PRN, ...) is closed again and never read or written.
std::FILE* StreamOverFile(std::int32_t handle, const char* mode) {
  if (handle < 0) return nullptr;
  const auto h = static_cast<std::int16_t>(handle);
  const std::int32_t info = dos::dosDeviceInfo(h);
  std::FILE* file = nullptr;
  if (info >= 0 && (info & dos::kIsDevice) == 0) file = fdopen(handle, mode);
  if (file == nullptr) dos::dosClose(h);
  return file;
}

// The longest path DOS takes (64 characters of folders and name), a drive
// and the terminator.
constexpr std::size_t kNameBytes = 68;

// The folder of a name, as DOS's unique create wants it, into `path`:
// ending in '\', ".\" for the current one, with room for the 13 bytes of
// the new name.
bool SetFolderOf(const char* name, char (&path)[kNameBytes]) {
  std::size_t folder = 0;
  for (std::size_t i = 0; name[i] != '\0'; ++i) {
    if (name[i] == '\\' || name[i] == '/' || name[i] == ':') folder = i + 1;
  }
  const bool drive = folder > 0 && name[folder - 1] == ':';
  const char* here = folder == 0 || drive ? ".\\" : "";
  const std::size_t hereLength = std::strlen(here);
  if (folder + hereLength + 13 > sizeof path) return false;
  std::memcpy(path, name, folder);
  std::memcpy(path + folder, here, hereLength + 1);
  return true;
}

// Opens the name, asks DOS of the handle, and closes it again: the answer,
// or the open's error (negative) when the name does not open.
template <typename Ask>
std::int32_t AskOfOpenedName(const char* name, std::uint8_t access, Ask ask) {
  const std::int32_t handle = dos::dosOpen(name, access);
  if (handle < 0) return handle;
  const auto h = static_cast<std::int16_t>(handle);
  const std::int32_t answer = ask(h);
  dos::dosClose(h);
  return answer;
}

// The old file must be one DOS lets the program write (not read-only, not
// a folder) and no device; a missing one is fine.
bool MayReplace(const char* name) {
  const std::int32_t info = AskOfOpenedName(name, dos::kWriteOnly, dos::dosDeviceInfo);
  if (info == -dos::kFileNotFound) return true;
  return info >= 0 && (info & dos::kIsDevice) == 0;
}

// The size DOS gives the named file, opened again; negative when it cannot.
std::int32_t SizeOnDisk(const char* name) {
  return AskOfOpenedName(name, dos::kReadOnly, [](std::int16_t h) { return dos::dosSeek(h, 0, 2); });
}

}  // namespace

// The stream keeps the name, so that the scan may read the file through a
// file control block (dos/runtime.h).
std::FILE* OpenRegularFile(const char* name, const char* mode) {
  std::FILE* file = StreamOverFile(dos::dosOpen(name, dos::kReadOnly), mode);
  if (file != nullptr) vrt::KeepPlainName(file, name);
  return file;
}

// A file being written under a name DOS made up, renamed to the file it
// replaces once whole.
struct ReplacementFile::Work {
  std::FILE* file = nullptr;
  char target[kNameBytes];   // the name it replaces, its own copy
  char newName[kNameBytes];  // its folder, then the name DOS made up; empty once it has none
};
static_assert(sizeof(ReplacementFile::Work) <= ReplacementFile::kWorkBytes, "the room the build sets");

ReplacementFile::~ReplacementFile() { abandon(); }

bool ReplacementFile::start(const char* name, const char* mode) {
  abandon();
  const std::size_t length = std::strlen(name);
  if (length >= kNameBytes || !MayReplace(name)) return false;
  work_ = new (room_) Work;
  std::memcpy(work_->target, name, length + 1);
  if (SetFolderOf(name, work_->newName)) {
    const std::int32_t handle = dos::dosCreateUnique(work_->newName);
    if (handle >= 0) work_->file = StreamOverFile(handle, mode);
    if (work_->file != nullptr) return true;
    if (handle >= 0) dos::dosDelete(work_->newName);
  }
  work_->newName[0] = '\0';
  abandon();
  return false;
}

std::FILE* ReplacementFile::stream() const { return work_ == nullptr ? nullptr : work_->file; }

// DOS gives a file one name, in any letter case.
bool ReplacementFile::isSameFileAs(const ReplacementFile& other) const {
  return work_ != nullptr && other.work_ != nullptr && vrt::strcasecmp(work_->target, other.work_->target) == 0;
}

void ReplacementFile::abandon() {
  if (work_ == nullptr) return;
  if (work_->file != nullptr) std::fclose(work_->file);
  if (work_->newName[0] != '\0') dos::dosDelete(work_->newName);
  work_->~Work();
  work_ = nullptr;
}

// Every call may say it wrote while the bytes never reach the disk (a
// drive that takes the writes into a cache of its own and fails only when
// it writes them out): the new file, closed, is opened again and must be as
// long as what was written into it before the old one goes.
//
// DOS cannot rename a file over another: the old file is deleted first and
// the new one, complete and closed, then takes its name. A run cut off
// between the two (a reset, a power cut) leaves no file of that name but
// the new one whole under the name DOS made up for it; the old contents
// and the new are never mixed in one file.
bool ReplacementFile::commit() {
  if (work_ == nullptr) return false;
  Work& work = *work_;
  // The length is told before the stream writes out what it holds: once
  // such a drive has failed to write, it may tell a position short of what
  // was written.
  const long length = std::ftell(work.file);
  const bool written = std::fflush(work.file) == 0 && std::ferror(work.file) == 0;
  const bool closed = std::fclose(work.file) == 0;
  work.file = nullptr;
  const bool whole = written && closed && length >= 0 && SizeOnDisk(work.newName) == length;
  const std::int32_t deleted = whole ? dos::dosDelete(work.target) : 0;
  if (!whole || (deleted != 0 && deleted != -dos::kFileNotFound)) {
    abandon();  // the old file stays as it was
    return false;
  }
  // Should the rename fail once the old file is gone, the new one is kept
  // under its own name: it is the only copy left.
  const bool placed = dos::dosRename(work.newName, work.target) == 0;
  work.newName[0] = '\0';
  abandon();
  return placed;
}

// A character device opens as a file would; only DOS's word on the handle
// tells them apart.
bool NamesDevice(const char* name) {
  if (*name == '\0') return false;
  const std::int32_t info = AskOfOpenedName(name, dos::kReadOnly, dos::dosDeviceInfo);
  return info >= 0 && (info & dos::kIsDevice) != 0;
}

// DOS shows every byte from 0x80 up as its code page glyph.
std::size_t HostCharacterAt(const char* text, bool& control) {
  const auto byte = static_cast<unsigned char>(*text);
  control = byte != 0 && (byte < 0x20 || byte == 0x7F);
  return byte == 0 ? 0 : 1;
}

void UseHostSpelling() {}

void NameFromHost(char*) {}

bool NameForHost(const char* name, char* out, std::size_t size) {
  const std::size_t length = std::strlen(name);
  if (length >= size) return false;
  std::memcpy(out, name, length + 1);
  return true;
}

}  // namespace con
