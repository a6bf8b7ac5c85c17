// LoadWad.bat and Pelvorn.CFG are each the old file or the new one, whole,
// whatever ends the run and whenever: a kill at any system call of the run,
// a file size limit, another run writing them at the same time.
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include <climits>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/launcher_script.h"
#include "tests/support/memory_console.h"
#include "tests/support/row_name.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/traced_child.h"
#include "tests/support/folder_entries.h"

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

  // The two messages of a run that wrote neither file.
  static bool showsBothWriteMessages() {
    return rowText(0, kMessageRow, 32) == "Couldn't Write LoadWad.bat File!" &&
           rowText(0, 23, 27) == "Couldn't Save Config File !";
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
  EXPECT_EQ(FolderEntries(), kFolder) << "the last run removes the new files the killed ones left";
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

// A link whose target's name is as long as the folder allows: the new
// file's own name stays within the limit too.
TEST_F(FileWrites, ALinkToANameAsLongAsTheLimitIsFollowed) {
  const std::string longest = std::string(NAME_MAX - 4, 'n') + ".bat";
  WriteFile(longest.c_str(), kOldBatch);
  ASSERT_EQ(unlink("LoadWad.bat"), 0);
  ASSERT_EQ(symlink(longest.c_str(), "LoadWad.bat"), 0);
  ASSERT_EQ(RunLauncherWith(console, {"A.WAD"}, kSkillFive), 0);
  EXPECT_EQ(FileBytes(longest), kSkillFiveBatch);
}

// Whether the batch file is a FIFO is told from its type: it is never
// opened, so a reader waiting on it never sees a writer come and go (its
// end of file).
TEST_F(FileWrites, AFifoOfTheBatchFilesNameIsNeverOpened) {
  ASSERT_EQ(unlink("LoadWad.bat"), 0);
  ASSERT_EQ(mkfifo("LoadWad.bat", 0600), 0);
  const int reader = open("LoadWad.bat", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, "LoadWad.bat", IN_OPEN), 0);
  EXPECT_EQ(RunLauncherWith(console, {"A.WAD"}, kSkillFive), 2);
  char events[4096];
  EXPECT_LT(read(watch, events, sizeof events), 0) << "the run opened the FIFO";
  close(watch);
  close(reader);
}

// Two names for one file: writing both would leave the file holding the
// batch line (and the next run would load its bytes as settings) or the
// settings as the batch line. Neither is written, and both messages say so.
struct TwoNames {
  const char* name;
  void (*make)();
};

void PrintTo(const TwoNames& row, std::ostream* out) { *out << row.name; }

void Replace(const char* name, const char* target, bool hard) {
  ASSERT_EQ(unlink(name), 0);
  ASSERT_EQ(hard ? link(target, name) : symlink(target, name), 0);
}

const TwoNames kTwoNames[] = {
    {"BatchFileLinksToTheSettings", [] { Replace("LoadWad.bat", "Pelvorn.CFG", false); }},
    {"SettingsLinkToTheBatchFile", [] { Replace("Pelvorn.CFG", "LoadWad.bat", false); }},
    {"BothLinkToOneFile",
     [] {
       WriteFile("one", kOldBatch);
       Replace("LoadWad.bat", "one", false);
       Replace("Pelvorn.CFG", "one", false);
     }},
    {"HardLink", [] { Replace("LoadWad.bat", "Pelvorn.CFG", true); }},
    {"LinkToSettingsNotThereYet",
     [] {
       Replace("LoadWad.bat", "Pelvorn.CFG", false);
       ASSERT_EQ(unlink("Pelvorn.CFG"), 0);
     }},
};

class TwoNamesForOneFile : public FileWrites, public ::testing::WithParamInterface<TwoNames> {};

TEST_P(TwoNamesForOneFile, WritesNeither) {
  GetParam().make();
  const auto batch = FileBytes("LoadWad.bat");
  const auto settings = FileBytes("Pelvorn.CFG");
  const std::set<std::string> before = FolderEntries();
  EXPECT_EQ(RunLauncherWith(console, {"A.WAD"}, kSkillFive), 2);
  EXPECT_TRUE(showsBothWriteMessages());
  EXPECT_EQ(FileBytes("LoadWad.bat"), batch);
  EXPECT_EQ(FileBytes("Pelvorn.CFG"), settings);
  EXPECT_EQ(FolderEntries(), before);
}

