// The batch line: its pieces, their order and blanks, '%' doubled, and the
// names that the first form refuses.
#include "launcher/batch.h"
#include "launcher/record.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/row_name.h"

namespace {

// What the second form leaves in the record.
struct Request {
  // Table rows fill these by position, and Record passes them on to ConfigSave in the same order,
  // so a change of order here must be made there and in each row too. {2, 0, 1, 0, 2} reads as
  // COM2, no deathmatch, skill 1, serial, two players; the serial line leaves the player count
  // out.
  std::int16_t comPort, deathMatch, skill, useIpx, ipxPlayers;
  const char* episode;
  const char* level;
  const char* name0;
  // Rows with a single WAD leave this out. An unused name still adds its blank to the line, so one
  // name ends in four blanks and two names end in three.
  const char* name1 = "";
};

// The record of a request; the episode and level texts live in `texts`.
WadStuff Record(const Request& r, char (&texts)[2][4]) {
  // Each text has room for three characters and the terminating null, so "12" fits and anything
  // longer would be cut. The caller's array has to outlast the use of the record.
  std::snprintf(texts[0], sizeof texts[0], "%s", r.episode);
  std::snprintf(texts[1], sizeof texts[1], "%s", r.level);
  WadStuff wad = NewWadStuff(ConfigSave{r.comPort, r.deathMatch, r.skill, r.useIpx, r.ipxPlayers});
  wad.wadNames[0] = r.name0;
  wad.wadNames[1] = r.name1;
  wad.episode = texts[0];
  wad.level = texts[1];
  return wad;
}

// The line as it lands in a file, and the length WriteBatchLine gave.
std::string LineOf(const WadStuff& wad, BatchLineLength& count) {
  std::FILE* file = std::tmpfile();
  // This text equals no expected line, so the comparison in the test fails, and `count` keeps what
  // the caller put there.
  if (file == nullptr) return "<no tmpfile>";
  count = WriteBatchLine(file, wad);
  // A stream open for both writing and reading needs a repositioning between the two; this one
  // also flushes the line and goes back to its start.
  std::rewind(file);
  std::string line;
  // An int, not a char, so that a byte of 0xFF is not taken for EOF.
  int c;
  while ((c = std::fgetc(file)) != EOF) line += static_cast<char>(c);
  std::fclose(file);
  return line;
}

struct LineCase {
  const char* name;
  Request request;
  const char* line;
};

void PrintTo(const LineCase& row, std::ostream* out) { *out << row.name; }

// The doubled percent signs are part of the expected bytes: "100%.WAD" has to land as "100%%.WAD",
// and an episode of "%" as "%%".
const LineCase kLines[] = {
    {"SerialExample", {2, 0, 1, 0, 2, "1", "1", "A.WAD"},
     "SERsetup -COM2 -SKILL 1 -WARP 1 1 -FILE A.WAD    "},
    {"IpxExample", {2, -1, 4, -1, 4, "2", "7", "A.WAD", "B.WAD"},
     "IPXsetup -NODES 4 -SKILL 4 -DEATHMATCH -WARP 2 7 -FILE A.WAD B.WAD   "},
    {"AnyNonZeroIsIpx", {3, 0, 2, 5, 8, "1", "1", "A.WAD"},
     "IPXsetup -NODES 8 -SKILL 2 -WARP 1 1 -FILE A.WAD    "},
    {"AnyNonZeroIsDeathmatch", {1, 1, 3, 0, 2, "1", "1", "A.WAD"},
     "SERsetup -COM1 -SKILL 3 -DEATHMATCH -WARP 1 1 -FILE A.WAD    "},
    {"NoBoundOnValues", {-1, 0, -9, 0, 99, "1", "1", "A.WAD"},
     "SERsetup -COM-1 -SKILL -9 -WARP 1 1 -FILE A.WAD    "},
    {"TwoDigitLevel", {2, 0, 1, 0, 2, "2", "12", "A.WAD"},
     "SERsetup -COM2 -SKILL 1 -WARP 2 12 -FILE A.WAD    "},
    {"EmptyWadName", {2, 0, 1, 0, 2, "1", "1", ""},
     "SERsetup -COM2 -SKILL 1 -WARP 1 1 -FILE     "},
    {"PercentIsDoubled", {2, 0, 1, 0, 2, "%", "1", "100%.WAD", "%PATH%"},
     "SERsetup -COM2 -SKILL 1 -WARP %% 1 -FILE 100%%.WAD %%PATH%%   "},
};

class BatchLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(BatchLine, IsTheOneUnterminatedLine) {
  char texts[2][4];
  BatchLineLength count{0, 0};
  const std::string line = LineOf(Record(GetParam().request, texts), count);
  // Compared with its trailing blanks, so a lost or extra separator fails even where no name
  // follows it.
  EXPECT_EQ(line, GetParam().line);
  EXPECT_EQ(count.bytes, static_cast<long>(line.size())) << "every byte the file holds";
  // For SerialExample the line holds 49 bytes and its last character that is not a blank is the
  // 45th, so bytes is 49 and reach is 45. With an empty WAD name the reach ends at "-FILE".
  EXPECT_EQ(count.reach, static_cast<long>(line.find_last_not_of(' ') + 1))
      << "the reach leaves out the trailing blanks";
}

INSTANTIATE_TEST_SUITE_P(Settings, BatchLine, ::testing::ValuesIn(kLines),
                         RowName());

TEST(BatchLineWrite, AStreamThatTakesNothingGivesMinusOne) {
  // A stream opened only for reading refuses every write, which brings on the failure without a
  // full disk.
  std::FILE* readOnly = std::fopen("/dev/null", "r");
  ASSERT_NE(readOnly, nullptr);
  char texts[2][4];
  EXPECT_EQ(WriteBatchLine(readOnly, Record({2, 0, 1, 0, 2, "1", "1", "A.WAD"}, texts)).bytes,
            -1);
  std::fclose(readOnly);
}

constexpr WadNameFault kNone = WadNameFault::kNone;
constexpr WadNameFault kCharacter = WadNameFault::kCharacter;
constexpr WadNameFault kDevice = WadNameFault::kDeviceOrOption;

// The two expectations are separate because a text can be harmless in the line and still be no
// usable file name: "-NET.WAD" is safe but has the fault kDeviceOrOption. In these rows an unsafe
// text always comes with kCharacter.
struct NameCase {
  const char* name;
  const char* wadName;
  bool safe;           // as a text of the batch line (episode and level too)
  WadNameFault fault;  // as a WAD name DOS must open
};

void PrintTo(const NameCase& row, std::ostream* out) { *out << row.name; }

// Device names count only as the last part of a path, without regard to case or extension:
// "C:\GAMES\CON.WAD" is refused, while "CON\A.WAD" and "A.CON" pass. A hex escape takes in every
// hex digit behind it, so a new row must not put a letter from A to F or a digit straight after
// one.
const NameCase kNames[] = {
    {"Plain", "MAPSET.WAD", true, kNone},
    {"Empty", "", true, kNone},
    {"Path", "C:\\GAMES\\LEVEL.WAD", true, kNone},
    {"BlankSplitsTheName", "MY LEVEL.WAD", false, kCharacter},
    {"LeadingBlank", " A.WAD", false, kCharacter},
    {"OnlyABlank", " ", false, kCharacter},
    {"Percent", "100%.WAD", true, kNone},
    {"HighBytes", "\xE9T\xE9.WAD", true, kNone},
    {"Pipe", "A.WAD|DEL", false, kCharacter},
    {"Less", "<A.WAD", false, kCharacter},
    {"Greater", "A.WAD>NUL", false, kCharacter},
    {"Escape", "\x1B[2JA.WAD", false, kCharacter},
    {"Tab", "A\tB.WAD", false, kCharacter},
    {"LineEnd", "A.WAD\r\nDEL *.*", false, kCharacter},
    {"UnitSeparator", "A\x1F.WAD", false, kCharacter},
    {"Delete", "A\x7F.WAD", false, kCharacter},
    {"Question", "LEVEL?.WAD", false, kCharacter},
    {"Star", "*.WAD", false, kCharacter},
    {"Comma", "A.WAD,B.WAD", false, kCharacter},
    {"Semicolon", "A;B.WAD", false, kCharacter},
    {"Equals", "A=B.WAD", false, kCharacter},
    {"Quote", "\"A.WAD\"", false, kCharacter},
    {"LeadingMinus", "-NET.WAD", true, kDevice},
    {"MinusOnly", "-", true, kDevice},
    {"MinusInside", "MY-MAPS.WAD", true, kNone},
    {"Con", "CON", true, kDevice},
    {"DeviceInLowerCase", "nul", true, kDevice},
    {"DeviceInMixedCase", "Prn.wad", true, kDevice},
    {"DeviceWithExtension", "AUX.WAD", true, kDevice},
    {"DeviceWithEmptyExtension", "COM1.", true, kDevice},
    {"EachComPort", "COM4.TXT", true, kDevice},
    {"EachPrinterPort", "lpt3", true, kDevice},
    {"Clock", "CLOCK$.WAD", true, kDevice},
    {"DeviceEndsAPath", "C:\\GAMES\\CON.WAD", true, kDevice},
    {"DeviceAfterADrive", "A:NUL", true, kDevice},
    {"DeviceAfterASlash", "maps/lpt1.wad", true, kDevice},
    {"DeviceWithItsColon", "NUL:", true, kDevice},
    {"DeviceWithItsColonAfterADrive", "C:con:", true, kDevice},
    // DOS takes "CON:.WAD" for the console too.
    {"DeviceWithItsColonAndAnExtension", "CON:.WAD", true, kDevice},
    {"DeviceWithItsColonAndAnExtensionInAPath", "c:\\x\\nul:.txt", true, kDevice},
    {"DriveBeforeAName", "A:NULL.WAD", true, kNone},
    {"DeviceAsAFolderOnly", "CON\\A.WAD", true, kNone},
    {"LongerThanADevice", "CONSOLE.WAD", true, kNone},
    {"ShorterThanADevice", "CO.WAD", true, kNone},
    {"NoSuchComPort", "COM5.WAD", true, kNone},
    {"NoSuchPrinterPort", "LPT4", true, kNone},
    {"DeviceNameAsExtension", "A.CON", true, kNone},
};

class WadNameCheck : public ::testing::TestWithParam<NameCase> {};

TEST_P(WadNameCheck, RefusesWhatWouldChangeTheLineOrWhatDosCouldNotOpen) {
  EXPECT_EQ(IsSafeBatchText(GetParam().wadName), GetParam().safe);
  EXPECT_EQ(FindWadNameFault(GetParam().wadName), GetParam().fault);
}

// Googletest wants the generated names unique within the suite and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Names, WadNameCheck, ::testing::ValuesIn(kNames),
                         RowName());

}  // namespace
