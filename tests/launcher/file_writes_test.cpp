// LoadWad.bat and Pelvorn.CFG are each the old file or the new one, whole,
// whatever ends the run and whenever: a kill at any system call of the run,
// a file size limit, another run writing them at the same time.
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/launcher_script.h"
#include "tests/support/memory_console.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/traced_child.h"

namespace {

const std::string kOldSettings("\x01\x00\xff\xff\x03\x00\xff\xff\x03\x00", 10);
// An older, longer line: three add-ons the new run does not name.
const std::string kOldBatch =
    "IPXsetup -NODES 3 -SKILL 3 -DEATHMATCH -WARP 2 7 -FILE A.WAD X.WAD Y.WAD Z.WAD ";

// A run that sets skill 5: the batch line is shorter than the old one.
const char* kSkillFive = "{ENTER}{TAB}{TAB}{END}{BS}5{ENTER}";
const std::string kSkillFiveSettings("\x01\x00\xff\xff\x05\x00\xff\xff\x03\x00", 10);
const std::string kSkillFiveBatch = "IPXsetup -NODES 3 -SKILL 5 -DEATHMATCH -WARP 2 7 -FILE A.WAD    ";
// Another, with a longer line: skill 4 and an add-on.
const char* kSkillFour = "{TAB}B.WAD{ENTER}{TAB}{TAB}{END}{BS}4{ENTER}";
const std::string kSkillFourSettings("\x01\x00\xff\xff\x04\x00\xff\xff\x03\x00", 10);
const std::string kSkillFourBatch = "IPXsetup -NODES 3 -SKILL 4 -DEATHMATCH -WARP 2 7 -FILE A.WAD B.WAD   ";

std::set<std::string> FolderEntries() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

constexpr int kMessageRow = 20;  // console row 21

const std::set<std::string> kFolder = {"A.WAD", "B.WAD", "LoadWad.bat", "Pelvorn.CFG"};

class FileWrites : public MemoryConsoleTest {
 protected:
  void SetUp() override {
    MemoryConsoleTest::SetUp();
    WriteFile("A.WAD", "PWAD....E2M7....");
    WriteFile("B.WAD", "PWAD");
    WriteFile("LoadWad.bat", kOldBatch);
    WriteFile("Pelvorn.CFG", kOldSettings);
  }

  // The run in a child process of its own, for the test to hold or end.
  std::function<int()> runWith(const char* keys) {
    return [this, keys] { return RunLauncherWith(console, {"A.WAD"}, keys); };
  }

