// The launcher's files on DOS, over DOS's own file calls. DOS spells names
// in code page 437 itself, so the forms' names are the names of its files
// as they stand, and it finds a name in any letter case.
#include "console/files.h"

#include <cstdint>
#include <cstring>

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

// A file being written under a name of its own, renamed to the file it
// replaces once whole. The launcher writes its two files at once.
struct NewFile {
  std::FILE* file;     // null while the slot is free
  const char* target;  // the name it replaces, the caller's
  char path[80];       // its folder, then the name DOS made up
};

NewFile newFiles[2];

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

// The folder of a name, as DOS's unique create wants it: ending in '\',
// ".\" for the current one, with room for the 13 bytes of the new name.
bool SetFolderOf(const char* name, NewFile& slot) {
  std::size_t folder = 0;
  for (std::size_t i = 0; name[i] != '\0'; ++i) {
    if (name[i] == '\\' || name[i] == '/' || name[i] == ':') folder = i + 1;
  }
  const bool drive = folder > 0 && name[folder - 1] == ':';
  const char* here = folder == 0 || drive ? ".\\" : "";
  const std::size_t hereLength = std::strlen(here);
  if (folder + hereLength + 13 > sizeof slot.path) return false;
  std::memcpy(slot.path, name, folder);
  std::memcpy(slot.path + folder, here, hereLength + 1);
  return true;
}

}  // namespace

std::FILE* OpenRegularFile(const char* name, const char* mode) {
  return StreamOverFile(dos::dosOpen(name, dos::kReadOnly), mode);
}

// The old file must be one DOS lets the program write (not read-only, not
// a folder) and no device; a missing one is fine.
bool MayReplace(const char* name) {
  const std::int32_t handle = dos::dosOpen(name, dos::kWriteOnly);
  if (handle == -dos::kFileNotFound) return true;
  if (handle < 0) return false;
  const auto h = static_cast<std::int16_t>(handle);
  const std::int32_t info = dos::dosDeviceInfo(h);
  dos::dosClose(h);
  return info >= 0 && (info & dos::kIsDevice) == 0;
}

std::FILE* CreateRegularFile(const char* name, const char* mode) {
  NewFile* slot = FreeSlot();
  if (slot == nullptr || !MayReplace(name) || !SetFolderOf(name, *slot)) return nullptr;
  const std::int32_t handle = dos::dosCreateUnique(slot->path);
  if (handle < 0) return nullptr;
  std::FILE* file = StreamOverFile(handle, mode);
  if (file == nullptr) {
    dos::dosDelete(slot->path);
    return nullptr;
  }
  slot->file = file;
  slot->target = name;
  return file;
}

// DOS cannot rename a file over another: the old file is deleted first and
// the new one, complete and closed, then takes its name. A run cut off
// between the two (a reset, a power cut) leaves no file of that name but
// the new one whole under the name DOS made up for it; the old contents
// and the new are never mixed in one file.
bool CloseWrittenFile(std::FILE* file) {
  NewFile* slot = SlotOf(file);
  if (slot == nullptr) {
    std::fclose(file);
    return false;
  }
  slot->file = nullptr;
  const bool written = std::fflush(file) == 0 && std::ferror(file) == 0;
  const bool closed = std::fclose(file) == 0;
  const bool whole = written && closed;
  const std::int32_t deleted = whole ? dos::dosDelete(slot->target) : 0;
  if (!whole || (deleted != 0 && deleted != -dos::kFileNotFound)) {
    dos::dosDelete(slot->path);  // the old file stays as it was
    return false;
  }
  // Should the rename fail once the old file is gone, the new one is kept
  // under its own name: it is the only copy left.
  return dos::dosRename(slot->path, slot->target) == 0;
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
