// The directory reader on generated WAD files: which maps it finds and in
// what order, which headers it refuses, and that a lying header costs no
// long read and no allocation.
#include "launcher/wad_directory.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/alloc_failure.h"
#include "tests/support/reference_wad_maps.h"
#include "tests/support/row_name.h"
#include "tests/support/wad_bytes.h"

namespace {

using Names = std::vector<std::string>;

// A read-only stream over the bytes, which must outlive it.
std::FILE* StreamOver(std::string& bytes) {
  std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
  EXPECT_NE(stream, nullptr);
  return stream;
}

// Reads one more file's maps into `maps`; the reader's result.
bool ReadInto(std::string bytes, WadMaps& maps) {
  std::FILE* stream = StreamOver(bytes);
  if (stream == nullptr) return false;
  const bool found = ReadWadMaps(stream, maps);
  std::fclose(stream);
  return found;
}

std::vector<Lump> Join(std::vector<std::vector<Lump>> parts) {
  std::vector<Lump> lumps;
  for (const auto& part : parts) lumps.insert(lumps.end(), part.begin(), part.end());
  return lumps;
}

const std::string kTwoMaps = WadBytes("PWAD", Join({MapLumps("E1M1"), MapLumps("E1M2")}));

struct DirectoryCase {
  const char* name;
  std::string file;
  bool directory;  // whether it has a directory to trust
  Names maps;
};

void PrintTo(const DirectoryCase& row, std::ostream* out) { *out << row.name; }

std::vector<DirectoryCase> DirectoryCases() {
  const std::uint32_t size = static_cast<std::uint32_t>(kTwoMaps.size());
  const std::uint32_t directoryAt = size - 6 * 16;
  return {
      {"MapsInDirectoryOrder",
       WadBytes("PWAD", Join({MapLumps("E2M3"), {{"TEXTURE1", "x"}}, MapLumps("E1M1"),
                             MapLumps("E1M2")})),
       true, {"E2M3", "E1M1", "E1M2"}},
      {"IwadMapNumbers", WadBytes("IWAD", Join({MapNumberLumps(1, 2), MapNumberLumps(10, 10)})),
       true, {"MAP01", "MAP02", "MAP10"}},
      {"DirectoryBeforeTheData", WadBytes("PWAD", EpisodeLumps(3, 1, 2), true), true,
       {"E3M1", "E3M2"}},
      {"EveryDigitIsAMap",
       WadBytes("PWAD", {{"E0M0", ""}, {"E9M9", ""}, {"MAP00", ""}, {"MAP99", ""}}), true,
       {"E0M0", "E9M9", "MAP00", "MAP99"}},
      {"NameEndsAtItsFirstNul",
       WadBytes("PWAD", {{std::string("E1M1\0XY\xFF", 8), ""}, {std::string("MAP05\0M1", 8), ""}}),
       true, {"E1M1", "MAP05"}},
      {"NamesThatAreNoMaps",
       WadBytes("PWAD", {{"e1m1", ""}, {"E1M10", ""}, {"MAP1", ""}, {"MAP001", ""}, {"EXM1", ""},
                         {"E1N1", ""}, {"map01", ""}, {"E1M", ""}, {std::string("\0E1M1", 5), ""},
                         {"MAPA1", ""}, {"E1M1MAP0", ""}}),
       true, {}},
      {"RepeatedMapKeptOnceWhereFirstMet",
       WadBytes("PWAD", Join({MapLumps("E1M2"), MapLumps("E1M1"), MapLumps("E1M2")})), true,
       {"E1M2", "E1M1"}},
      {"NoLumps", WadBytes("PWAD", {}), true, {}},
      {"DirectoryEndsAtTheFileEnd", kTwoMaps, true, {"E1M1", "E1M2"}},
      {"NotAWad", WadBytes("ZWAD", MapLumps("E1M1")), false, {}},
      {"LowerCaseMagic", WadBytes("pwad", MapLumps("E1M1")), false, {}},
      {"EmptyFile", "", false, {}},
      {"HeaderCutShort", kTwoMaps.substr(0, 11), false, {}},
      {"DirectoryCutByOneByte", kTwoMaps.substr(0, size - 1), false, {}},
      {"CountOneTooMany", WithCount(kTwoMaps, 7), false, {}},
      {"CountLargest", WithCount(kTwoMaps, 0x7FFFFFFF), false, {}},
      {"CountNegative", WithCount(kTwoMaps, 0xFFFFFFFF), false, {}},
      {"CountAboveTheCap", WithCount(kTwoMaps, kMaxWadLumps + 1), false, {}},
      {"OffsetIntoTheHeader", WithOffset(kTwoMaps, 11), false, {}},
      {"OffsetZero", WithOffset(kTwoMaps, 0), false, {}},
      {"OffsetNegative", WithOffset(kTwoMaps, 0xFFFFFFF4), false, {}},
      {"OffsetLargest", WithOffset(kTwoMaps, 0x7FFFFFFF), false, {}},
      {"OffsetAtTheEnd", WithOffset(kTwoMaps, size), false, {}},
      {"OffsetOneEntryLate", WithOffset(kTwoMaps, directoryAt + 16), false, {}},
      {"OffsetOneEntryEarly", WithCount(WithOffset(kTwoMaps, directoryAt - 16), 6), true,
       {"E1M1", "E1M2"}},
  };
}

class WadDirectory : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(WadDirectory, FindsTheMapsOfATrustedDirectory) {
  const DirectoryCase& row = GetParam();
  WadMaps maps{};
  AllocFailure::reset();
  EXPECT_EQ(ReadInto(row.file, maps), row.directory);
  // Whatever the header claims, the reader allocates nothing.
  EXPECT_EQ(AllocFailure::count(), 0);
  EXPECT_EQ(MapNames(maps), row.maps);
  EXPECT_TRUE(HeldMatchesCodes(maps));
  // The plain reading of the same bytes agrees.
  Names reference;
  EXPECT_EQ(ReferenceWadMaps(row.file, reference), row.directory);
  EXPECT_EQ(reference, row.maps);
}

INSTANTIATE_TEST_SUITE_P(Files, WadDirectory, ::testing::ValuesIn(DirectoryCases()),
                         RowName());

TEST(WadDirectoryFiles, LargestCountAllowedIsRead) {
  std::vector<Lump> lumps(kMaxWadLumps - 1, Lump{"STCFN065", ""});
  lumps.push_back({"MAP07", ""});
  WadMaps maps{};
  EXPECT_TRUE(ReadInto(WadBytes("IWAD", lumps), maps));
  EXPECT_EQ(MapNames(maps), Names{"MAP07"});
}

TEST(WadDirectoryFiles, MapsOnlyByNameNotByTheBytesOfTheData) {
  // A MAPxx-only WAD whose lump data holds "E1M1" nine bytes in.
  std::vector<Lump> lumps = MapNumberLumps(1, 32);
  lumps.insert(lumps.begin(), Lump{"DEMO1", std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9) + "E1M1"});
  WadMaps maps{};
  EXPECT_TRUE(ReadInto(WadBytes("IWAD", lumps), maps));
  ASSERT_EQ(maps.count, 32);
  EXPECT_EQ(MapNames(maps).front(), "MAP01");
  EXPECT_EQ(MapNames(maps).back(), "MAP32");
}

