// Files may grow only to a few bytes while it lives, as on a disk that is
// full: a write past the limit fails (SIGXFSZ is ignored meanwhile).
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstddef>

#include <gtest/gtest.h>

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &before_) != 0) {
      ADD_FAILURE() << "cannot read the file size limit";
      return;
    }
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before_;
    small.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    if (!set_) ADD_FAILURE() << "cannot set the file size limit";
  }

  ~FileSizeLimit() {
    if (set_) setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, oldHandler_);
  }

  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  void (*oldHandler_)(int) = SIG_DFL;
  bool set_ = false;
};
