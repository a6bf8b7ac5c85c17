/*
 * Hands out pieces of one memory block that lie end to end from start_ to end_. A piece's address
 * plus its size gives the next piece, so there is no separate free list, and sizes must stay
 * multiples of kAlignment for the walk to hold. release joins a piece only with free ones after
 * it; a free piece before it takes it in when allocate next passes. Until reset has succeeded,
 * start_ is null and allocate gives null.
 */
#include "dos/lib/heap.h"

#include <cstdint>

namespace vrt {

void Heap::reset(void* start, std::size_t bytes) {
  highWater_ = 0;
  auto* first = static_cast<unsigned char*>(start);
  const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(first) % kAlignment;
  const std::size_t skip = misalignment == 0 ? 0 : kAlignment - misalignment;
  // A block too small for one header and one aligned unit leaves the heap empty.
  if (bytes < skip + kHeaderBytes + kAlignment) {
    start_ = end_ = nullptr;
    return;
  }
  start_ = first + skip;
  // The tail is rounded off so that the first piece's size is a multiple of kAlignment.
  end_ = start_ + (bytes - skip) / kAlignment * kAlignment;
  auto* piece = reinterpret_cast<Header*>(start_);
  piece->size = static_cast<std::size_t>(end_ - start_);
  piece->used = false;
}

Heap::Header* Heap::next(Header* piece) const {
  unsigned char* after = reinterpret_cast<unsigned char*>(piece) + piece->size;
  return after < end_ ? reinterpret_cast<Header*>(after) : nullptr;
}

void Heap::mergeFollowing(Header* piece) {
  for (Header* following = next(piece); following != nullptr && !following->used;
       following = next(piece)) {
    piece->size += following->size;
  }
}

void Heap::noteReach(const Header* piece) {
  const auto* after = reinterpret_cast<const unsigned char*>(piece) + piece->size;
  const auto reach = static_cast<std::size_t>(after - start_);
  if (reach > highWater_) highWater_ = reach;
}

void* Heap::allocate(std::size_t bytes) {
  if (start_ == nullptr) return nullptr;
  const std::size_t capacity = static_cast<std::size_t>(end_ - start_);
  // This also keeps the rounding below from wrapping around for a huge request.
  if (bytes > capacity) return nullptr;
  const std::size_t wanted = kHeaderBytes + (bytes + kAlignment - 1) / kAlignment * kAlignment;
  for (auto* piece = reinterpret_cast<Header*>(start_); piece != nullptr; piece = next(piece)) {
    if (piece->used) continue;
    // Merging before the size test lets neighbours freed in any order serve a larger request.
    mergeFollowing(piece);
    if (piece->size < wanted) continue;
    // Split off the rest when it can hold a piece of its own.
    if (piece->size - wanted >= kHeaderBytes + kAlignment) {
      auto* rest = reinterpret_cast<Header*>(reinterpret_cast<unsigned char*>(piece) + wanted);
      rest->size = piece->size - wanted;
      rest->used = false;
      piece->size = wanted;
    }
    // A remainder too small to split off stays in this piece and returns with it.
    piece->used = true;
    noteReach(piece);
    return reinterpret_cast<unsigned char*>(piece) + kHeaderBytes;
  }
  return nullptr;
}

void Heap::release(void* block) {
  if (block == nullptr) return;
  auto* piece = reinterpret_cast<Header*>(static_cast<unsigned char*>(block) - kHeaderBytes);
  piece->used = false;
  mergeFollowing(piece);
}

// The free pieces that lie side by side count as the one piece they
// become when next merged.
template <typename Visit>
void Heap::forEachFreeRun(Visit visit) const {
  if (start_ == nullptr) return;
  std::size_t run = 0;
  for (auto* piece = reinterpret_cast<Header*>(start_); piece != nullptr; piece = next(piece)) {
    if (!piece->used) {
      run += piece->size;
      continue;
    }
    // A merged run keeps a single header, so just one is taken off.
    if (run > 0) visit(run - kHeaderBytes);
    run = 0;
  }
  if (run > 0) visit(run - kHeaderBytes);
}

std::size_t Heap::freeBytes() const {
  std::size_t total = 0;
  forEachFreeRun([&total](std::size_t bytes) { total += bytes; });
  return total;
}

std::size_t Heap::largestFree() const {
  std::size_t largest = 0;
  forEachFreeRun([&largest](std::size_t bytes) {
    if (bytes > largest) largest = bytes;
  });
  return largest;
}

}  // namespace vrt