TEST(WadDirectoryFiles, FilesAddOnlyTheMapsNotYetHeld) {
  WadMaps maps{};
  ASSERT_TRUE(ReadInto(WadBytes("IWAD", EpisodeLumps(1, 1, 3)), maps));
  ASSERT_TRUE(ReadInto(WadBytes("PWAD", Join({MapLumps("E2M1"), MapLumps("E1M2")})), maps));
  EXPECT_EQ(MapNames(maps), (Names{"E1M1", "E1M2", "E1M3", "E2M1"}));
  EXPECT_TRUE(HeldMatchesCodes(maps));
}

TEST(WadDirectoryFiles, DirectoryCutShortAddsNothingOfWhatItListed) {
  WadMaps maps{};
  ASSERT_TRUE(ReadInto(WadBytes("PWAD", MapLumps("E1M1")), maps));
  // Its first entries name E3M1 and E3M2; the file ends before its last.
  const std::string cut = WadBytes("PWAD", Join({MapLumps("E3M1"), MapLumps("E3M2")}));
  EXPECT_FALSE(ReadInto(cut.substr(0, cut.size() - 8), maps));
  EXPECT_EQ(MapNames(maps), Names{"E1M1"});
  EXPECT_TRUE(HeldMatchesCodes(maps));
  // The maps dropped are not marked as held: a later file adds them.
  ASSERT_TRUE(ReadInto(WadBytes("PWAD", MapLumps("E3M2")), maps));
  EXPECT_EQ(MapNames(maps), (Names{"E1M1", "E3M2"}));
}

