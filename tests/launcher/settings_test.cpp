// The settings file "Pelvorn.CFG": its 10 bytes, loading (short, long, empty
// and missing files) and saving (with the messages on console row 24).
#include "launcher/settings.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "console/memory/memory.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/memory_console.h"
#include "tests/support/scratch_dir.h"

// Stands outside the unnamed namespace, beside ConfigSave itself, so that googletest finds it
// through the type when it compares two records. The same holds for PrintTo below.
bool operator==(const ConfigSave& a, const ConfigSave& b) {
  return a.comPort == b.comPort && a.deathMatch == b.deathMatch && a.skill == b.skill &&
         a.useIpx == b.useIpx && a.ipxPlayers == b.ipxPlayers;
}

void PrintTo(const ConfigSave& c, std::ostream* out) {
  *out << "{" << c.comPort << ", " << c.deathMatch << ", " << c.skill << ", " << c.useIpx << ", "
       << c.ipxPlayers << "}";
}

namespace {

template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  // N counts the literal's closing NUL, which is left out; NULs inside are kept, where a plain
  // const char* would end at the first.
  return std::string(literal, N - 1);
}

struct EncodingCase {
  const char* name;
  ConfigSave config;
  std::string bytes;
};

void PrintTo(const EncodingCase& row, std::ostream* out) { *out << row.name; }

// Each value takes two bytes, the low one first, and negatives are in two's complement. So 256 is
// 00 01, -256 is FF00 and stored as 00 FF, and -32768 is 8000 and stored as 00 80.
const EncodingCase kEncodings[] = {
    {"Defaults", kDefaultConfig, Bytes("\x02\0\0\0\x01\0\0\0\x02\0")},
    {"IpxDeathmatch", {1, -1, 3, -1, 3}, Bytes("\x01\0\xFF\xFF\x03\0\xFF\xFF\x03\0")},
    {"Extremes", {-32768, 32767, 256, -256, 1}, Bytes("\0\x80\xFF\x7F\0\x01\0\xFF\x01\0")},
};

class SettingsEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(SettingsEncoding, IsFiveLittleEndianValues) {
  std::uint8_t bytes[kConfigBytes];
  EncodeConfig(GetParam().config, bytes);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), kConfigBytes), GetParam().bytes);
}

TEST_P(SettingsEncoding, DecodesBack) {
  std::uint8_t bytes[kConfigBytes];
  // Copies a fixed number of bytes, so each row of the table has to supply the full ten.
  std::memcpy(bytes, GetParam().bytes.data(), kConfigBytes);
  EXPECT_EQ(DecodeConfig(bytes), GetParam().config);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SettingsEncoding, ::testing::ValuesIn(kEncodings),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return info.param.name; });

// Loading and saving in a scratch folder on the memory console.
class SettingsFile : public MemoryConsoleTest {
 protected:
  void TearDown() override {
    // PConfigName is global and one test points it at devices. Setting it back here keeps the next
    // test on the scratch folder's file.
    PConfigName = "Pelvorn.CFG";
    MemoryConsoleTest::TearDown();
  }

  // Row 24 of the console (0-based cell row 23), which only the settings
  // file's messages use.
  std::string messageRow() { return rowText(0, 23, 80); }
  static std::string messageFor(const char* text) {
    std::string row = text;
    // Padded to the full 80 columns, so anything left behind the message makes the comparison
    // fail.
    return row + std::string(80 - row.size(), ' ');
  }

  ScratchDir scratch;
};

// A short file can end in the middle of a value. The bytes 03 00 FF set the first value to 3 and
// only the low byte of the second; its high byte stays 0 from the default, which gives 255 and not
// -1. Bytes after the tenth are ignored.
struct LoadCase {
  const char* name;
  std::string file;
  ConfigSave loaded;
};

void PrintTo(const LoadCase& row, std::ostream* out) { *out << row.name; }

// Each file starts from the defaults: its bytes replace the leading ones.
const LoadCase kLoads[] = {
    {"EmptyFileKeepsDefaults", "", kDefaultConfig},
    {"FourBytesReplaceTwoValues", Bytes("\x03\0\xFF\xFF"), {3, -1, 1, 0, 2}},
    {"OddLengthReplacesALowByte", Bytes("\x03\0\xFF"), {3, 255, 1, 0, 2}},
    {"WholeFile", Bytes("\x01\0\xFF\xFF\x03\0\xFF\xFF\x03\0"), {1, -1, 3, -1, 3}},
    {"LongerFileReadsTenBytes", Bytes("\x04\0\0\0\x05\0\0\0\x06\0\x07\x07"), {4, 0, 5, 0, 6}},
};

class SettingsLoad : public SettingsFile, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SettingsLoad, FillsTheLeadingBytesWithoutAMessage) {
  WriteFile("Pelvorn.CFG", GetParam().file);
  ConfigSave config = kDefaultConfig;
  EXPECT_EQ(LoadConfiguration(config), 0);
  EXPECT_EQ(config, GetParam().loaded);
  EXPECT_EQ(messageRow(), std::string(80, ' '));
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsLoad, ::testing::ValuesIn(kLoads),
                         [](const ::testing::TestParamInfo<LoadCase>& info) {
                           return info.param.name;
                         });

