// The DOS package as a DOS user gets it: build-pkg/vorlan.zip unpacked into
// the folder DOSBox mounts as C:, its names and texts as DOS tools expect
// them, its description's fields, its page's word on where things are, and
// the program run from there and from a game's folder through both forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/dosbox.h"
#include "tests/support/host_flow.h"
#include "tests/support/key_script.h"
#include "tests/support/row_name.h"

namespace {

const std::string kZip = VORLAN_PACKAGE_ZIP;

// What a command printed, one entry a line.
std::vector<std::string> Lines(const std::string& command) {
  std::vector<std::string> lines;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return lines;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    lines.push_back(text);
  }
  pclose(pipe);
  return lines;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Whether every line of the text ends in CR LF (a last line included).
bool AllLinesEndInCrLf(const std::string& text) {
  if (text.empty() || text.size() < 2 || text.substr(text.size() - 2) != "\r\n") return false;
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    if (at == 0 || text[at - 1] != '\r') return false;
  }
  return true;
}

class DosPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(DosBox::Ready(why)) << why;
    ASSERT_TRUE(std::filesystem::exists(kZip)) << "no " << kZip << ": run make dos-package";
    ASSERT_EQ(std::system(("unzip -q " + Quoted(kZip) + " -d " + Quoted(box.folder())).c_str()), 0);
  }

  std::string read(const std::string& name) const {
    std::ifstream in(box.path(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  DosBox box;
};

// Every entry of the zip, folders included: 8.3 and upper case at every
// level, as DOS names them; and the four parts in their places.
TEST_F(DosPackage, HoldsItsPartsUnderDosNames) {
  const std::regex dosName("[A-Z0-9_~!#$%&'()@^{}-]{1,8}(\\.[A-Z0-9_~!#$%&'()@^{}-]{1,3})?");
  const std::vector<std::string> entries = Lines("unzip -Z1 " + Quoted(kZip));
  ASSERT_FALSE(entries.empty());
  for (const std::string& entry : entries) {
    std::stringstream parts(entry);
    for (std::string part; std::getline(parts, part, '/');) {
      EXPECT_TRUE(std::regex_match(part, dosName)) << part << " in " << entry;
    }
  }
  for (const char* part : {"APPINFO/VORLAN.LSM", "BIN/VORLAN.COM", "DOC/VORLAN/VORLAN.TXT",
                           "DOC/VORLAN/LICENSE.TXT", "SOURCE/VORLAN/SOURCES.ZIP"}) {
    EXPECT_NE(std::find(entries.begin(), entries.end(), part), entries.end()) << part;
  }
  // The program and its page are the DOS build's, byte for byte.
  for (const char* name : {"VORLAN.COM", "VORLAN.TXT"}) {
    std::ifstream built(DosBox::BuildFolder() + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << built.rdbuf();
    EXPECT_EQ(read(std::string(name) == "VORLAN.COM" ? "BIN/VORLAN.COM" : "DOC/VORLAN/VORLAN.TXT"),
              bytes.str())
        << name;
  }
  EXPECT_TRUE(AllLinesEndInCrLf(read("DOC/VORLAN/VORLAN.TXT")));
  // The licence is the source tree's, in DOS's line ends.
  std::ifstream licence(std::string(VORLAN_SOURCE_DIR) + "/LICENSE", std::ios::binary);
  std::string withCrLf;
  for (std::string line; std::getline(licence, line);) withCrLf += line + "\r\n";
  EXPECT_NE(withCrLf.find("MIT License"), std::string::npos);
  EXPECT_EQ(read("DOC/VORLAN/LICENSE.TXT"), withCrLf);
}

// The user's page tells where the package put things: every place under
// \BIN or \DOC it names is in the package, and it names the program's and
// its own.
TEST_F(DosPackage, ItsPageNamesWhereThingsAre) {
  const std::string page = read("DOC/VORLAN/VORLAN.TXT");
  const std::regex place(R"(\\((BIN|DOC)(\\[A-Z0-9_~]{1,8}(\.[A-Z0-9]{1,3})?)+))");
  std::vector<std::string> named;
  for (auto match = std::sregex_iterator(page.begin(), page.end(), place); match != std::sregex_iterator();
       ++match) {
    std::string entry = (*match)[1];
    std::replace(entry.begin(), entry.end(), '\\', '/');
    // A program is named without its extension, as DOS runs it.
    if (entry.rfind("BIN/", 0) == 0 && entry.find('.') == std::string::npos) entry += ".COM";
    EXPECT_TRUE(std::filesystem::exists(box.path(entry))) << (*match)[0] << " is not in the package";
    named.push_back(entry);
  }
  for (const char* needed : {"BIN/VORLAN.COM", "DOC/VORLAN/VORLAN.TXT"}) {
    EXPECT_NE(std::find(named.begin(), named.end(), needed), named.end()) << needed << " is not named in\n" << page;
  }
}

// The description a package manager reads: Begin3 to End, one "Field: value"
// a line, CR LF.
TEST_F(DosPackage, DescribesItselfInItsLsm) {
  const std::string lsm = read("APPINFO/VORLAN.LSM");
  EXPECT_TRUE(AllLinesEndInCrLf(lsm)) << lsm;
  std::vector<std::string> lines;
  std::stringstream text(lsm);
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), "Begin3");
  EXPECT_EQ(lines.back(), "End");
  std::map<std::string, std::string> fields;
  for (std::size_t k = 1; k + 1 < lines.size(); ++k) {
    const std::size_t colon = lines[k].find(':');
    ASSERT_NE(colon, std::string::npos) << lines[k];
    fields[lines[k].substr(0, colon)] = lines[k].substr(lines[k].find_first_not_of(' ', colon + 1));
  }
  EXPECT_EQ(fields["Title"], "Vorlan");
  EXPECT_EQ(fields["Version"], VORLAN_VERSION);
  EXPECT_TRUE(std::regex_match(fields["Entered-date"], std::regex("20[0-9]{2}-[01][0-9]-[0-3][0-9]")))
      << fields["Entered-date"];
  EXPECT_EQ(fields["Author"], "Merrowick");
  EXPECT_EQ(fields["Platforms"], "DOS");
  EXPECT_EQ(fields["Copying-policy"], "MIT");
  for (const char* field : {"Description", "Keywords", "Copying-policy"}) {
    EXPECT_FALSE(fields[field].empty()) << field;
  }
  EXPECT_NE(fields["Keywords"].find("IPX"), std::string::npos) << fields["Keywords"];
}

// The source is the tree's tracked files under one folder of the version.
TEST_F(DosPackage, CarriesTheSource) {
  const std::vector<std::string> entries =
      Lines("unzip -Z1 " + Quoted(box.path("SOURCE/VORLAN/SOURCES.ZIP")));
  const std::string top = std::string("vorlan-") + VORLAN_VERSION + "/";
  for (const char* file : {"Makefile", "CMakeLists.txt", "launcher/run.cpp", "dos/VORLAN.TXT",
                           "launcher/vorlan.1", "tests/dos/package_test.cpp"}) {
    EXPECT_NE(std::find(entries.begin(), entries.end(), top + file), entries.end()) << file;
  }
  for (const std::string& entry : entries) {
    EXPECT_EQ(entry.rfind(top, 0), 0u) << entry;
    // The build folders are build/ and build-*/ at the top; a source file
    // may well have "build" in its name.
    EXPECT_NE(entry.rfind(top + "build/", 0), 0u) << "a build folder in the source: " << entry;
    EXPECT_NE(entry.rfind(top + "build-", 0), 0u) << "a build folder in the source: " << entry;
  }
}

const std::string kSampleWad("PWAD\x01\0\0\0\x0c\0\0\0\x0c\0\0\0\0\0\0\0E2M4\0\0\0\0", 28);

// Unpacked as it is, the program runs through both forms and writes its
// files in the folder it was started in: from C:\ as BIN\VORLAN.COM, and
// from a game's folder as \BIN\VORLAN, as the page tells. The WAD is given
// as the page says: a host file with a long name by the 8.3 alias DIR shows.
struct PackageRun {
  const char* name;
  const char* folder;    // the folder it is started in, below C:\ ("" for C:\ itself)
  const char* command;   // how it is started there
  const char* hostFile;  // the WAD's name in the host's folder
  const char* typed;     // the name VORLAN is given
  const char* batch;
};

class DosPackageRun : public DosPackage, public ::testing::WithParamInterface<PackageRun> {};

TEST_P(DosPackageRun, RunsWhereThePageSays) {
  const PackageRun& run = GetParam();
  const std::string folder = run.folder;
  const std::string here = folder.empty() ? "" : folder + "/";
  if (!folder.empty()) std::filesystem::create_directory(box.path(folder));
  box.putFile(here + run.hostFile, kSampleWad);
  box.putFile("KEYS.IN", KeyBytes(KeyScript("{ENTER}{ENTER}")));
  std::vector<std::string> lines;
  if (!folder.empty()) lines.push_back("CD " + folder);
  lines.push_back("DIR > \\DIR.TXT");
  lines.push_back(std::string(run.command) + " " + run.typed + " < \\KEYS.IN");
  for (const std::string& line : box.saveErrorlevel("\\RC.TXT")) lines.push_back(line);
  ASSERT_TRUE(box.run(lines)) << "DOSBox did not end by itself:\n" << box.log();
  EXPECT_EQ(box.errorlevel(), 0) << box.log();
  EXPECT_EQ(read(here + "LOADWAD.BAT"), run.batch);
  EXPECT_EQ(read(here + "PELVORN.CFG"), std::string("\x02\0\0\0\x01\0\0\0\x02\0", 10));
  // DIR lists the name as "NAME     EXT".
  std::string listed = run.typed;
  const std::size_t dot = listed.find('.');
  listed = listed.substr(0, dot) + std::string(9 - dot, ' ') + listed.substr(dot + 1);
  EXPECT_NE(box.file("DIR.TXT").value_or("").find(listed), std::string::npos) << box.file("DIR.TXT").value_or("");
}

void PrintTo(const PackageRun& row, std::ostream* out) { *out << row.name; }

const PackageRun kPackageRuns[] = {
    {"AnEightThreeName", "", "BIN\\VORLAN.COM", "SAMPLE.WAD", "SAMPLE.WAD",
     "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE SAMPLE.WAD    "},
    {"ALongHostNameByItsAlias", "", "BIN\\VORLAN.COM", "longname-levels.wad", "LONGNA~1.WAD",
     "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE LONGNA~1.WAD    "},
    {"FromTheGamesFolder", "GAME", "\\BIN\\VORLAN", "SAMPLE.WAD", "SAMPLE.WAD",
     "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE SAMPLE.WAD    "},
};

INSTANTIATE_TEST_SUITE_P(Runs, DosPackageRun, ::testing::ValuesIn(kPackageRuns),
                         RowName());

}  // namespace
