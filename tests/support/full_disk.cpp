#include "tests/support/full_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

FullDisk::FullDisk(const std::string& folder) : folder_(std::filesystem::absolute(folder).string()) {
  // 64 KiB: room for a flow's few small files and little more.
  mounted_ = mount("vorlan-full", folder_.c_str(), "tmpfs", 0, "size=64k,mode=0777") == 0;
  if (!mounted_) why_ = std::string("a full disk is a tmpfs mounted for the test: ") + std::strerror(errno);
}

FullDisk::~FullDisk() {
  if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
}

bool FullDisk::fill() const {
  const int file = open((folder_ + "/FILLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return false;
  static const char kBlock[4096] = {};
  // Whole blocks while they fit, then single bytes for what is left.
  while (write(file, kBlock, sizeof kBlock) == static_cast<ssize_t>(sizeof kBlock)) {
  }
  while (write(file, kBlock, 1) == 1) {
  }
  const bool full = errno == ENOSPC;
  close(file);
  return full;
}
