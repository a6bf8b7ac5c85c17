// Whole launcher runs in which one allocation fails: for every N up to the
// run's own allocation count, the Nth nothrow allocation gives null. The run
// must not crash or leak (the sanitizer build and the valgrind script watch
// for that), and must end as the launcher promises for a lack of memory:
// a name buffer lost cancels the first form before it is shown; a title or
// field that cannot be had is missing from its form and the run goes on;
// digit texts that cannot be had count as no level code found.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/memory/memory.h"
#include "launcher/run.h"
#include "tests/support/alloc_failure.h"
#include "tests/support/key_script.h"
#include "tests/support/row_name.h"
#include "tests/support/scratch_dir.h"

namespace {

using Screenshot = std::array<std::uint8_t, con::kBufferBytes>;

// What a cell holds before anything is drawn over the cleared screen.
constexpr std::uint8_t kClearedColour = 0x07;
constexpr int kMessageRow = 20;

// A title or field of a form: its cells on one row.
struct Element {
  int x, y, width;
};

// The first form: heading, credit line, then each name field and its prompt.
const std::vector<Element> kFirstForm = {
    {27, 2, 11}, {28, 3, 20}, {35, 5, 40}, {0, 5, 19}, {35, 6, 40},
    {0, 6, 19},  {35, 7, 40}, {0, 7, 19},  {35, 8, 40}, {0, 8, 19}};
// The second form: on each of its rows a prompt and a field.
const std::vector<Element> kSecondForm = {
    {0, 10, 30}, {35, 10, 5}, {0, 11, 30}, {35, 11, 5}, {0, 12, 30}, {35, 12, 5}, {0, 13, 30},
    {35, 13, 5}, {0, 15, 30}, {35, 15, 5}, {0, 16, 30}, {35, 16, 5}, {0, 17, 30}, {35, 17, 5}};

// A memory console that keeps the screen and the allocation count as they
// stood each time the launcher took a key.
class WatchingConsole : public con::MemoryConsole {
 public:
  struct Moment {
    Screenshot screen;
    long allocations;
  };

  std::int16_t pollKey() override {
    const std::int16_t key = MemoryConsole::pollKey();
    if (key != 0) {
      Moment moment{};
      std::copy(con::TextBuffer, con::TextBuffer + con::kBufferBytes, moment.screen.begin());
      moment.allocations = AllocFailure::count();
      moments.push_back(moment);
    }
    return key;
  }

  std::vector<Moment> moments;  // one per key taken, in order
};

std::string RowText(const Screenshot& screen, int y, int x = 0, int width = con::kColumns) {
  std::string text;
  for (int i = 0; i < width; ++i) text += static_cast<char>(screen[(y * con::kColumns + x + i) * 2]);
  return text;
}

bool SameCell(const Screenshot& a, const Screenshot& b, int x, int y) {
  const int at = (y * con::kColumns + x) * 2;
  return a[at] == b[at] && a[at + 1] == b[at + 1];
}

bool IsCleared(const Screenshot& screen, const Element& element) {
  for (int i = 0; i < element.width; ++i) {
    const int at = (element.y * con::kColumns + element.x + i) * 2;
    if (screen[at] != ' ' || screen[at + 1] != kClearedColour) return false;
  }
  return true;
}

// Whether the form on `seen` is the one on `whole` with exactly one element
// missing (its cells as the cleared screen left them) and nothing else
// changed within the form's elements.
bool LacksOneElement(const Screenshot& seen, const Screenshot& whole,
                     const std::vector<Element>& form) {
  int missing = 0;
  for (const Element& element : form) {
    bool same = true;
    for (int i = 0; i < element.width; ++i) same = same && SameCell(seen, whole, element.x + i, element.y);
    if (same) continue;
    if (!IsCleared(seen, element)) return false;
    ++missing;
  }
  return missing == 1;
}

// Whether any title or field of the second form is on the screen.
bool ShowsSecondForm(const Screenshot& screen) {
  return std::any_of(kSecondForm.begin(), kSecondForm.end(),
                     [&screen](const Element& element) { return !IsCleared(screen, element); });
}

// One way through the run, repeated with each allocation failing in turn.
struct Scenario {
  const char* name;
  std::string wad;          // the bytes of A.WAD
  std::string keys;         // the key script, with spare keys for a repeated first form
  int exitCode;             // of the run without a failure
  std::string batchWarp;    // the -WARP piece of the accepted line ("" when cancelled)
};

// A failure names the scenario, not its bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

const std::string kSettings("\x01\x00\xff\xff\x03\x00\xff\xff\x03\x00", 10);
const char* const kLineStart = "IPXsetup -NODES 3 -SKILL 3 -DEATHMATCH ";
const char* const kLineEnd = "-FILE A.WAD    ";

class AllocRun : public ::testing::TestWithParam<Scenario> {
 protected:
  struct Outcome {
    int code = -1;
    bool batchWritten = false;
    std::string batch;
    std::string settings;
    std::vector<WatchingConsole::Moment> moments;
    long allocations = 0;
  };

  // A fresh run in the scratch folder: A.WAD and the settings file in place,
  // no batch file, A.WAD named on the command line.
  Outcome run(long failAt) {
    WriteFile("A.WAD", GetParam().wad);
    WriteFile("Pelvorn.CFG", kSettings);
    std::remove("LoadWad.bat");
    WatchingConsole console;
    console.setDryHandler([] { ADD_FAILURE() << "the key script ran dry"; });
    for (std::int16_t key : KeyScript(GetParam().keys)) console.pushKey(key);
    con::installBackend(&console);
    char program[] = "vorlan";
    char wadName[] = "A.WAD";
    char* argv[] = {program, wadName, nullptr};
    Outcome outcome;
    {
      ScopedAllocFailure failure(failAt);
      outcome.code = RunLauncher(2, argv);
      outcome.allocations = AllocFailure::count();
    }
    con::installBackend(nullptr);
    outcome.batchWritten = ReadFile("LoadWad.bat", outcome.batch);
    ReadFile("Pelvorn.CFG", outcome.settings);
    outcome.moments = console.moments;
    return outcome;
  }

