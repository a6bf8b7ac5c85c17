// Opening the launcher's files: only regular files are read, and in a
// folder shared with DOS the upper-case names DOS created are reused.
#include "console/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "launcher/run.h"
#include "launcher/vorlan.h"
#include "tests/support/key_script.h"
#include "tests/support/memory_console.h"
#include "tests/support/scratch_dir.h"

namespace {

struct NameCase {
  const char* name;
  std::vector<std::string> entries;  // what the folder holds; "NAME/" a folder
  const char* wanted;
  const char* used;  // the entry read and written
  bool exists;       // whether there is one to read
};

void PrintTo(const NameCase& row, std::ostream* out) { *out << row.name; }

const NameCase kNames[] = {
    {"EmptyFolder", {}, "Pelvorn.CFG", "Pelvorn.CFG", false},
    {"ExactName", {"Pelvorn.CFG"}, "Pelvorn.CFG", "Pelvorn.CFG", true},
    {"UpperCaseFromDos", {"PELVORN.CFG"}, "Pelvorn.CFG", "PELVORN.CFG", true},
    {"ExactBeatsOtherCases", {"PELVORN.CFG", "Pelvorn.CFG", "pelvorn.cfg"}, "Pelvorn.CFG", "Pelvorn.CFG", true},
    {"FirstOfSeveralInByteOrder", {"pelvorn.cfg", "PELVORN.CFG"}, "Pelvorn.CFG", "PELVORN.CFG", true},
    {"BatchFile", {"LOADWAD.BAT", "SAMPLE.WAD"}, "LoadWad.bat", "LOADWAD.BAT", true},
    {"OnlyTheCaseMayDiffer", {"LOADWAD.BAK", "PELVORN.CF"}, "LoadWad.bat", "LoadWad.bat", false},
    // Of the case variants a regular file, never a folder.
    {"RegularFileBeforeAFolder", {"PELVORN.CFG/", "pelvorn.cfg"}, "Pelvorn.CFG", "pelvorn.cfg", true},
    {"RegularFileBeforeTheExactFolder", {"Pelvorn.CFG/", "PELVORN.CFG"}, "Pelvorn.CFG", "PELVORN.CFG", true},
    {"OnlyAFolderGivesTheExactName", {"PELVORN.CFG/"}, "Pelvorn.CFG", "Pelvorn.CFG", false},
    // WAD names, in the folder they name.
    {"WadInUpperCase", {"MYLEV.WAD"}, "mylev.wad", "MYLEV.WAD", true},
    {"WadInAFolder", {"maps/", "maps/MyLev.Wad"}, "maps/MYLEV.WAD", "maps/MyLev.Wad", true},
};

class FolderNames : public ::testing::TestWithParam<NameCase> {
 protected:
  void SetUp() override {
    for (const std::string& entry : GetParam().entries) {
      if (entry.back() == '/') {
        ASSERT_EQ(mkdir(entry.c_str(), 0755), 0) << entry;
      } else {
        WriteFile(entry.c_str(), entry);  // each file holds its own name
      }
    }
  }
  ScratchDir scratch;
};

TEST_P(FolderNames, AreReadFromTheRegularFileOfThatNameInAnyCase) {
  std::FILE* file = con::OpenRegularFile(GetParam().wanted, "rb");
  ASSERT_EQ(file != nullptr, GetParam().exists);
  if (file == nullptr) return;
  char bytes[64] = {};
  std::fread(bytes, 1, sizeof bytes - 1, file);
  std::fclose(file);
  EXPECT_STREQ(bytes, GetParam().used);
}

TEST_P(FolderNames, AreWrittenIntoTheFileTheyAreReadFrom) {
  std::FILE* file = con::CreateRegularFile(GetParam().wanted, "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("new", file);
  ASSERT_TRUE(con::CloseWrittenFile(file));
  EXPECT_EQ(FileBytes(GetParam().used), "new");
  for (const std::string& entry : GetParam().entries) {
    if (entry != GetParam().used && entry.back() != '/') {
      EXPECT_EQ(FileBytes(entry), entry);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderNames, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RegularFiles, FoldersAndDevicesCannotBeOpened) {
  ScratchDir scratch;
  ASSERT_EQ(mkdir("FOLDER.WAD", 0755), 0);
  WriteFile("A.WAD", "E1M1");
  EXPECT_EQ(con::OpenRegularFile("FOLDER.WAD", "rb"), nullptr);
  // A device that never ends would keep the scan reading for ever.
  EXPECT_EQ(con::OpenRegularFile("/dev/zero", "rb"), nullptr);
  EXPECT_EQ(con::OpenRegularFile("/dev/null", "rb"), nullptr);
  std::FILE* file = con::OpenRegularFile("A.WAD", "rb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
}

std::set<std::string> FolderEntries() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class SharedFolder : public MemoryConsoleTest {};

// The files a DOS run left are loaded and written again; no second file of
// another case appears beside them.
TEST_F(SharedFolder, AWholeRunReusesTheFilesDosCreated) {
  ScratchDir scratch;
  WriteFile("SAMPLE.WAD", "E2M4");
  WriteFile("PELVORN.CFG", std::string("\x03\x00\xff\xff\x04\x00\x00\x00\x02\x00", 10));
  WriteFile("LOADWAD.BAT", "old line");
  for (std::int16_t key : KeyScript("{ENTER}{ENTER}")) console.pushKey(key);
  char program[] = "vorlan";
  char wad[] = "SAMPLE.WAD";
  char* argv[] = {program, wad, nullptr};
  EXPECT_EQ(RunLauncher(2, argv), 0);
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"LOADWAD.BAT", "PELVORN.CFG", "SAMPLE.WAD"}));
  EXPECT_EQ(FileBytes("LOADWAD.BAT"), "SERsetup -COM3 -SKILL 4 -DEATHMATCH -WARP 2 4 -FILE SAMPLE.WAD    ");
  EXPECT_EQ(FileBytes("PELVORN.CFG"), std::string("\x03\x00\xff\xff\x04\x00\x00\x00\x02\x00", 10));
  EXPECT_EQ(rowText(0, 23, 27), std::string(27, ' ')) << "the settings loaded";
}

}  // namespace
