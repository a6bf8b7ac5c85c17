// Saving and restoring the rectangle behind a form.
#include "toolkit/screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "console/console.h"
#include "tests/support/alloc_failure.h"
#include "tests/toolkit/screen_fixture.h"

namespace {

using con::MemoryConsole;
using namespace screen_test;

// Fills the text buffer with a known pattern, saves a rectangle from the top left corner with
// storeBG(), paints over it and compares the screen after restoreBG(). Both calls return -1 on
// success and 0 when no rectangle is held. A form holds one rectangle, and a failed storeBG()
// loses the earlier one, so a later restoreBG() leaves the screen alone.
class BackgroundTest : public ScreenTest {
 protected:
  // Every cell gets a character and colour of its own.
  static void paint(std::uint8_t seed) {
    for (int i = 0; i < con::kBufferBytes; ++i) {
      // Cut to 8 bits, so another seed changes every byte: the first cell is 1, 8 with seed 1 and
      // 2, 9 with seed 2.
      con::TextBuffer[i] = static_cast<std::uint8_t>(i * 7 + seed);
    }
  }

  static std::vector<std::uint8_t> screen() {
    return std::vector<std::uint8_t>(con::TextBuffer, con::TextBuffer + con::kBufferBytes);
  }
};

TEST_F(BackgroundTest, TheWholeScreenIsSavedAndCanBeRestoredAgainAndAgain) {
  Screen form;
  paint(1);
  const std::vector<std::uint8_t> saved = screen();
  // Reset after the vector is built, so that its allocation is not counted.
  AllocFailure::reset();
  EXPECT_EQ(form.storeBG(80, 25), -1);
  EXPECT_EQ(AllocFailure::count(), 1);
  EXPECT_EQ(AllocFailure::lastSize(), 4000u);

  // Two rounds show that restoring does not use up the saved rectangle.
  for (std::uint8_t seed : {2, 3}) {
    paint(seed);
    EXPECT_EQ(form.restoreBG(), -1);
    EXPECT_EQ(screen(), saved);
  }
}

TEST_F(BackgroundTest, APartialRectangleRestoresOnlyItsCells) {
  Screen form;
  paint(1);
  const std::vector<std::uint8_t> saved = screen();
  EXPECT_EQ(form.storeBG(10, 3), -1);
  paint(2);
  const std::vector<std::uint8_t> painted = screen();
  EXPECT_EQ(form.restoreBG(), -1);
  const std::vector<std::uint8_t> restored = screen();
  for (int y = 0; y < con::kRows; ++y) {
    for (int x = 0; x < con::kColumns; ++x) {
      // A row is 80 cells of 2 bytes: cell 9,2 starts at byte 338 and is restored, cell 10,2 at
      // 340 keeps the second paint.
      const std::size_t at = static_cast<std::size_t>(y * 160 + x * 2);
      const bool inside = x < 10 && y < 3;
      const std::vector<std::uint8_t>& expected = inside ? saved : painted;
      ASSERT_EQ(restored[at], expected[at]) << "cell " << x << "," << y;
      ASSERT_EQ(restored[at + 1], expected[at + 1]) << "cell " << x << "," << y;
    }
  }
}

TEST_F(BackgroundTest, ASizeThatCannotBeSavedIsRefusedAndDropsTheOldRectangle) {
  struct Case {
    const char* name;
    int width, height;
  };
  // Testing the product alone would not do: -80 times -25 is a positive 2000, and the largest ints
  // overflow when multiplied.
  const Case cases[] = {
      {"width 0", 0, 25},
      {"height 0", 80, 0},
      {"negative width", -1, 25},
      {"negative height", 80, -5},
      {"both negative", -80, -25},
      {"product past 16 bits", 200, 200},
      {"height past 16 bits", 1, 70000},
      {"largest ints", std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Screen form;
    // A valid rectangle comes first, so the 0 from restoreBG() below proves it was dropped.
    ASSERT_EQ(form.storeBG(80, 25), -1);
    paint(1);
    const std::vector<std::uint8_t> painted = screen();
    AllocFailure::reset();
    EXPECT_EQ(form.storeBG(row.width, row.height), 0);
    EXPECT_EQ(AllocFailure::count(), 0) << "nothing is allocated";
    EXPECT_EQ(form.restoreBG(), 0);
    EXPECT_EQ(screen(), painted);
  }
}

TEST_F(BackgroundTest, ARectangleOutsideTheScreenIsKeptButCopiesNothing) {
  Screen form;
  paint(1);
  const std::vector<std::uint8_t> painted = screen();
  // One column too wide, yet small enough to allocate, so both calls report -1 though no cell is
  // copied.
  EXPECT_EQ(form.storeBG(81, 2), -1);
  EXPECT_EQ(screen(), painted);
  paint(2);
  const std::vector<std::uint8_t> repainted = screen();
  EXPECT_EQ(form.restoreBG(), -1);
  EXPECT_EQ(screen(), repainted);
}

TEST_F(BackgroundTest, NoMemoryForTheBufferReportsZeroAndDropsTheOldRectangle) {
  Screen form;
  ASSERT_EQ(form.storeBG(80, 25), -1);
  {
    // Fails the first allocation in this block only. The size itself is valid, so the 0 comes from
    // the lack of memory.
    ScopedAllocFailure failure(1);
    EXPECT_EQ(form.storeBG(40, 10), 0);
    EXPECT_TRUE(AllocFailure::failed());
  }
  EXPECT_EQ(form.restoreBG(), 0);
}

}  // namespace
