#include "tests/support/read_only.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool SetFlag(const std::string& path, bool immutable) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return done;
}

}  // namespace

// Only root may set the flag, and only root writes past a file's mode: for
// anyone else the mode does the same (a folder stays searchable).
bool SetImmutable(const std::string& path, bool immutable) {
  if (SetFlag(path, immutable)) return true;
  if (geteuid() == 0) return false;
  struct stat status {};
  const bool folder = stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  const mode_t mode = folder ? (immutable ? 0555 : 0755) : (immutable ? 0444 : 0644);
  return chmod(path.c_str(), mode) == 0;
}
