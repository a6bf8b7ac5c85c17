// SearchLevel: the scan of the WAD file behind its notice, and the digit
// texts it puts into the record.
#include "launcher/scan.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/memory/memory.h"
#include "launcher/record.h"
#include "tests/support/memory_console.h"
#include "tests/support/row_name.h"
#include "tests/support/scratch_dir.h"

namespace {

// Writes small files into a scratch folder, names one in wadNames[0] and runs SearchLevel on it.
// Three results are told apart: 0 when an E#M# code is found, -2 when the file is read but holds
// none, and -1 when the name cannot be read as a file. The fixture gives each test a new record
// and hands it to cleanUp before the console goes down. The last test works without the fixture,
// because it installs a backend of its own to look at the screen during the scan.
std::string Filler(std::size_t count) { return std::string(count, 'x'); }

// SearchLevel on the memory console, in a scratch folder.
class SearchLevelTest : public MemoryConsoleTest {
 protected:
  void SetUp() override {
    MemoryConsoleTest::SetUp();
    wad = NewWadStuff(kDefaultConfig);
  }
  void TearDown() override {
    cleanUp(wad);
    MemoryConsoleTest::TearDown();
  }

  ScratchDir scratch;
  WadStuff wad{};
};

constexpr int kNoticeRow = 9;
const std::string kNotice = "Please Wait Scanning WAD!";

TEST_F(SearchLevelTest, FoundCodeSetsEpisodeAndLevelInOwnedBuffers) {
  WriteFile("A.WAD", "xxE2M7yy");
  wad.wadNames[0] = "A.WAD";
  ASSERT_EQ(SearchLevel(wad), 0);
  ASSERT_NE(wad.episode, nullptr);
  ASSERT_NE(wad.level, nullptr);
  EXPECT_STREQ(wad.episode, "2");
  EXPECT_STREQ(wad.level, "7");
}

// The record is not reset between the scans, so the second one meets episode and level already set
// to "2" and "7".
TEST_F(SearchLevelTest, ASecondFindReplacesTheFirstBuffers) {
  WriteFile("A.WAD", "E2M7");
  WriteFile("B.WAD", "E3M1");
  wad.wadNames[0] = "A.WAD";
  ASSERT_EQ(SearchLevel(wad), 0);
  wad.wadNames[0] = "B.WAD";
  ASSERT_EQ(SearchLevel(wad), 0);
  EXPECT_STREQ(wad.episode, "3");
  EXPECT_STREQ(wad.level, "1");
}

TEST_F(SearchLevelTest, NoticeIsErasedToBlackAfterTheScan) {
  WriteFile("A.WAD", "nothing here");
  wad.wadNames[0] = "A.WAD";
  ASSERT_EQ(SearchLevel(wad), -2);
  for (int x = 25; x < 50; ++x) {
    EXPECT_EQ(con::MemoryConsole::charAt(x, kNoticeRow), ' ') << "column " << x;
    EXPECT_EQ(con::MemoryConsole::colourAt(x, kNoticeRow), 0x00) << "column " << x;
  }
  // The notice fills 25 cells, columns 25 to 49; the cells on either side must keep 0x07, so an
  // erase one column too wide fails here.
  EXPECT_EQ(con::MemoryConsole::colourAt(24, kNoticeRow), 0x07);
  EXPECT_EQ(con::MemoryConsole::colourAt(50, kNoticeRow), 0x07);
  EXPECT_EQ(wad.episode, nullptr);
  EXPECT_EQ(wad.level, nullptr);
}

// An empty file still counts as read, so it gives -2 and not -1.
TEST_F(SearchLevelTest, MissLeavesEarlierDigitsAlone) {
  ASSERT_TRUE(SetDigitTexts(wad, "4", "5"));
  WriteFile("A.WAD", "");
  wad.wadNames[0] = "A.WAD";
  ASSERT_EQ(SearchLevel(wad), -2);
  EXPECT_STREQ(wad.episode, "4");
  EXPECT_STREQ(wad.level, "5");
}

struct UnopenableCase {
  const char* name;
  const char* wadName;
};

void PrintTo(const UnopenableCase& row, std::ostream* out) { *out << row.name; }

class SearchLevelUnopenable : public SearchLevelTest,
                              public ::testing::WithParamInterface<UnopenableCase> {};

TEST_P(SearchLevelUnopenable, GivesMinusOneAndDrawsNothing) {
  // On Linux a directory can be opened for reading and only the read fails, so the FOLDER.WAD row
  // needs more than a check for a failed open.
  ASSERT_EQ(mkdir("FOLDER.WAD", 0700), 0);
  wad.wadNames[0] = GetParam().wadName;
  const int before = console.presentCount();
  EXPECT_EQ(SearchLevel(wad), -1);
  EXPECT_EQ(rowText(0, kNoticeRow, 80), std::string(80, ' '));
  // An erased notice also reads as spaces but leaves colour 0x00, so the colours show that nothing
  // was drawn and then wiped.
  for (int x = 0; x < 80; ++x) EXPECT_EQ(con::MemoryConsole::colourAt(x, kNoticeRow), 0x07);
  EXPECT_EQ(console.presentCount(), before);
  EXPECT_EQ(wad.episode, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SearchLevelUnopenable,
    ::testing::Values(UnopenableCase{"Missing", "MISSING.WAD"}, UnopenableCase{"Empty", ""},
                      UnopenableCase{"Directory", "FOLDER.WAD"},
                      UnopenableCase{"BadPath", "no/such/dir/A.WAD"}),
    RowName());

// A console that keeps what row 9 showed each time the buffer was put on
// screen, to see the notice up while the file is read.
class NoticeWatcher : public con::MemoryConsole {
 public:
  void present(const std::uint8_t* cells, int column, int row, int shape) override {
    std::string text;
    // A row is 80 cells of two bytes, character then colour: column 25 of row 9 has its character
    // at 9 * 160 + 50 = 1490 and its colour at 1491.
    for (int x = 25; x < 50; ++x) text += static_cast<char>(cells[kNoticeRow * 160 + x * 2]);
    shown.push_back(text);
    colours.push_back(cells[kNoticeRow * 160 + 25 * 2 + 1]);
    MemoryConsole::present(cells, column, row, shape);
  }
  std::vector<std::string> shown;
  std::vector<std::uint8_t> colours;
};

TEST(SearchLevelNotice, IsOnTheDisplayBeforeTheReadBegins) {
  ScratchDir scratch;
  NoticeWatcher watcher;
  con::installBackend(&watcher);
  // The code comes after 100000 filler bytes, so the scan has to get through all of them to find
  // it.
  WriteFile("A.WAD", Filler(100000) + "E1M3");
  WadStuff wad = NewWadStuff(kDefaultConfig);
  wad.wadNames[0] = "A.WAD";
  EXPECT_EQ(SearchLevel(wad), 0);
  ASSERT_EQ(watcher.shown.size(), 1u);
  EXPECT_EQ(watcher.shown[0], kNotice);
  EXPECT_EQ(watcher.colours[0], 0x9E);
  // Only one present was counted, and it showed the notice, so the erase changes the cells without
  // a present of its own.
  EXPECT_EQ(con::MemoryConsole::charAt(25, kNoticeRow), ' ');
  cleanUp(wad);
  con::installBackend(nullptr);
}

}  // namespace
