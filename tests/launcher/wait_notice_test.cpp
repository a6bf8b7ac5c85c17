// The wait between the two forms: the progress of a long scan beside the
// notice, and keys typed while the WAD files are read (an Esc ends the run
// there; the others wait for the second form, in order).
#include "launcher/wait_notice.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/keys.h"
#include "launcher/level_scan.h"
#include "launcher/wad_directory.h"
#include "tests/support/launcher_script.h"
#include "tests/support/memory_console.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/wad_bytes.h"

namespace {

constexpr int kNoticeRow = 9;

// The clock the notice reads, set by each step of a test.
std::uint32_t now = 0;
std::uint32_t TestClock() { return now; }

class WaitNoticeTest : public MemoryConsoleTest {};

struct ProgressStep {
  std::uint32_t at;      // the clock, ms after the file's read began
  std::uint64_t done;    // bytes read by then, of 1000
  const char* shown;     // the four cells beside the notice afterwards
};

// Nothing in the first second; then the percent, drawn again only after a
// quarter of a second.
TEST_F(WaitNoticeTest, ShowsHowFarALongReadHasComeAFewTimesASecond) {
  const ProgressStep kSteps[] = {
      {0, 10, "    "},     {999, 100, "    "},  {1000, 105, " 10%"}, {1200, 420, " 10%"},
      {1249, 500, " 10%"}, {1250, 555, " 55%"}, {1260, 999, " 55%"}, {1600, 1000, "100%"},
  };
  now = 5000;
  WaitNotice notice(TestClock);
  notice.show();
  notice.startFile(1000);
  for (const ProgressStep& step : kSteps) {
    now = 5000 + step.at;
    const int presents = console.presentCount();
    EXPECT_TRUE(notice.goOn(step.done));
    EXPECT_EQ(rowText(51, kNoticeRow, 4), step.shown) << "at " << step.at;
    if (rowText(51, kNoticeRow, 4) != "    ") {
      EXPECT_EQ(con::MemoryConsole::colourAt(51, kNoticeRow), 0x1E);
    }
    // What is drawn reaches the display at once.
    EXPECT_EQ(console.presentCount() > presents, step.at == 1000 || step.at == 1250 || step.at == 1600)
        << "at " << step.at;
  }
  notice.erase();
  for (int x = 25; x < 55; ++x) {
    if (x != 50) {
      EXPECT_EQ(con::MemoryConsole::colourAt(x, kNoticeRow), 0x00) << x;
    }
  }
  EXPECT_EQ(rowText(25, kNoticeRow, 30), std::string(30, ' '));
}

TEST_F(WaitNoticeTest, AReadOfNoKnownSizeAndAQuickReadShowNoProgress) {
  now = 0;
  WaitNotice notice(TestClock);
  notice.show();
  notice.startFile(0);
  now = 5000;
  EXPECT_TRUE(notice.goOn(100));
  notice.startFile(1000);
  now = 5999;
  EXPECT_TRUE(notice.goOn(900));
  EXPECT_EQ(rowText(50, kNoticeRow, 5), "     ");
  notice.erase();
  // The cells a progress never took keep their colour.
  EXPECT_EQ(con::MemoryConsole::colourAt(51, kNoticeRow), 0x07);
}

TEST_F(WaitNoticeTest, AnEscTypedEndsThisReadAndEveryLaterOne) {
  WaitNotice notice(TestClock);
  console.typeWhileBusy({'x', con::key::kEscape, 'y'});
  EXPECT_TRUE(notice.goOn(1));
  EXPECT_FALSE(notice.cancelled());
  EXPECT_FALSE(notice.goOn(2));
  EXPECT_TRUE(notice.cancelled());
  EXPECT_FALSE(notice.goOn(3));
  EXPECT_EQ(console.escapeLooks(), 2);
}

// A watch that counts its calls and ends the read at the one it is told.
struct StopAt : ReadWatch {
  explicit StopAt(int call) : stopAt(call) {}
  bool goOn(std::uint64_t done) override {
    seen.push_back(done);
    return static_cast<int>(seen.size()) != stopAt;
  }
  int stopAt;
  std::vector<std::uint64_t> seen;
};

std::int16_t ScanWith(const std::string& bytes, ReadWatch& watch) {
  std::string copy = bytes;
  std::FILE* stream = fmemopen(copy.data(), copy.size(), "rb");
  char episode = 0;
  char level = 0;
  const std::int16_t result = ScanLevelCode(stream, episode, level, &watch);
  std::fclose(stream);
  return result;
}

// The watch is asked after every whole block that left the scan undecided,
// with the bytes read so far, and not after the last.
TEST(ScanWatch, IsAskedBetweenBlocksAndEndsTheScan) {
  const std::string bytes = std::string(3 * kScanBlockBytes, 'x') + "E1M1";
  StopAt never(0);
  EXPECT_EQ(ScanWith(bytes, never), kScanFound);
  EXPECT_EQ(never.seen, (std::vector<std::uint64_t>{kScanBlockBytes, 2 * kScanBlockBytes, 3 * kScanBlockBytes}));
  StopAt second(2);
  EXPECT_EQ(ScanWith(bytes, second), kScanStopped);
  EXPECT_EQ(second.seen.size(), 2u);
  // A code in the first block is found before any look.
  StopAt first(1);
  EXPECT_EQ(ScanWith("E2M2" + bytes, first), kScanFound);
  EXPECT_TRUE(first.seen.empty());
}

TEST(DirectoryWatch, IsAskedBetweenBlocksOfEntriesAndEndsTheRead) {
  std::vector<Lump> lumps(100, Lump{"THINGS", ""});
  lumps.push_back({"E1M1", ""});
  std::string bytes = WadBytes("PWAD", lumps);
  for (int stop : {0, 1, 3}) {
    std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    WadMaps maps{};
    StopAt watch(stop);
    EXPECT_EQ(ReadWadMaps(stream, maps, &watch), stop == 0) << stop;
    EXPECT_EQ(maps.count, stop == 0 ? 1 : 0) << stop;
    // 101 entries are four blocks of 32 entries: three looks between them.
    EXPECT_EQ(watch.seen.size(), stop == 0 ? 3u : static_cast<std::size_t>(stop)) << stop;
    std::fclose(stream);
  }
}

// Whole runs with keys typed while the WAD files are read.
class TypedDuringTheWait : public MemoryConsoleTest {
 protected:
  ScratchDir scratch;
};

// Five whole blocks before the code: five looks at the keyboard.
std::string LongWad() { return std::string(5 * kScanBlockBytes, 'x') + "E3M8"; }

TEST_F(TypedDuringTheWait, EscDuringTheScanEndsTheRunWithOneAndWritesNothing) {
  WriteFile("LONG.WAD", LongWad());
  console.typeWhileBusy({'a', con::key::kEscape});
  EXPECT_EQ(RunLauncherWith(console, {"LONG.WAD"}, "{ENTER}"), 1);
  EXPECT_EQ(console.escapeLooks(), 2);
  EXPECT_FALSE(FileBytes("LoadWad.bat"));
  EXPECT_FALSE(FileBytes("Pelvorn.CFG"));
  // The second form never came up, and the notice is gone.
  EXPECT_EQ(rowText(0, 17, 30), std::string(30, ' '));
  EXPECT_EQ(rowText(25, kNoticeRow, 25), std::string(25, ' '));
}

TEST_F(TypedDuringTheWait, EscDuringTheDirectoryReadEndsTheRunWithOne) {
  std::vector<Lump> lumps(200, Lump{"THINGS", ""});
  lumps.insert(lumps.begin(), Lump{"E1M1", ""});
  WriteFile("MANY.WAD", WadBytes("PWAD", lumps));
  console.typeWhileBusy({con::key::kEscape});
  EXPECT_EQ(RunLauncherWith(console, {"MANY.WAD"}, "{ENTER}"), 1);
  EXPECT_EQ(console.escapeLooks(), 1);
  EXPECT_FALSE(FileBytes("LoadWad.bat"));
  EXPECT_EQ(rowText(0, 17, 30), std::string(30, ' '));
}

// A console that keeps what the notice's cells showed at each look for an
// Esc: the looks come between the blocks of the reads.
class NoticeAtLooks : public con::MemoryConsole {
 public:
  bool escapeWaiting() override {
    std::string text;
    for (int x = 25; x < 50; ++x) text += charAt(x, kNoticeRow);
    shown.push_back(text);
    return MemoryConsole::escapeWaiting();
  }
  std::vector<std::string> shown;
};

// The notice stays up from the scan through the maps row's reads of the
// directory, and is gone when the second form comes.
TEST(WaitNoticeRun, StaysUpThroughTheScanAndTheDirectoryRead) {
  ScratchDir scratch;
  NoticeAtLooks console;
  con::installBackend(&console);
  std::vector<Lump> lumps(200, Lump{"THINGS", std::string(64, 'x')});
  lumps.insert(lumps.begin(), Lump{"E1M1", std::string(3 * kScanBlockBytes, 'x')});
  WriteFile("MANY.WAD", WadBytes("PWAD", lumps));
  EXPECT_EQ(RunLauncherWith(console, {"MANY.WAD"}, "{ENTER}{ESC}"), 1);
  // Three looks in the scan, six between the directory's seven blocks.
  ASSERT_EQ(console.shown.size(), 9u);
  for (const std::string& text : console.shown) EXPECT_EQ(text, "Please Wait Scanning WAD!");
  EXPECT_EQ(con::MemoryConsole::charAt(25, kNoticeRow), ' ');
  EXPECT_EQ(con::MemoryConsole::colourAt(25, kNoticeRow), 0x00);
  con::installBackend(nullptr);
}

// Tab, End, Backspace and 5, typed during the scan, make the second form's
// level 5; the Enter of the script comes after them.
TEST_F(TypedDuringTheWait, OtherKeysWaitForTheSecondFormInTheirOrder) {
  WriteFile("LONG.WAD", LongWad());
  console.typeWhileBusy({con::key::kTab, con::key::kEnd, con::key::kBackspace, '5'});
  EXPECT_EQ(RunLauncherWith(console, {"LONG.WAD"}, "{ENTER}{ENTER}"), 0);
  EXPECT_EQ(FileBytes("LoadWad.bat"), "SERsetup -COM2 -SKILL 1 -WARP 3 5 -FILE LONG.WAD    ");
}

}  // namespace