INSTANTIATE_TEST_SUITE_P(Links, TwoNamesForOneFile, ::testing::ValuesIn(kTwoNames),
                         RowName());

// Two users of the machine, neither root: the owner of the files (and of
// the folder where it says so), and another.
constexpr uid_t kOwner = 4001;
constexpr uid_t kOther = 4002;

// Makes this process the user, its group of the same number and no other.
bool BecomeUser(uid_t user) {
  return setgroups(0, nullptr) == 0 && setresgid(user, user, user) == 0 && setresuid(user, user, user) == 0;
}

// Runs the body as the user in a child process of its own; its result, or -1.
int RunAs(uid_t user, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    if (!BecomeUser(user)) _exit(125);
    _exit(body());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Own(const char* name, uid_t user, gid_t group, mode_t mode) {
  ASSERT_EQ(lchown(name, user, group), 0) << name;
  ASSERT_EQ(chmod(name, mode), 0) << name;
}

class TwoUsers : public FileWrites {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "acting as two users needs root (setresuid), as in a container";
    FileWrites::SetUp();
  }
};

// A link planted in a shared folder (sticky, everyone may write, as /tmp)
// is followed only where the kernel, guarding such folders, would follow
// it: the user's own, or the folder owner's. Another user's link to the
// user's own file is refused as any file that cannot be written.
struct PlantedLink {
  const char* name;
  mode_t folderMode;
  uid_t linkOwner;  // the folder is root's
  bool followed;
};

void PrintTo(const PlantedLink& row, std::ostream* out) { *out << row.name; }

const PlantedLink kPlantedLinks[] = {
    {"AnotherUsersInASharedFolder", 01777, kOther, false},
    {"TheUsersOwnInASharedFolder", 01777, kOwner, true},
    {"TheFolderOwnersInASharedFolder", 01777, 0, true},
    {"AnotherUsersInAFolderNotSticky", 0777, kOther, true},
};

class PlantedLinks : public TwoUsers, public ::testing::WithParamInterface<PlantedLink> {};