  static std::string acceptedLine(const std::string& warp) {
    return kLineStart + warp + kLineEnd;
  }

  // The files as a run with this exit code must leave them.
  static void expectFiles(const Outcome& outcome, int code, const std::string& warp) {
    if (code == 1) {
      EXPECT_FALSE(outcome.batchWritten) << "a cancelled run wrote the batch file";
    } else {
      EXPECT_EQ(outcome.batch, acceptedLine(warp));
    }
    EXPECT_EQ(outcome.settings, kSettings) << "the settings were not kept";
  }

  ScratchDir scratch;
};

TEST_P(AllocRun, EndsAsPromisedWhateverAllocationFails) {
  const Scenario& scenario = GetParam();
  const Outcome whole = run(0);
  ASSERT_EQ(whole.code, scenario.exitCode);
  expectFiles(whole, whole.code, scenario.batchWarp);
  ASSERT_FALSE(whole.moments.empty());
  const Screenshot& firstForm = whole.moments.front().screen;
  const long firstFormBuilt = whole.moments.front().allocations;
  const bool reachesSecondForm = whole.moments.size() > 1 && ShowsSecondForm(whole.moments[1].screen);
  const long secondFormBuilt = reachesSecondForm ? whole.moments[1].allocations : whole.allocations;
  ASSERT_GT(whole.allocations, 10) << "the run should build its forms from the heap";

  int formsCancelled = 0;
  int firstFormShort = 0;
  int secondFormShort = 0;
  for (long n = 1; n <= whole.allocations; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(whole.allocations));
    const Outcome failed = run(n);
    ASSERT_TRUE(failed.code == 0 || failed.code == 1) << "exit code " << failed.code;

    if (n <= firstFormBuilt) {
      if (failed.moments.empty()) {
        // A name buffer: the first form is treated as cancelled, unseen.
        ++formsCancelled;
        EXPECT_EQ(failed.code, 1);
        expectFiles(failed, 1, "");
        continue;
      }
      EXPECT_TRUE(LacksOneElement(failed.moments.front().screen, firstForm, kFirstForm))
          << "the first form should lack exactly one title or field";
      ++firstFormShort;
      EXPECT_EQ(failed.code, scenario.exitCode);
      expectFiles(failed, failed.code, scenario.batchWarp);
      continue;
    }

    ASSERT_FALSE(failed.moments.empty());
    // Between the first form and the second: the scan, the digit texts and
    // the second form's titles and fields.
    const auto second = std::find_if(failed.moments.begin(), failed.moments.end(),
                                     [](const auto& moment) { return ShowsSecondForm(moment.screen); });
    if (second == failed.moments.end()) {
      // The run ended before a second form: only a cancel, or a lack of the
      // default digit texts after no code was found, ends it there.
      EXPECT_EQ(failed.code, 1);
      expectFiles(failed, 1, "");
      continue;
    }
    const std::string message = RowText(second->screen, kMessageRow).substr(0, 25);
    if (n <= secondFormBuilt && reachesSecondForm && message == RowText(whole.moments[1].screen, kMessageRow).substr(0, 25) &&
        LacksOneElement(second->screen, whole.moments[1].screen, kSecondForm)) {
      ++secondFormShort;
      EXPECT_EQ(failed.code, scenario.exitCode);
      expectFiles(failed, failed.code, scenario.batchWarp);
      continue;
    }
    if (message == "Couldn't Find Level Code.") {
      // The found digits could not be kept: the defaults stand in.
      EXPECT_EQ(failed.code, scenario.exitCode);
      expectFiles(failed, failed.code, "-WARP 1 1 ");
      continue;
    }
    // What is left: the scan could not get its block, which reads as a file
    // that cannot be opened, so the first form came back, with the message,
    // before the second.
    ASSERT_GT(second - failed.moments.begin(), 1) << "an unexplained outcome";
    EXPECT_EQ(RowText(failed.moments[1].screen, kMessageRow).substr(0, 25), "Couldn't Open A.WAD File!");
    EXPECT_EQ(failed.code, scenario.exitCode);
    expectFiles(failed, failed.code, scenario.batchWarp);
  }
  // Each of the four name buffers, and each of the first form's ten titles
  // and fields, was hit at least once.
  EXPECT_EQ(formsCancelled, 4);
  EXPECT_GE(firstFormShort, 10);
  if (reachesSecondForm) {
    EXPECT_GE(secondFormShort, 14);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayThroughTheRun, AllocRun,
    ::testing::Values(
        Scenario{"BothFormsAccepted", "xxE2M7yy", "{ENTER}{ENTER}{ENTER}{ENTER}", 0, "-WARP 2 7 "},
        Scenario{"NoLevelCodeThenAccepted", "no code E1X1", "{ENTER}{ENTER}{ENTER}{ENTER}", 0,
                 "-WARP 1 1 "},
        Scenario{"FirstFormCancelled", "xxE2M7yy", "{ESC}{ESC}", 1, ""},
        Scenario{"SecondFormCancelled", "xxE2M7yy", "{ENTER}{ESC}{ESC}{ESC}", 1, ""}),
    RowName());

}  // namespace