TEST(WadDirectoryFiles, EveryMapNameHoldsAPlaceOfItsOwn) {
  std::vector<Lump> lumps;
  for (int round = 0; round < 2; ++round) {
    for (int code = kWadMapCodes - 1; code >= 0; --code) {
      char name[6];
      WadMapName(code, name);
      lumps.push_back({name, ""});
    }
  }
  WadMaps maps{};
  ASSERT_TRUE(ReadInto(WadBytes("PWAD", lumps), maps));
  ASSERT_EQ(maps.count, kWadMapCodes);
  for (int k = 0; k < kWadMapCodes; ++k) EXPECT_EQ(maps.codes[k], kWadMapCodes - 1 - k);
  EXPECT_TRUE(HeldMatchesCodes(maps));
}

struct NameCase {
  int code;
  const char* name;
};

TEST(WadMapNames, CodeAndNameGoBothWays) {
  const NameCase kNames[] = {{0, "E0M0"}, {11, "E1M1"}, {49, "E4M9"}, {99, "E9M9"},
                             {100, "MAP00"}, {101, "MAP01"}, {132, "MAP32"}, {199, "MAP99"}};
  for (const NameCase& row : kNames) {
    char name[6];
    WadMapName(row.code, name);
    EXPECT_STREQ(name, row.name);
    const std::string padded = std::string(row.name) + std::string(8, '\0');
    EXPECT_EQ(WadMapCode(reinterpret_cast<const std::uint8_t*>(padded.data())), row.code)
        << row.name;
  }
}

// Reads the maps of an unbuffered stream over the cookie's functions, so
// that every read the reader asks for reaches them; the reader's result.
bool ReadMapsThrough(void* cookie, cookie_io_functions_t functions, WadMaps& maps) {
  std::FILE* stream = fopencookie(cookie, "rb", functions);
  EXPECT_NE(stream, nullptr);
  if (stream == nullptr) return false;
  setvbuf(stream, nullptr, _IONBF, 0);
  const bool found = ReadWadMaps(stream, maps);
  std::fclose(stream);
  return found;
}

// An endless stream, like a device: the given bytes, then zeros for ever.
// It is unbuffered and counts the bytes it hands out, so the count is what
// the reader asked for.
struct CountingSource {
  std::string bytes;
  std::size_t given = 0;

  static ssize_t read(void* cookie, char* buffer, std::size_t size) {
    auto* source = static_cast<CountingSource*>(cookie);
    for (std::size_t k = 0; k < size; ++k) {
      const std::size_t at = source->given + k;
      buffer[k] = at < source->bytes.size() ? source->bytes[at] : '\0';
    }
    source->given += size;
    return static_cast<ssize_t>(size);
  }

  // Reads its maps; the reader's result.
  bool readMaps(WadMaps& maps) { return ReadMapsThrough(this, {read, nullptr, nullptr, nullptr}, maps); }
};

struct LieCase {
  const char* name;
  std::string header;  // the stream's first bytes, zeros after them
};

void PrintTo(const LieCase& row, std::ostream* out) { *out << row.name; }

