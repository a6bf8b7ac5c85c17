// The level scan: the first E<digit>M<digit> in a file, exactly as a byte by
// byte reading finds it.
#include "launcher/level_scan.h"

#include <sys/stat.h>

#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/reference_scan.h"
#include "tests/support/row_name.h"
#include "tests/support/scratch_dir.h"

// The paths by name in the tests' messages.
void PrintTo(ScanPath path, std::ostream* out) { *out << ScanPathName(path); }

namespace {

struct ScanResult {
  std::int16_t code;
  char episode;
  char level;
};

bool operator==(const ScanResult& a, const ScanResult& b) {
  return a.code == b.code && (a.code != 0 || (a.episode == b.episode && a.level == b.level));
}

std::ostream& operator<<(std::ostream& out, const ScanResult& r) {
  out << r.code;
  if (r.code == 0) out << " E" << r.episode << "M" << r.level;
  return out;
}

using Scanner = std::int16_t (*)(std::FILE*, char&, char&);

// The block scan as the launcher runs it, with no watch.
std::int16_t BlockScan(std::FILE* stream, char& episode, char& level) {
  return ScanLevelCode(stream, episode, level);
}

// Runs a scanner on a temporary file holding the bytes, from `start` on.
ScanResult ScanBytes(Scanner scan, const std::string& bytes, long start = 0) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return {-99, 0, 0};
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fseek(file, start, SEEK_SET);
  ScanResult result{-99, '?', '?'};
  result.code = scan(file, result.episode, result.level);
  std::fclose(file);
  return result;
}

constexpr ScanResult kMiss{-2, 0, 0};
constexpr ScanResult Found(char episode, char level) { return {0, episode, level}; }

// The bytes of a case are `lead` filler bytes and then `tail`, made when
// the case runs: the cases at block boundaries are megabytes long.
struct ScanCase {
  std::string name;
  std::string tail;
  ScanResult expected;
  std::size_t lead = 0;
  std::string bytes() const;
};

void PrintTo(const ScanCase& row, std::ostream* out) { *out << row.name; }

template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

std::string Filler(std::size_t count) { return std::string(count, 'x'); }

std::string ScanCase::bytes() const { return Filler(lead) + tail; }

std::vector<ScanCase> EdgeCases() {
  return {
      {"CodeAmongOtherBytes", "xxE1M2yy", Found('1', '2')},
      {"FailedCandidateThenCode", "E1X1E2M3", Found('2', '3')},
      {"OverlappingCandidates", "EE1M1", Found('1', '1')},
      {"LowerCaseIsNoCode", "e1m1", kMiss},
      {"MixedCaseIsNoCode", "E1m1e1M1", kMiss},
      {"ZeroDigitsAreDigits", "E0M0", Found('0', '0')},
      {"OneDigitEach", "E1M10", Found('1', '1')},
      {"TwoDigitEpisodeIsNoCode", "E12M3", kMiss},
      {"FirstCodeWins", "E4M1E2M2", Found('4', '1')},
      {"CodeAtTheVeryEnd", "xxxxE9M9", Found('9', '9')},
      {"CodeCutByTheEnd", "xxE1M", kMiss},
      {"EmptyFile", "", kMiss},
      {"JustE", "E", kMiss},
      {"JustE1", "E1", kMiss},
      {"JustE1M", "E1M", kMiss},
      {"EndsInE", "xxxxxxE", kMiss},
      {"NulBytesAround", Bytes("\0E3M4\0"), Found('3', '4')},
      {"HighBytesAreNoDigits", "E\xB1M1E5M\xB5", kMiss},
      {"ColonAfterNineIsNoDigit", "E:M1E1M/", kMiss},
      {"ManyEsBeforeCode", "EEEEEEEEE7M8", Found('7', '8')},
      {"CodeInsideAWadHeader", Bytes("PWAD\x01\0\0\0\x0C\0\0\0E2M4\0\0\0\0"), Found('2', '4')},
  };
}

// Codes around the first and second block boundaries, at every offset at
// which the carried bytes cut them.
std::vector<ScanCase> BoundaryCases() {
  std::vector<ScanCase> cases;
  for (std::size_t boundary : {kScanBlockBytes, 2 * kScanBlockBytes}) {
    // Starts from four bytes before the boundary (the code just fits) to
    // one after it; the three between are cut by it.
    for (std::size_t start = boundary - 5; start <= boundary + 1; ++start) {
      const std::string at = std::to_string(start);
      cases.push_back({"CodeAt" + at, "E5M6" + Filler(10), Found('5', '6'), start});
      cases.push_back({"CutCodeAtEndFrom" + at, "E5M", kMiss, start});
      cases.push_back({"MissThenCodeFrom" + at, "E5X6E7M8xxx", Found('7', '8'), start});
      cases.push_back({"OverlapFrom" + at, "EE5M6", Found('5', '6'), start});
    }
    cases.push_back({"EndsInEAt" + std::to_string(boundary), "E", kMiss, boundary - 1});
  }
  return cases;
}

