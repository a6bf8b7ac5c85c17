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

}  // namespace

std::FILE* OpenRegularFile(const char* name, const char* mode) {
  return StreamOverFile(dos::dosOpen(name, dos::kReadOnly), mode);
}

std::FILE* CreateRegularFile(const char* name, const char* mode) {
  std::int32_t handle = dos::dosOpen(name, dos::kWriteOnly);
  if (handle == -dos::kFileNotFound) handle = dos::dosCreate(name);
  return StreamOverFile(handle, mode);
}

// DOS cuts a file where a write of no bytes stands.
bool CloseWrittenFile(std::FILE* file) {
  bool written = std::fflush(file) == 0 && std::ferror(file) == 0;
  if (written) {
    const auto handle = static_cast<std::int16_t>(fileno(file));
    written = dos::dosWrite(handle, nullptr, 0) == 0;
  }
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

const char* NameInFolder(const char* name, FolderName&) { return name; }

void NameFromHost(char*) {}

bool NameForHost(const char* name, char* out, std::size_t size) {
  const std::size_t length = std::strlen(name);
  if (length >= size) return false;
  std::memcpy(out, name, length + 1);
  return true;
}

}  // namespace con