TEST_P(PlantedLinks, AreFollowedOnlyWhereTheKernelWouldFollowThem) {
  const PlantedLink& row = GetParam();
  ASSERT_EQ(chmod(".", row.folderMode), 0);
  ASSERT_EQ(mkdir("home", 0700), 0);
  Own("home", kOwner, kOwner, 0700);
  WriteFile("home/profile", "profile");
  Own("home/profile", kOwner, kOwner, 0600);
  Own("Pelvorn.CFG", kOwner, kOwner, 0644);
  ASSERT_EQ(unlink("LoadWad.bat"), 0);
  ASSERT_EQ(symlink((scratch.path() + "/home/profile").c_str(), "LoadWad.bat"), 0);
  ASSERT_EQ(lchown("LoadWad.bat", row.linkOwner, row.linkOwner), 0);
  const int code = RunAs(kOwner, runWith(kSkillFive));
  EXPECT_EQ(code, row.followed ? 0 : 2);
  EXPECT_EQ(FileBytes("home/profile"), row.followed ? kSkillFiveBatch : "profile");
  struct stat link{};
  ASSERT_EQ(lstat("LoadWad.bat", &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Links, PlantedLinks, ::testing::ValuesIn(kPlantedLinks),
                         RowName());

struct stat StatusOf(const char* name) {
  struct stat status{};
  EXPECT_EQ(stat(name, &status), 0) << name;
  return status;
}

// Run with root's rights (sudo) in a user's folder, the new files keep the
// old ones' owner, group and mode: the user's next run can write them.
// Where the process may not give the owner (a user replacing another's
// file that anyone may write), the new file is the user's own.
TEST_F(TwoUsers, NewFilesKeepTheOldFilesOwnerWhereTheyMay) {
  Own("LoadWad.bat", kOwner, kOwner, 0640);
  Own("Pelvorn.CFG", kOther, kOwner, 0664);
  ASSERT_EQ(RunLauncherWith(console, {"A.WAD"}, kSkillFive), 0);
  const struct stat batch = StatusOf("LoadWad.bat");
  const struct stat settings = StatusOf("Pelvorn.CFG");
  EXPECT_EQ(batch.st_uid, kOwner);
  EXPECT_EQ(batch.st_gid, kOwner);
  EXPECT_EQ(batch.st_mode & 07777, 0640u);
  EXPECT_EQ(settings.st_uid, kOther);
  EXPECT_EQ(settings.st_gid, kOwner);
  EXPECT_EQ(settings.st_mode & 07777, 0664u);

  Own(".", kOwner, kOwner, 0755);
  Own("LoadWad.bat", kOther, kOther, 0666);
  ASSERT_EQ(RunAs(kOwner, runWith(kSkillFour)), 0);
  const struct stat taken = StatusOf("LoadWad.bat");
  EXPECT_EQ(FileBytes("LoadWad.bat"), kSkillFourBatch);
  EXPECT_EQ(taken.st_uid, kOwner);
  EXPECT_EQ(taken.st_gid, kOwner);
  EXPECT_EQ(taken.st_mode & 07777, 0666u);
  EXPECT_EQ(FolderEntries(), kFolder);
}

// Files anyone may write in a folder only their owner may write: no new
// file can be made beside them, so each is written in place, whole: the
// same file (owner, mode), cut to the new length.
class InPlace : public TwoUsers {
 protected:
  void SetUp() override {
    TwoUsers::SetUp();
    if (IsSkipped()) return;
    Own(".", kOwner, kOwner, 0755);
    Own("LoadWad.bat", kOwner, kOwner, 0666);
    Own("Pelvorn.CFG", kOwner, kOwner, 0666);
  }

  std::function<int()> asOther(const char* keys) {
    return [this, keys] { return RunAs(kOther, runWith(keys)); };
  }
};

TEST_F(InPlace, AWritableFileInAFolderTheUserCannotWriteIsWrittenInPlace) {
  const ino_t batchFile = StatusOf("LoadWad.bat").st_ino;
  ASSERT_EQ(asOther(kSkillFive)(), 0);
  EXPECT_EQ(FileBytes("LoadWad.bat"), kSkillFiveBatch) << "the longer old line cut to the new one";
  EXPECT_EQ(FileBytes("Pelvorn.CFG"), kSkillFiveSettings);
  const struct stat batch = StatusOf("LoadWad.bat");
  EXPECT_EQ(batch.st_ino, batchFile);
  EXPECT_EQ(batch.st_uid, kOwner);
  EXPECT_EQ(batch.st_mode & 07777, 0666u);
  EXPECT_EQ(FolderEntries(), kFolder);
}

// A kill while a file is written in place leaves it old, new, or (between
// the write and the cut) the new contents followed by what the old file
// held past their length: never anything else.
TEST_F(InPlace, AKillLeavesTheOldFileTheNewOrTheNewBeforeTheOldTail) {
  const std::string cutShort = kSkillFiveBatch + kOldBatch.substr(kSkillFiveBatch.size());
  bool sawNew = false;
  for (long stop = 1;; ++stop) {
    TracedChild run([this] {
      if (!BecomeUser(kOther)) return 125;
      return RunLauncherWith(console, {"A.WAD"}, kSkillFive);
    });
    if (!run.holdAt(stop)) {
      EXPECT_EQ(run.finish(), 0);
      break;
    }
    run.kill();
    const auto batch = FileBytes("LoadWad.bat");
    const auto settings = FileBytes("Pelvorn.CFG");
    ASSERT_TRUE(batch == kOldBatch || batch == kSkillFiveBatch || batch == cutShort) << "stop " << stop << ": " << *batch;
    ASSERT_TRUE(settings == kOldSettings || settings == kSkillFiveSettings) << "stop " << stop;
    sawNew = sawNew || batch != kOldBatch;
    WriteFile("LoadWad.bat", kOldBatch);
    WriteFile("Pelvorn.CFG", kOldSettings);
  }
  EXPECT_TRUE(sawNew) << "the kills never fell after the write";
  EXPECT_EQ(FolderEntries(), kFolder);
}

}  // namespace