std::vector<LieCase> LieCases() {
  const std::string wad = WadBytes("PWAD", MapLumps("E1M1"));
  return {
      {"CountLargest", WithCount(wad, 0x7FFFFFFF).substr(0, 12)},
      {"CountNegative", WithCount(wad, 0x80000000).substr(0, 12)},
      {"CountAboveTheCap", WithCount(wad, kMaxWadLumps + 1).substr(0, 12)},
      {"OffsetNegative", WithOffset(wad, 0x80000000).substr(0, 12)},
      {"OffsetIntoTheHeader", WithOffset(wad, 4).substr(0, 12)},
  };
}

class WadDirectoryLie : public ::testing::TestWithParam<LieCase> {};

// A reader that believed the header would read for ever here.
TEST_P(WadDirectoryLie, IsRefusedAfterTheHeaderWithoutAnAllocation) {
  CountingSource source{GetParam().header};
  WadMaps maps{};
  AllocFailure::reset();
  EXPECT_FALSE(source.readMaps(maps));
  EXPECT_EQ(AllocFailure::count(), 0);
  EXPECT_EQ(source.given, 12u);
  EXPECT_EQ(maps.count, 0);
}

INSTANTIATE_TEST_SUITE_P(Headers, WadDirectoryLie, ::testing::ValuesIn(LieCases()),
                         RowName());

// A WAD whose directory stands far in: the header, then `gap` bytes that
// are never there (a read of any of them fails, and is counted), then the
// directory, whose entries name E1M1 and MAP07. It can be moved in with
// fseek, and counts the bytes it hands out.
struct GappedSource {
  std::uint64_t gap;
  std::string directory;
  std::uint64_t at = 0;
  std::uint64_t given = 0;
  int gapReads = 0;

  explicit GappedSource(std::uint64_t gapBytes) : gap(gapBytes) {
    directory = Le32(12) + Le32(0) + std::string("E1M1\0\0\0\0", 8) + Le32(12) + Le32(0) +
                std::string("MAP07\0\0\0", 8);
  }

  std::string header() const {
    return "IWAD" + Le32(2) + Le32(static_cast<std::uint32_t>(12 + gap));
  }

  static ssize_t read(void* cookie, char* buffer, std::size_t size) {
    auto* source = static_cast<GappedSource*>(cookie);
    const std::string head = source->header();
    std::size_t k = 0;
    for (; k < size; ++k, ++source->at) {
      const std::uint64_t place = source->at;
      if (place < 12) {
        buffer[k] = head[place];
      } else if (place < 12 + source->gap) {
        ++source->gapReads;
        return -1;
      } else if (place - 12 - source->gap < source->directory.size()) {
        buffer[k] = source->directory[place - 12 - source->gap];
      } else {
        break;
      }
    }
    source->given += k;
    return static_cast<ssize_t>(k);
  }

  static int seek(void* cookie, off64_t* offset, int whence) {
    auto* source = static_cast<GappedSource*>(cookie);
    const std::uint64_t end = 12 + source->gap + source->directory.size();
    const std::int64_t base = whence == SEEK_SET   ? 0
                              : whence == SEEK_CUR ? static_cast<std::int64_t>(source->at)
                                                   : static_cast<std::int64_t>(end);
    if (base + *offset < 0) return -1;
    source->at = static_cast<std::uint64_t>(base + *offset);
    *offset = static_cast<off64_t>(source->at);
    return 0;
  }

  bool readMaps(WadMaps& maps) { return ReadMapsThrough(this, {read, nullptr, seek, nullptr}, maps); }
};

// However far in the directory lies, the reader takes the header and the
// directory and not one byte between.
TEST(WadDirectoryFiles, ReadsTheHeaderAndTheDirectoryAlone) {
  for (std::uint64_t gap : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{4096},
                            std::uint64_t{1} << 30, std::uint64_t{0x7FFFFFFF} - 12 - 32}) {
    GappedSource source(gap);
    WadMaps maps{};
    EXPECT_TRUE(source.readMaps(maps)) << gap;
    EXPECT_EQ(MapNames(maps), (Names{"E1M1", "MAP07"})) << gap;
    EXPECT_EQ(source.gapReads, 0) << gap;
    EXPECT_EQ(source.given, 12u + 32u) << gap;
  }
}

}  // namespace
