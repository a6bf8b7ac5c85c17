// A folder that is a small file system of its own (tmpfs), mounted for as
// long as the object lives and filled up once the files are in it: every
// byte more written there fails, as on a full disk. Mounting needs root;
// where it cannot be had, why() says so in one line.
#pragma once

#include <string>

class FullDisk {
 public:
  // Mounts the file system on the folder, which must exist.
  explicit FullDisk(const std::string& folder);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  // Fills what is left with one file, FILLER.
  bool fill() const;

 private:
  std::string folder_;
  bool mounted_ = false;
  std::string why_;
};