class ScanTable : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTable, GivesTheFirstCodeOrAMiss) {
  EXPECT_EQ(ScanBytes(BlockScan, GetParam().bytes()), GetParam().expected);
}

TEST_P(ScanTable, AgreesWithTheByteByByteReference) {
  EXPECT_EQ(ScanBytes(ReferenceScanLevelCode, GetParam().bytes()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, ScanTable, ::testing::ValuesIn(EdgeCases()), RowName());
INSTANTIATE_TEST_SUITE_P(BlockBoundaries, ScanTable, ::testing::ValuesIn(BoundaryCases()),
                         RowName());

// Random bytes from an alphabet of near misses, with codes planted or not.
std::string RandomWad(std::mt19937& random) {
  static const char kAlphabet[] = "EEEMM0123456789emx\0";
  std::uniform_int_distribution<int> sizes(0, static_cast<int>(3 * kScanBlockBytes));
  std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 1);
  std::string bytes(static_cast<std::size_t>(sizes(random)), 'x');
  for (char& byte : bytes) {
    // Mostly filler that is no part of a code, so codes stay rare.
    byte = random() % 8 == 0 ? kAlphabet[pick(random)] : static_cast<char>(random() % 256);
    if (byte == 'E' && random() % 4 != 0) byte = 'x';
  }
  const int planted = static_cast<int>(random() % 3);
  for (int i = 0; i < planted && bytes.size() >= 4; ++i) {
    const std::size_t at = random() % (bytes.size() - 3);
    const char code[] = {'E', static_cast<char>('0' + random() % 10), 'M',
                         static_cast<char>('0' + random() % 10)};
    bytes.replace(at, 4, code, 4);
  }
  return bytes;
}

// ---- Every path of the block scan --------------------------------------

std::vector<ScanPath> RunningPaths() {
  std::vector<ScanPath> paths;
  for (ScanPath path : {ScanPath::kPortable, ScanPath::kSse2, ScanPath::kAvx2, ScanPath::kSampled}) {
    if (ScanPathRuns(path)) paths.push_back(path);
  }
  return paths;
}

// Scans the bytes from memory on the path.
ScanResult ScanOn(ScanPath path, const std::string& bytes) {
  std::string copy = bytes.empty() ? std::string(1, '\0') : bytes;
  std::FILE* stream = fmemopen(copy.data(), bytes.size(), "rb");
  if (stream == nullptr) return {-99, 0, 0};
  ScanResult result{-99, '?', '?'};
  result.code = ScanLevelCodeOn(path, stream, result.episode, result.level);
  std::fclose(stream);
  return result;
}

class PathTable : public ::testing::TestWithParam<std::tuple<ScanPath, ScanCase>> {};

TEST_P(PathTable, GivesTheFirstCodeOrAMiss) {
  const auto& [path, row] = GetParam();
  EXPECT_EQ(ScanOn(path, row.bytes()), row.expected);
}

std::string PathCaseName(const ::testing::TestParamInfo<std::tuple<ScanPath, ScanCase>>& info) {
  return std::string(ScanPathName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, PathTable,
                         ::testing::Combine(::testing::ValuesIn(RunningPaths()),
                                            ::testing::ValuesIn(EdgeCases())),
                         PathCaseName);
INSTANTIATE_TEST_SUITE_P(BlockBoundaries, PathTable,
                         ::testing::Combine(::testing::ValuesIn(RunningPaths()),
                                            ::testing::ValuesIn(BoundaryCases())),
                         PathCaseName);

// Contents that pass the first, cheap part of a window's test everywhere or
// nowhere, and near misses of every kind.
struct FillerPattern {
  const char* name;
  const char* pattern;
};

constexpr FillerPattern kFillers[] = {
    {"plain", "x"},          {"Es", "E"},           {"E1M", "E1M"},        {"EM", "EM"},
    {"digits", "0123456789"}, {"E5Mx", "E5Mx"},     {"EMM", "EMM"},        {"E1M:", "E1M:"},
    {"E:M1", "E:M1"},        {"highE", "E\xB1M1"}, {"EdMdLower", "E1m1e1M1"},
};

std::string Repeat(const char* pattern, std::size_t count) {
  std::string bytes;
  const std::size_t length = std::strlen(pattern);
  for (std::size_t i = 0; i < count; ++i) bytes += pattern[i % length];
  return bytes;
}

class PathTest : public ::testing::TestWithParam<ScanPath> {};

// A code at every place of the first few windows of every width, behind
// each filler: the first code wins whatever stands before it.
TEST_P(PathTest, FindsACodeAtEveryPlaceBehindEveryFiller) {
  for (const FillerPattern& filler : kFillers) {
    for (std::size_t place = 0; place <= 300; ++place) {
      const std::string bytes = Repeat(filler.pattern, place) + "E5M6" + Repeat(filler.pattern, 40) + "E7M8";
      ASSERT_EQ(ScanOn(GetParam(), bytes), Found('5', '6')) << filler.name << " at " << place;
    }
  }
}

TEST_P(PathTest, FillersAloneHoldNoCode) {
  for (const FillerPattern& filler : kFillers) {
    for (std::size_t size = 0; size <= 300; ++size) {
      ASSERT_EQ(ScanOn(GetParam(), Repeat(filler.pattern, size)), kMiss) << filler.name << " of " << size;
    }
  }
}

// Contents full of near misses that defeat the first sieve ("E5Mx": an 'E'
// with an 'M' two on everywhere), and both sieves ("E5MxyM5z": also an 'M'
// with a digit after it): their blocks are sifted on the second sieve, or
// tested for whole codes at once for a while and then sifted again.
struct NearMissFiller {
  const char* name;
  const char* pattern;
  std::size_t siftedBlock;  // the first block read with the sieves it defeats behind
};

constexpr NearMissFiller kNearMissFillers[] = {
    {"SecondSieve", "E5Mx", 1},
    {"NoSieve", "E5MxyM5z", 2},
};

// A code is found in every kind of block, and across the boundaries between.
TEST_P(PathTest, FindsCodesAfterBlocksOfNearMisses) {
  const std::size_t places[] = {0, kScanBlockBytes - 2, 2 * kScanBlockBytes + 77,
                                9 * kScanBlockBytes - 1, 10 * kScanBlockBytes + 5, 11 * kScanBlockBytes - 3};
  for (const NearMissFiller& filler : kNearMissFillers) {
    const std::string nearMisses = Repeat(filler.pattern, 12 * kScanBlockBytes);
    for (std::size_t place : places) {
      std::string bytes = nearMisses;
      bytes.replace(place, 4, "E2M9");
      EXPECT_EQ(ScanOn(GetParam(), bytes), Found('2', '9')) << filler.name << " at " << place;
    }
    EXPECT_EQ(ScanOn(GetParam(), nearMisses), kMiss) << filler.name;
  }
}

// Behind the near misses, a code at every place of the first windows of a
// block that the other sieve (or none) tests.
TEST_P(PathTest, FindsACodeAtEveryPlaceOfABlockAfterTheSieveChanged) {
  for (const NearMissFiller& filler : kNearMissFillers) {
    const std::string nearMisses = Repeat(filler.pattern, (filler.siftedBlock + 1) * kScanBlockBytes);
    for (std::size_t place = 0; place <= 260; ++place) {
      std::string bytes = nearMisses;
      bytes.replace(filler.siftedBlock * kScanBlockBytes + place, 4, "E2M9");
      ASSERT_EQ(ScanOn(GetParam(), bytes), Found('2', '9')) << filler.name << " at " << place;
    }
  }
}

// Every path agrees with the reference on random files of near misses.
TEST_P(PathTest, AgreesWithTheReferenceOnRandomFiles) {
  std::mt19937 random(20241222);
  for (int round = 0; round < 40; ++round) {
    const std::string bytes = RandomWad(random);
    ASSERT_EQ(ScanOn(GetParam(), bytes), ScanBytes(ReferenceScanLevelCode, bytes)) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, PathTest, ::testing::ValuesIn(RunningPaths()),
                         [](const ::testing::TestParamInfo<ScanPath>& info) {
                           return std::string(ScanPathName(info.param));
                         });

TEST(Scan, StartsFromTheStreamsCurrentPlace) {
  EXPECT_EQ(ScanBytes(BlockScan, "E1M1xxE2M2", 1), Found('2', '2'));
  EXPECT_EQ(ScanBytes(BlockScan, "E1M1xx", 1), kMiss);
}

TEST(Scan, AReadErrorEndsTheScanWithMinusOne) {
  ScratchDir scratch;
  ASSERT_EQ(mkdir("folder", 0700), 0);
  // Opening a directory for reading works here; reading it fails.
  std::FILE* folder = std::fopen("folder", "rb");
  ASSERT_NE(folder, nullptr);
  char episode = '?';
  char level = '?';
  EXPECT_EQ(ScanLevelCode(folder, episode, level), -1);
  std::fclose(folder);
}

TEST(Scan, AgreesWithTheReferenceOnRandomFiles) {
  std::mt19937 random(20240611);
  int found = 0;
  for (int round = 0; round < 120; ++round) {
    const std::string bytes = RandomWad(random);
    const ScanResult expected = ScanBytes(ReferenceScanLevelCode, bytes);
    ASSERT_EQ(ScanBytes(BlockScan, bytes), expected) << "round " << round;
    found += expected.code == 0 ? 1 : 0;
  }
  // Both kinds of outcome were exercised.
  EXPECT_GT(found, 10);
  EXPECT_LT(found, 120);
}

}  // namespace
