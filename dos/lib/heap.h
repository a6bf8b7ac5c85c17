// The heap: first fit over one block of memory, each piece led by a header
// that holds its size and whether it is in use. Free neighbours merge, so
// what is given back can be had again whole.
#pragma once

#include <cstddef>

namespace vrt {

class Heap {
 public:
  // Every piece starts at a multiple of this.
  static constexpr std::size_t kAlignment = alignof(std::max_align_t);

  // The heap over [start, start + bytes); whatever it held is forgotten.
  void reset(void* start, std::size_t bytes);
  // A piece of at least `bytes` bytes, or null when no free one is that
  // large. Zero bytes get a piece of their own too.
  void* allocate(std::size_t bytes);
  // Gives a piece back; null is ignored.
  void release(void* piece);
  // The bytes that could still be handed out, in all free pieces together
  // and in the largest of them.
  std::size_t freeBytes() const;
  std::size_t largestFree() const;
  // The high-water mark: how far into the heap the furthest piece handed
  // out since reset reached, in bytes from its first piece. A heap of at
  // least this size would have served every request of the run alike.
  std::size_t highWater() const { return highWater_; }

 private:
  struct Header {
    std::size_t size;  // of the whole piece, header included; a multiple of kAlignment
    bool used;
  };
  static constexpr std::size_t kHeaderBytes =
      (sizeof(Header) + kAlignment - 1) / kAlignment * kAlignment;

  Header* next(Header* piece) const;
  // Joins the free pieces that follow a free piece to it.
  void mergeFollowing(Header* piece);
  void noteReach(const Header* piece);
  template <typename Visit>
  void forEachFreeRun(Visit visit) const;

  unsigned char* start_ = nullptr;
  unsigned char* end_ = nullptr;
  std::size_t highWater_ = 0;
};

}  // namespace vrt
