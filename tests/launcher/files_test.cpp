// Opening the launcher's files: only regular files are read, and in a
// folder shared with DOS the upper-case names DOS created are reused.
#include "console/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "launcher/map_hint.h"
#include "launcher/run.h"
#include "launcher/vorlan.h"
#include "tests/support/key_script.h"
#include "tests/support/launcher_script.h"
#include "tests/support/memory_console.h"
#include "tests/support/row_name.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/folder_entries.h"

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
  con::ReplacementFile file;
  ASSERT_TRUE(file.start(GetParam().wanted, "wb"));
  std::fputs("new", file.stream());
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(FileBytes(GetParam().used), "new");
  for (const std::string& entry : GetParam().entries) {
    if (entry != GetParam().used && entry.back() != '/') {
      EXPECT_EQ(FileBytes(entry), entry);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderNames, ::testing::ValuesIn(kNames),
                         RowName());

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

// Names from the command line, in the locale the run has: each opens the
// file it names on the host and reaches the form and the batch line as
// the code page spells it where that is exact, else as its own bytes.
struct ArgumentName {
  const char* name;
  const char* locale;
  std::vector<std::string> files;  // on the host, each a WAD with E3M5
  std::vector<std::string> args;
  std::string shown;               // the first field, as far as the name goes
  std::string batch;
  const char* keys = "{ENTER}{ENTER}";
};

void PrintTo(const ArgumentName& row, std::ostream* out) { *out << row.name; }

const ArgumentName kArgumentNames[] = {
    {"Utf8NameInTheCLocale", "C", {"caf\xC3\xA9.wad"}, {"caf\xC3\xA9.wad"}, "caf\xC3\xA9.wad",
     "SERsetup -COM2 -SKILL 1 -WARP 3 5 -FILE caf\xC3\xA9.wad    "},
    {"Utf8NameInAUtf8Locale", "C.UTF-8", {"caf\xC3\xA9.wad"}, {"caf\xC3\xA9.wad"}, "caf\x82.wad",
     "SERsetup -COM2 -SKILL 1 -WARP 3 5 -FILE caf\x82.wad    "},
    {"Latin1NameInAUtf8Locale", "C.UTF-8", {"lat\xE9.wad"}, {"lat\xE9.wad"}, "lat\xE9.wad",
     "SERsetup -COM2 -SKILL 1 -WARP 3 5 -FILE lat\xE9.wad    "},
    {"NoGlyphInTheCodePage", "C.UTF-8", {"\xE6\x97\xA5.wad"}, {"\xE6\x97\xA5.wad"}, "\xE6\x97\xA5.wad",
     "SERsetup -COM2 -SKILL 1 -WARP 3 5 -FILE \xE6\x97\xA5.wad    "},
    // A name DOS wrote in upper case, given in lower: the file opens and the
    // line keeps the name as typed.
    {"WadAndAddOnInAnotherCase", "C", {"MYLEV.WAD", "Addon.Wad"}, {"mylev.wad", "ADDON.WAD"}, "mylev.wad",
     "SERsetup -COM2 -SKILL 1 -WARP 3 5 -FILE mylev.wad ADDON.WAD   "},
    // Typed on the form: the code page's e acute, which the C locale cannot
    // spell, names the file of that byte.
    {"TypedGlyphTheLocaleCannotSpell", "C", {"\x82.wad"}, {}, "\x82.wad",
     "SERsetup -COM2 -SKILL 1 -WARP 3 5 -FILE \x82.wad    ", "\x82.wad{ENTER}{ENTER}"},
};

class ArgumentNames : public MemoryConsoleTest, public ::testing::WithParamInterface<ArgumentName> {
 protected:
  void TearDown() override {
    std::setlocale(LC_CTYPE, "C");
    MemoryConsoleTest::TearDown();
  }
  ScratchDir scratch;
};

TEST_P(ArgumentNames, OpenTheFileTheyNameOnTheHost) {
  ASSERT_NE(std::setlocale(LC_CTYPE, GetParam().locale), nullptr) << GetParam().locale;
  // A PWAD whose one lump is the map marker E3M5.
  const std::string wad("PWAD\x01\0\0\0\x0c\0\0\0\x0c\0\0\0\0\0\0\0E3M5\0\0\0\0", 28);
  for (const std::string& file : GetParam().files) WriteFile(file.c_str(), wad);
  EXPECT_EQ(RunLauncherWith(console, GetParam().args, GetParam().keys), 0);
  EXPECT_EQ(rowText(35, 5, static_cast<int>(GetParam().shown.size())), GetParam().shown);
  EXPECT_EQ(rowText(0, kMapHintRow, 18), "Maps In Wads: E3M5") << "every name opened for the maps row";
  EXPECT_EQ(FileBytes("LoadWad.bat"), GetParam().batch);
}

INSTANTIATE_TEST_SUITE_P(Names, ArgumentNames, ::testing::ValuesIn(kArgumentNames),
                         RowName());

}  // namespace