TEST_F(SettingsFile, MissingFileKeepsTheRecordAndSaysSoOnRow24) {
  // Moves the cursor away first, so the message has to find row 24 by itself.
  con::gotoxy(5, 5);
  // Nines differ from the defaults and from zero, so either kind of reset on failure would show.
  ConfigSave config{9, 9, 9, 9, 9};
  EXPECT_EQ(LoadConfiguration(config), -1);
  EXPECT_EQ(config, (ConfigSave{9, 9, 9, 9, 9}));
  EXPECT_EQ(messageRow(), messageFor("Couldn't Load Config File !"));
  // Standard output keeps the colours of the cells it writes over.
  EXPECT_EQ(con::MemoryConsole::colourAt(0, 23), 0x07);
}

TEST_F(SettingsFile, DirectoryOfThatNameCannotBeLoaded) {
  // On POSIX systems a directory may open for reading and fail only at the read, so a successful
  // open alone must not count as loaded.
  ASSERT_EQ(mkdir("Pelvorn.CFG", 0700), 0);
  ConfigSave config = kDefaultConfig;
  EXPECT_EQ(LoadConfiguration(config), -1);
  EXPECT_EQ(config, kDefaultConfig);
  EXPECT_EQ(messageRow(), messageFor("Couldn't Load Config File !"));
}

TEST_F(SettingsFile, SaveWritesExactlyTenBytesOverALongerFile) {
  // Forty old bytes, so that any of them left behind the ten new ones would show.
  WriteFile("Pelvorn.CFG", std::string(40, 'z'));
  EXPECT_EQ(SaveConfiguration(ConfigSave{1, -1, 3, -1, 3}), 0);
  std::string bytes;
  ASSERT_TRUE(ReadFile("Pelvorn.CFG", bytes));
  EXPECT_EQ(bytes, Bytes("\x01\0\xFF\xFF\x03\0\xFF\xFF\x03\0"));
  EXPECT_EQ(messageRow(), std::string(80, ' '));
}

TEST_F(SettingsFile, SavedSettingsLoadBack) {
  // Values no form would offer come back unchanged: saving and loading neither check nor limit
  // them.
  const ConfigSave saved{-7, 1, 5, 3, -2};
  ASSERT_EQ(SaveConfiguration(saved), 0);
  ConfigSave loaded = kDefaultConfig;
  ASSERT_EQ(LoadConfiguration(loaded), 0);
  EXPECT_EQ(loaded, saved);
}

TEST_F(SettingsFile, FileThatCannotBeCreatedGivesTheSaveMessage) {
  ASSERT_EQ(mkdir("Pelvorn.CFG", 0700), 0);
  EXPECT_EQ(SaveConfiguration(kDefaultConfig), -1);
  EXPECT_EQ(messageRow(), messageFor("Couldn't Save Config File !"));
}

TEST_F(SettingsFile, FullDiskGivesTheSaveMessage) {
  // Opening works, but files may not grow past 4 bytes: the 10 never land.
  std::int16_t result = 0;
  {
    // The inner block ends the limit before the checks, so it covers the save alone.
    FileSizeLimit limit(4);
    result = SaveConfiguration(kDefaultConfig);
  }
  EXPECT_EQ(result, -1);
  EXPECT_EQ(messageRow(), messageFor("Couldn't Save Config File !"));
}

TEST_F(SettingsFile, SaveThatLandsNoByteKeepsTheOldFile) {
  // Files may not grow at all: not one of the 10 bytes lands.
  const std::string old = Bytes("\x01\0\xFF\xFF\x03\0\xFF\xFF\x03\0");
  // The file holds other values than the defaults being saved, so the old and the new content can
  // be told apart.
  WriteFile("Pelvorn.CFG", old);
  std::int16_t result = 0;
  {
    FileSizeLimit limit(0);
    result = SaveConfiguration(kDefaultConfig);
  }
  EXPECT_EQ(result, -1);
  EXPECT_EQ(messageRow(), messageFor("Couldn't Save Config File !"));
  std::string bytes;
  ASSERT_TRUE(ReadFile("Pelvorn.CFG", bytes));
  // Opening with truncation would have emptied the file before the first write failed, so the old
  // bytes may go only once new ones have landed.
  EXPECT_EQ(bytes, old) << "the old settings were lost";
}

TEST_F(SettingsFile, DeviceIsNeitherLoadedNorWritten) {
  // This device yields zeros without end, so a plain read would succeed and set the five values to
  // 0.
  PConfigName = "/dev/zero";
  ConfigSave loaded = kDefaultConfig;
  EXPECT_EQ(LoadConfiguration(loaded), -1);
  EXPECT_EQ(loaded, kDefaultConfig) << "zeros were read from the device";
  // This one accepts and discards whatever is written, so a save judged by its writes alone would
  // report success with nothing kept.
  PConfigName = "/dev/null";
  EXPECT_EQ(SaveConfiguration(kDefaultConfig), -1);
  EXPECT_EQ(messageRow(), messageFor("Couldn't Save Config File !"));
}

}  // namespace