  ScratchDir scratch;
};

// Ends the run at each of its system-call stops in turn, from its first to
// its last: each file is then its old self or the new one, never a mix.
TEST_F(FileWrites, AKillAtAnySystemCallLeavesEachFileOldOrNew) {
  bool sawNewBatch = false;
  bool sawOldBatch = false;
  long stop = 1;
  for (;; ++stop) {
    TracedChild run(runWith(kSkillFive));
    if (!run.holdAt(stop)) {
      EXPECT_EQ(run.finish(), 0);
      break;
    }
    run.kill();
    const auto batch = FileBytes("LoadWad.bat");
    const auto settings = FileBytes("Pelvorn.CFG");
    ASSERT_TRUE(batch == kOldBatch || batch == kSkillFiveBatch) << "stop " << stop << ": " << *batch;
    ASSERT_TRUE(settings == kOldSettings || settings == kSkillFiveSettings) << "stop " << stop;
    (batch == kOldBatch ? sawOldBatch : sawNewBatch) = true;
    WriteFile("LoadWad.bat", kOldBatch);
    WriteFile("Pelvorn.CFG", kOldSettings);
  }
  EXPECT_TRUE(sawOldBatch && sawNewBatch) << "the kills never fell around the write";
  EXPECT_EQ(FileBytes("LoadWad.bat"), kSkillFiveBatch);
  EXPECT_EQ(FileBytes("Pelvorn.CFG"), kSkillFiveSettings);
  EXPECT_GT(stop, 20) << "too few stops for a whole run";
}

// One run held at each of its stops in turn while another runs from start
// to end in the same folder: each file is then one run's whole.
TEST_F(FileWrites, TwoRunsAtOnceLeaveOneRunsWholeFiles) {
  for (long stop = 1;; ++stop) {
    TracedChild held(runWith(kSkillFive));
    if (!held.holdAt(stop)) {
      EXPECT_EQ(held.finish(), 0);
      break;
    }
    TracedChild other(runWith(kSkillFour));
    ASSERT_EQ(other.finish(), 0) << "stop " << stop;
    ASSERT_EQ(held.finish(), 0) << "stop " << stop;
    const auto batch = FileBytes("LoadWad.bat");
    const auto settings = FileBytes("Pelvorn.CFG");
    ASSERT_TRUE(batch == kSkillFiveBatch || batch == kSkillFourBatch) << "stop " << stop << ": " << *batch;
    ASSERT_TRUE(settings == kSkillFiveSettings || settings == kSkillFourSettings) << "stop " << stop;
    ASSERT_EQ(FolderEntries(), kFolder) << "stop " << stop;
  }
}

// Files may not grow past 10 bytes, and SIGXFSZ keeps the action it has by
// default, which ends the run: the settings land, the longer line does not,
// and the run ends as any run whose batch file was not written.
TEST_F(FileWrites, ASizeLimitIsAWriteThatFailedNotTheEndOfTheRun) {
  constexpr int kWrongMessage = 100;
  TracedChild run([this] {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 10;
    setrlimit(RLIMIT_FSIZE, &limit);
    const int code = RunLauncherWith(console, {"A.WAD"}, kSkillFive);
    const std::string message = "Couldn't Write LoadWad.bat File!";
    return rowText(0, kMessageRow, static_cast<int>(message.size())) == message ? code : kWrongMessage;
  });
  EXPECT_EQ(run.finish(), 2) << "the exit code of a batch file not written, with its message";
  EXPECT_EQ(FileBytes("LoadWad.bat"), kOldBatch);
  EXPECT_EQ(FileBytes("Pelvorn.CFG"), kSkillFiveSettings);
  EXPECT_EQ(FolderEntries(), kFolder) << "the new file that failed is removed";
}

// A symbolic link the user placed stays; the file it names, in another
// folder, is the one replaced, by a new file made in that folder.
TEST_F(FileWrites, ALinkStaysAndTheFileItNamesIsReplaced) {
  ASSERT_EQ(mkdir("keep", 0755), 0);
  WriteFile("keep/batch", kOldBatch);
  ASSERT_EQ(unlink("LoadWad.bat"), 0);
  ASSERT_EQ(symlink("keep/batch", "LoadWad.bat"), 0);
  ASSERT_EQ(RunLauncherWith(console, {"A.WAD"}, kSkillFive), 0);
  struct stat link{};
  ASSERT_EQ(lstat("LoadWad.bat", &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(FileBytes("keep/batch"), kSkillFiveBatch);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("keep"), {}), 1);
}

// The new file takes the old one's permissions; a file made where there was
// none gets a new file's, 0666 less the umask.
TEST_F(FileWrites, NewFilesKeepTheOldFilesMode) {
  ASSERT_EQ(chmod("LoadWad.bat", 0640), 0);
  ASSERT_EQ(unlink("Pelvorn.CFG"), 0);
  const mode_t mask = umask(027);
  const int code = RunLauncherWith(console, {"A.WAD"}, kSkillFive);
  umask(mask);
  ASSERT_EQ(code, 0);
  struct stat batch{};
  struct stat settings{};
  ASSERT_EQ(stat("LoadWad.bat", &batch), 0);
  ASSERT_EQ(stat("Pelvorn.CFG", &settings), 0);
  EXPECT_EQ(batch.st_mode & 07777, 0640u);
  EXPECT_EQ(settings.st_mode & 07777, 0640u) << "0666 less the umask 027";
  EXPECT_EQ(FolderEntries(), kFolder);
}

// A file system without Unix permissions (FAT, as on a stick shared with a
// DOS machine) refuses to change a file's mode: fchmod fails with EPERM in
// this process from here on, as it does there.
bool RefuseModeChanges() {
  sock_filter rules[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fchmod, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof rules / sizeof rules[0]), rules};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// There the files are replaced all the same, each new file with the mode
// that file system gives every file.
TEST_F(FileWrites, AFileSystemThatKeepsNoModesStillTakesTheFiles) {
  constexpr int kNoFilter = 100;
  TracedChild run([this] {
    if (!RefuseModeChanges()) return kNoFilter;
    return RunLauncherWith(console, {"A.WAD"}, kSkillFive);
  });
  ASSERT_EQ(run.finish(), 0);
  EXPECT_EQ(FileBytes("LoadWad.bat"), kSkillFiveBatch);
  EXPECT_EQ(FileBytes("Pelvorn.CFG"), kSkillFiveSettings);
  EXPECT_EQ(FolderEntries(), kFolder);
}

}  // namespace
