// The shipped launcher in a real terminal (tmux, tests/support/
// tmux_session.h) while it scans a WAD of 256 GiB of holes with no level
// code, so long that only a key ends the wait: more keys than the terminal
// backend's queue holds, then Esc. The keys that do not fit are dropped,
// never the Esc, which ends the run as Esc on a form does; an Enter among
// the keys accepts nothing.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/support/scratch_dir.h"
#include "tests/support/tmux_session.h"

namespace {

struct KeysThenEsc {
  const char* name;
  const char* keys;  // send-keys arguments typed before the Esc
};

void PrintTo(const KeysThenEsc& row, std::ostream* out) { *out << row.name; }

std::string Times(int count, const std::string& keyName) {
  std::string keys;
  for (int i = 0; i < count; ++i) keys += keyName + " ";
  return keys;
}

const std::string kFortyKeys = Times(40, "a");
const std::string kFortyKeysWithAnEnter = Times(10, "a") + "Enter " + Times(29, "a");

const KeysThenEsc kRows[] = {
    {"FortyKeys", kFortyKeys.c_str()},
    {"FortyKeysWithAnEnterAmongThem", kFortyKeysWithAnEnter.c_str()},
};

class EscBehindManyKeys : public tmux::TmuxTest, public ::testing::WithParamInterface<KeysThenEsc> {
 protected:
  EscBehindManyKeys() : TmuxTest("keys") {}
};

TEST_P(EscBehindManyKeys, EndsTheScanWithOneAndWritesNothing) {
  std::ofstream(path("HUGE.WAD"));
  ASSERT_EQ(truncate(path("HUGE.WAD").c_str(), off_t{256} << 30), 0);
  typeLine("cd " + tmux::Quote(dir()) + " && stty -g >before; " + std::string(VORLAN_PATH) +
           " HUGE.WAD 2>errors; echo exit=$?; stty -g >after");
  ASSERT_TRUE(waitForText(27, 2, "Vorlan V1.0")) << "no first form; " << errors();
  sendKeys("Enter");
  ASSERT_TRUE(waitForText(25, 9, "Please Wait Scanning WAD!")) << errors();
  sendKeys(GetParam().keys);
  sendKeys("Escape");
  expectEndedRestored(1);
  EXPECT_FALSE(FileBytes(path("LoadWad.bat")));
  EXPECT_FALSE(FileBytes(path("Pelvorn.CFG")));
  for (const std::string& line : lines()) {
    EXPECT_EQ(line.find("Enter N.0 Players"), std::string::npos) << "the second form came up";
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, EscBehindManyKeys, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<KeysThenEsc>& info) { return info.param.name; });

}  // namespace
