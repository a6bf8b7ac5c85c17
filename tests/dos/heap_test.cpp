// The runtime's heap over a block of memory of the test's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "dos/lib/heap.h"

namespace {

class HeapTest : public ::testing::Test {
 protected:
  // Runs before each test, so each starts with one whole free block.
  void SetUp() override { heap.reset(memory, sizeof memory); }

  // A piece may end exactly at the end of the block, hence <= for its end.
  bool inside(const void* piece, std::size_t bytes) const {
    const auto* p = static_cast<const unsigned char*>(piece);
    return p >= memory && p + bytes <= memory + sizeof memory;
  }

  alignas(64) unsigned char memory[4096];
  vrt::Heap heap;
};

TEST_F(HeapTest, PiecesAreAlignedInsideAndApart) {
  std::vector<unsigned char*> pieces;
  // Sizes that are mostly no multiple of the alignment, and zero, which must also give a piece of
  // its own and not null.
  for (std::size_t bytes : {1u, 7u, 16u, 100u, 0u, 33u}) {
    auto* piece = static_cast<unsigned char*>(heap.allocate(bytes));
    ASSERT_NE(piece, nullptr) << bytes;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(piece) % vrt::Heap::kAlignment, 0u);
    EXPECT_TRUE(inside(piece, bytes));
    // Each piece is filled with its own index, so an overlap would leave a later index in an
    // earlier piece.
    std::memset(piece, static_cast<int>(pieces.size()), bytes);
    pieces.push_back(piece);
  }
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_NE(pieces[i], pieces[i + 1]);
  // Writing each piece whole did not touch its neighbours.
  EXPECT_EQ(pieces[2][0], 2);
  // The last byte of the 100-byte piece, the one nearest to what was handed out after it.
  EXPECT_EQ(pieces[3][99], 3);
}

TEST_F(HeapTest, GivesNullWhenUsedUpAndEverythingBackWhenReleased) {
  const std::size_t whole = heap.freeBytes();
  EXPECT_EQ(heap.largestFree(), whole);
  std::vector<void*> pieces;
  while (void* piece = heap.allocate(50)) pieces.push_back(piece);
  // At least 31 pieces of 50 bytes from 4096 leaves each about 132 bytes at most, bookkeeping
  // included.
  EXPECT_GT(pieces.size(), 30u);
  EXPECT_EQ(heap.allocate(50), nullptr);
  EXPECT_EQ(heap.allocate(sizeof memory * 2), nullptr);
  // Rounding this size up or adding bookkeeping to it would wrap to a small number that seems to
  // fit.
  EXPECT_EQ(heap.allocate(static_cast<std::size_t>(-1)), nullptr) << "a size that wraps";
  // Released in an order that leaves free neighbours on both sides.
  for (std::size_t i = 0; i < pieces.size(); i += 2) heap.release(pieces[i]);
  // The even pieces went back first, each still walled in by used ones. Each odd piece now has to
  // merge with the free space on both sides, or the heap stays in fragments and largestFree falls
  // short of freeBytes.
  for (std::size_t i = 1; i < pieces.size(); i += 2) heap.release(pieces[i]);
  EXPECT_EQ(heap.freeBytes(), whole);
  EXPECT_EQ(heap.largestFree(), whole);
  EXPECT_NE(heap.allocate(whole), nullptr) << "the merged pieces serve one request";
}

TEST_F(HeapTest, AReleasedPieceIsReusedAndNullIsIgnored) {
  void* first = heap.allocate(200);
  // Stays in use, so the released first piece is a hole of its own and cannot merge with the free
  // space further on.
  void* second = heap.allocate(200);
  ASSERT_NE(second, nullptr);
  heap.release(nullptr);
  heap.release(first);
  EXPECT_EQ(heap.allocate(100), first) << "first fit";
  EXPECT_LT(heap.freeBytes(), sizeof memory);
}

// The high-water mark follows the furthest piece's end, stays there when
// pieces come back and are had again below it, and starts over at reset.
TEST_F(HeapTest, HighWaterMarksTheFurthestPieceSinceReset) {
  // Where a piece ends, as an offset into the block with its size rounded up to the alignment.
  // Were that 16, 100 bytes would count as (100 + 15) / 16 * 16 = 112.
  const auto endOf = [this](const void* piece, std::size_t bytes) {
    const std::size_t rounded = (bytes + vrt::Heap::kAlignment - 1) / vrt::Heap::kAlignment * vrt::Heap::kAlignment;
    return static_cast<std::size_t>(static_cast<const unsigned char*>(piece) - memory) + rounded;
  };
  EXPECT_EQ(heap.highWater(), 0u);
  void* first = heap.allocate(100);
  void* second = heap.allocate(200);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(heap.highWater(), endOf(second, 200));
  heap.release(second);
  heap.release(first);
  EXPECT_EQ(heap.highWater(), endOf(second, 200)) << "released pieces still count";
  // Too big for the first hole alone, so it fits there only because the two released pieces
  // merged. It ends below the mark, as 250 is less than 100 + 200.
  EXPECT_EQ(heap.allocate(250), first);
  EXPECT_EQ(heap.highWater(), endOf(second, 200)) << "a piece below the mark";
  // What is left below the mark cannot hold 300 bytes, so this piece must reach past it.
  void* third = heap.allocate(300);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(heap.highWater(), endOf(third, 300));
  // Reset is called with pieces still in use; they are forgotten and must not be released
  // afterwards.
  heap.reset(memory, sizeof memory);
  EXPECT_EQ(heap.highWater(), 0u);
}

// A block too small for even one piece must count as empty, without the free size wrapping below
// zero.
TEST(HeapTooSmall, HandsOutNothing) {
  unsigned char tiny[8];
  vrt::Heap heap;
  heap.reset(tiny, sizeof tiny);
  EXPECT_EQ(heap.allocate(1), nullptr);
  EXPECT_EQ(heap.freeBytes(), 0u);
}

}  // namespace
