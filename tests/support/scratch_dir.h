// A fresh empty folder that is the current directory for as long as the
// object lives, so files a test makes never land in the source tree.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

class ScratchDir {
 public:
  ScratchDir() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "vorlan-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "cannot make a scratch folder";
      return;
    }
    path_ = pattern;
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr || chdir(path_.c_str()) != 0) {
      ADD_FAILURE() << "cannot enter the scratch folder";
      return;
    }
    previous_ = here;
  }

  ~ScratchDir() {
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) ADD_FAILURE() << "cannot leave";
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }

  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;      // the folder
  std::string previous_;  // the current directory before it
};

// Writes the bytes into a file of the current directory.
inline void WriteFile(const char* name, const std::string& bytes) {
  std::FILE* file = std::fopen(name, "wb");
  ASSERT_NE(file, nullptr) << name;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  ASSERT_EQ(std::fclose(file), 0);
}

// The whole content of a file, and whether it exists.
inline bool ReadFile(const char* name, std::string& bytes) {
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return false;
  bytes.clear();
  char block[4096];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
  std::fclose(file);
  return true;
}

// The whole content of a file; none when it does not exist.
inline std::optional<std::string> FileBytes(const std::string& name) {
  std::string bytes;
  if (!ReadFile(name.c_str(), bytes)) return std::nullopt;
  return bytes;
}
