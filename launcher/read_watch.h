// What a long read of a file asks between its blocks: whether to go on.
// The level scan and the WAD directory reader take one, so that the
// launcher can look at the keyboard and show how far the read has come
// while they know nothing of the console.
#pragma once

#include <cstdint>

class ReadWatch {
 public:
  virtual ~ReadWatch() = default;
  // `done` bytes of the read so far; false ends the read there.
  virtual bool goOn(std::uint64_t done) = 0;
};
