// A command line as main gets it: the program's name and the arguments as
// writable texts, argv ending in a null, for as long as the object lives.
#pragma once

#include <string>
#include <vector>

class CommandLine {
 public:
  CommandLine(const std::string& program, const std::vector<std::string>& arguments)
      : words_(1, program) {
    words_.insert(words_.end(), arguments.begin(), arguments.end());
    for (std::string& word : words_) pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
  }
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;  // the texts the pointers point into
  std::vector<char*> pointers_;
};
