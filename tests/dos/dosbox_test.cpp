// The DOS build on DOS: its tools and start-up run in a headless DOSBox,
// and what they leave is compared with the host's C library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/double_bits.h"
#include "tests/support/dosbox.h"
#include "tests/support/reference_scan.h"
#include "tests/support/seek_script.h"
#include "tests/support/row_name.h"

namespace {

class DosBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VORLAN_REQUIRE_DOS(Emulator::kDosBox);
    ASSERT_FALSE(box.folder().empty());
  }

  // Runs the lines and fails the test when DOSBox did not end by itself.
  void run(const std::vector<std::string>& lines) {
    ASSERT_TRUE(box.run(lines)) << "DOSBox did not end by itself:\n" << box.log();
  }

  // Runs RTCHECK on the cases; the lines of its results (none when it
  // wrote none, with the failure noted).
  std::vector<std::string> rtcheck(const std::string& cases);

  int errorlevel(const std::string& file) const { return box.errorlevel(file); }

  DosBox box;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> DosBoxTest::rtcheck(const std::string& cases) {
  box.putProgram("RTCHECK");
  box.putFile("CASES.TXT", cases);
  run({"RTCHECK CASES.TXT RESULTS.TXT"});
  const std::optional<std::string> results = box.file("RESULTS.TXT");
  EXPECT_TRUE(results) << box.log();
  return results ? Lines(*results) : std::vector<std::string>{};
}

TEST_F(DosBoxTest, ScreenDumpHoldsThePageAndTheCursor) {
  box.putProgram("SCRDUMP");
  run({"CLS", "ECHO DUMPED BY SCRDUMP", "SCRDUMP SCREEN.BIN"});
  const std::optional<ScreenDump> dump = box.screen("SCREEN.BIN");
  ASSERT_TRUE(dump) << box.log();
  EXPECT_EQ(dump->rowText(0), "DUMPED BY SCRDUMP");
  EXPECT_EQ(static_cast<unsigned char>(dump->page[1]), 0x07) << "light grey on black";
  EXPECT_EQ(dump->rowText(1), "");
  EXPECT_EQ(dump->row, 1);
  EXPECT_EQ(dump->column, 0);
  EXPECT_EQ(dump->firstLine & 0x20, 0) << "the shell's cursor is visible";
}

TEST_F(DosBoxTest, ErrorlevelLadderReadsTheExitCodeBack) {
  box.putProgram("RTCHECK");
  std::vector<std::string> lines = {"RTCHECK"};
  for (const std::string& line : box.saveErrorlevel("RC.TXT")) lines.push_back(line);
  run(lines);
  EXPECT_EQ(errorlevel("RC.TXT"), 2) << "RTCHECK without its arguments gives 2";
}

std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// The conversions compiled for real mode give what glibc gives on the host:
// the 64-bit and x87 arithmetic of the -m16 code included.
TEST_F(DosBoxTest, RuntimeOnDosFormatsAndConvertsAsGlibc) {
  std::mt19937_64 random(3);
  std::string cases;
  std::vector<std::string> expected;
  const char* formats[] = {"%G", "%.17G", "%E", "%.3f", "%#.0G", "%+012.4E", "%d/%d/%d"};
  std::vector<double> values = {0.0, -0.0, 1.0 / 3.0, 999999.5, 1e-5, 3.37E+38, 8.43E-37,
                                HUGE_VAL, -std::nan(""), FromBits(1), 1.7976931348623157e308};
  for (int i = 0; i < 60; ++i) values.push_back(FromBits(random()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    const char* format = formats[i % 6];
    std::uint64_t bits = 0;
    std::memcpy(&bits, &values[i], sizeof bits);
    cases += "F " + Hex(bits) + " " + format + "\n";
    char text[512];
    const int length = std::snprintf(text, sizeof text, format, values[i]);
    expected.push_back(std::string(text) + "|" + std::to_string(length));
  }
  std::vector<std::string> texts = {"1e-400", "2.4703282292062328e-324", "0x1.fffffffffffff8p1023",
                                    " -12.5e3xyz", "infinity", "9007199254740993", ".e1",
                                    "2.2250738585072013e-308", "1e309"};
  for (int i = 0; i < 40; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", static_cast<int>(random() % 18), FromBits(random()));
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    cases += "S " + text + "\n";
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    expected.push_back(Hex(bits) + "|" + std::to_string(end - text.c_str()) + "|" +
                       (errno == ERANGE ? "1" : "0"));
  }
  cases += "H\n";
  expected.push_back("heap whole");
  // The tick count the console's clock reads straight from the BIOS data area.
  cases += "T\n";
  expected.push_back("ticks agree");
  const std::vector<std::string> lines = rtcheck(cases);
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "case " << i;
}

// What glibc's streams give for the steps on the file.
std::string HostSeekWords(const std::string& path, const char* steps) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::FILE* out = std::tmpfile();
  if (file == nullptr || out == nullptr) return "host failed";
  seek_script::Run(file, steps, out);
  std::fclose(file);
  std::rewind(out);
  std::string words;
  for (int c; (c = std::fgetc(out)) != EOF && c != '\n';) words += static_cast<char>(c);
  std::fclose(out);
  return words;
}

// fseek and ftell of the DOS runtime's streams move and tell as glibc's do:
// within what a stream read ahead and beyond it, from each base, before the
// start and past the end of the file.
TEST_F(DosBoxTest, StreamsSeekAndTellAsGlibc) {
  const char* kSteps[] = {
      "T R5 T S0 T R3 T",                   // back to the start after a read
      "G G T C-2 T G T",                    // back within what was read ahead
      "S300 R10 T C10 R4 T",                // beyond the first buffer
      "S0 R64 R64 R64 R64 T C-200 T R10",   // back across a buffer boundary
      "S250 R10 T S255 G G T",              // reads across a buffer boundary
      "E0 T R5 E-3 R10 T G",                // from the end, and past it
      "S800 T R4 T C-200 R3 T",             // a place past the end
      "R7 S-1 T C-50 T E-701 T R2",         // before the start: refused, nothing moved
      "S100 R40 C-50 T R5 C0 T",            // back from inside the buffer
      "E-10 R64 T G S2 G T",                // the end met, then left again
  };
  std::string data;
  for (int k = 0; k < 700; ++k) data += static_cast<char>('a' + k % 26 + (k / 26 % 2) * ('A' - 'a'));
  box.putFile("DATA.BIN", data);
  const std::string hostFile = box.path("DATA.BIN");
  std::string cases;
  for (const char* steps : kSteps) cases += std::string("K DATA.BIN ") + steps + "\n";
  const std::vector<std::string> lines = rtcheck(cases);
  ASSERT_EQ(lines.size(), std::size(kSteps));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], HostSeekWords(hostFile, kSteps[i])) << kSteps[i];
  }
}

TEST_F(DosBoxTest, CommandTailSplitsIntoArgumentsAsDosProgramsDo) {
  struct Row {
    const char* name;
    const char* tail;
    std::vector<std::string> arguments;
  };
  const Row rows[] = {
      {"None", "", {}},
      {"Words", "A.WAD  B.WAD\tC.WAD", {"A.WAD", "B.WAD", "C.WAD"}},
      {"QuotesKeepBlanks", "\"MY WAD.WAD\" x\"y z\"", {"MY WAD.WAD", "xy z"}},
      {"PercentAndDots", "..\\GAME\\100%.WAD", {"..\\GAME\\100%.WAD"}},
  };
  box.putProgram("RTCHECK");
  box.putFile("CASES.TXT", "A\n");
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    std::string tail = rows[i].tail;
    // A batch line hands "%%" over as one '%'.
    for (std::size_t at = tail.find('%'); at != std::string::npos; at = tail.find('%', at + 2)) {
      tail.insert(at, "%");
    }
    lines.push_back("RTCHECK CASES.TXT ARGS" + std::to_string(i) + ".TXT " + tail);
  }
  run(lines);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const std::optional<std::string> text = box.file("ARGS" + std::to_string(i) + ".TXT");
    ASSERT_TRUE(text) << rows[i].name;
    std::vector<std::string> expected = {std::to_string(rows[i].arguments.size())};
    for (const std::string& argument : rows[i].arguments) expected.push_back("[" + argument + "]");
    EXPECT_EQ(Lines(*text), expected) << rows[i].name;
  }
}

// With all but 56 KiB of the memory a program gets held by LOADFIX below
// it (enough to load the 47 KB file), DOS gives VORLAN.COM less than a
// segment: it says so in one line and does nothing else. The emulators give programs different amounts of
// memory, so the run measures it first (RTCHECK's "M").
class WholeSegment : public ::testing::TestWithParam<Emulator> {};

TEST_P(WholeSegment, RefusesToStartInLessThanAWholeSegment) {
  VORLAN_REQUIRE_DOS(GetParam());
  DosBox box(GetParam());
  const int held = box.programMemoryKib() - 56;
  ASSERT_GT(held, 64) << box.log();

  box.putProgram("VORLAN");
  box.putProgram("SCRDUMP");
  ASSERT_TRUE(box.run({"CLS", "LOADFIX -" + std::to_string(held) + " VORLAN", "SCRDUMP SCREEN.BIN"}))
      << box.log();
  const std::optional<ScreenDump> dump = box.screen("SCREEN.BIN");
  ASSERT_TRUE(dump) << box.log();
  EXPECT_EQ(dump->rowText(0), std::to_string(held) + " kb allocated.") << "LOADFIX took the memory";
  EXPECT_EQ(dump->rowText(1), "Not enough memory: a full 64 KiB segment is needed.");
  EXPECT_FALSE(box.file("PELVORN.CFG"));
  EXPECT_FALSE(box.file("LOADWAD.BAT"));
}

INSTANTIATE_TEST_SUITE_P(Emulators, WholeSegment, ::testing::Values(Emulator::kDosBox, Emulator::kDosBoxX),
                         [](const auto& info) { return std::string(EmulatorName(info.param)); });

// DOS's convention for the usage: VORLAN /? prints DOS's own usage
// (redirected here into a file, CR LF line ends, at most 79 columns), ends
// with errorlevel 0 and
// touches neither the screen's forms nor any file of the launcher.
TEST_F(DosBoxTest, SlashQuestionPrintsTheUsageAndWritesNothing) {
  box.putProgram("VORLAN");
  std::vector<std::string> lines = {"VORLAN /? > USAGE.TXT"};
  for (const std::string& line : box.saveErrorlevel("USAGE.RC")) lines.push_back(line);
  lines.push_back("VORLAN --version > VERSION.TXT");
  run(lines);
  EXPECT_EQ(errorlevel("USAGE.RC"), 0);
  const std::optional<std::string> usage = box.file("USAGE.TXT");
  ASSERT_TRUE(usage) << box.log();
  // DOS's spelling, its errorlevels and its page; nothing of the host's.
  // The words are looked for across the lines' wrapping.
  EXPECT_EQ(usage->rfind("Usage: VORLAN [wad [add-on ...]]\r\n", 0), 0u) << *usage;
  std::string flowing = *usage;
  for (std::size_t end = flowing.find("\r\n"); end != std::string::npos; end = flowing.find("\r\n", end)) {
    flowing.replace(end, 2, " ");
  }
  for (const char* shown :
       {"See VORLAN.TXT (in the package: \\DOC\\VORLAN\\VORLAN.TXT).", "Errorlevels: 0 ", " 8 not enough memory",
        " 9 a processor", " 130 "}) {
    EXPECT_NE(flowing.find(shown), std::string::npos) << shown << " in\n" << *usage;
  }
  for (const char* hostOnly : {"--", "vorlan(1)", "signal", "Exit codes", "vorlan "}) {
    EXPECT_EQ(usage->find(hostOnly), std::string::npos) << hostOnly << " in\n" << *usage;
  }
  std::size_t start = 0;
  for (std::size_t end = usage->find("\r\n"); end != std::string::npos;
       start = end + 2, end = usage->find("\r\n", start)) {
    EXPECT_LE(end - start, 79u) << usage->substr(start, end - start);
  }
  EXPECT_EQ(start, usage->size()) << "every line ends in CR LF";
  const std::string version = box.file("VERSION.TXT").value_or("");
  EXPECT_EQ(version.rfind("Vorlan V1.0\r\nCopyright (C) 2026-2027 The Vorlan developers\r\nLicense MIT: ", 0), 0u)
      << version;
  EXPECT_FALSE(box.file("PELVORN.CFG"));
  EXPECT_FALSE(box.file("LOADWAD.BAT"));
}

// Ctrl-Break as DOS delivers it (INT 23h): held inside a CriticalSection
// until its end, at once elsewhere; either way the run ends with 130.
TEST_F(DosBoxTest, BreakIsHeldWhileFilesAreWrittenAndEndsTheRunWith130) {
  box.putProgram("BRKTEST");
  std::vector<std::string> lines = {"BRKTEST HELD"};
  for (const std::string& line : box.saveErrorlevel("HELD.RC")) lines.push_back(line);
  lines.push_back("BRKTEST OPEN");
  for (const std::string& line : box.saveErrorlevel("OPEN.RC")) lines.push_back(line);
  run(lines);
  EXPECT_EQ(errorlevel("HELD.RC"), 130);
  EXPECT_EQ(box.file("HELD.TXT"), "written whole") << "the file was finished first";
  EXPECT_EQ(errorlevel("OPEN.RC"), 130);
  EXPECT_FALSE(box.file("LOST.TXT")) << "the run went on after the break";
}

// What the byte-by-byte reading finds in the bytes: "0 E<e>M<l>" or "-2",
// as SCANTIME writes it.
std::string ReferenceFinds(const std::string& bytes) {
  std::string copy = bytes.empty() ? std::string(1, '\0') : bytes;
  std::FILE* stream = fmemopen(copy.data(), bytes.size(), "rb");
  char episode = 0;
  char level = 0;
  const std::int16_t result = ReferenceScanLevelCode(stream, episode, level);
  std::fclose(stream);
  if (result != 0) return std::to_string(result);
  return std::string("0 E") + episode + "M" + level;
}

// The scan as the DOS build runs it (its own machine code for the samples,
// its blocks beside the program with the pairs' table or without it, or,
// without memory for them, on its heap) finds what the byte-by-byte
// reading finds: codes at every place around the first read blocks' ends
// of either size, among near misses of every kind, and in random bytes of
// the near misses' alphabet. At DOSBox's default speed (where the scan runs
// at the host's full speed), at a fixed speed, and with LOADFIX leaving the
// program room for the large block but not for the table, and too little
// for the large block.
struct ScanRun {
  const char* name;
  const char* cycles;
  int leaveKib;  // LOADFIX leaves the program this much memory; 0: all
  // Put before each file's name: "" names a file of the current folder,
  // which the scan reads through a file control block; a folder makes it
  // read through the stream's handle.
  const char* folder = "";
};

void PrintTo(const ScanRun& run, std::ostream* out) { *out << run.name; }

class ScanOnDos : public ::testing::TestWithParam<ScanRun> {};

std::vector<std::string> ScanCases() {
  constexpr std::size_t kLargeBlock = 60 * 1024;  // beside the program
  constexpr std::size_t kHeapBlock = 4096;        // on the heap
  std::vector<std::string> files;
  for (std::size_t block : {kHeapBlock, kLargeBlock}) {
    for (std::size_t at : {block - 5, block - 4, block - 3, block - 2, block - 1, block, 2 * block - 2}) {
      files.push_back(std::string(at, 'x') + "E5M6xxxx");
      files.push_back(std::string(at, 'x') + "E5M");
    }
  }
  for (const char* filler : {"E5Mx", "EMM0", "E1M:", "M1E1", "0E1m", "EE5M", "M5E5M"}) {
    std::string bytes;
    while (bytes.size() < 2 * kLargeBlock + 64) bytes += filler;
    files.push_back(bytes);
    for (std::size_t at : {std::size_t{1}, std::size_t{7}, kHeapBlock - 1, 2 * kHeapBlock + 13, kLargeBlock - 2,
                           kLargeBlock + 1}) {
      std::string planted = bytes;
      planted.replace(at, 4, "E2M9");
      files.push_back(planted);
    }
  }
  std::mt19937 random(22);
  const char kAlphabet[] = "EEMM0123456789x\0";
  for (int round = 0; round < 12; ++round) {
    std::string bytes(kHeapBlock / 2 + random() % (2 * kLargeBlock), 'x');
    for (char& byte : bytes) byte = kAlphabet[random() % (sizeof kAlphabet - 1)];
    files.push_back(bytes);
  }
  return files;
}

TEST_P(ScanOnDos, FindsWhatTheByteByByteReadingFinds) {
  VORLAN_REQUIRE_DOS(Emulator::kDosBox);
  Machine machine;
  machine.cycles = GetParam().cycles;
  DosBox box(Emulator::kDosBox, machine);
  const std::vector<std::string> files = ScanCases();
  box.putProgram("SCANTIME");
  std::vector<std::string> lines;
  for (std::size_t k = 0; k < files.size(); ++k) {
    const std::string number = std::to_string(k);
    box.putFile("F" + number + ".WAD", files[k]);
    lines.push_back("SCANTIME scan " + std::string(GetParam().folder) + "F" + number + ".WAD 0 S" + number + ".TXT");
  }
  const int leave = GetParam().leaveKib;
  if (leave > 0) {
    lines.insert(lines.begin(), "RTCHECK MEMCASE.TXT HELD.TXT");
    lines = box.leavingOnly(leave, lines);
  }
  ASSERT_FALSE(lines.empty()) << box.log();
  ASSERT_TRUE(box.run(lines, 300)) << "DOSBox did not end by itself:\n" << box.log();
  if (leave > 0) {
    const std::string held = box.file("HELD.TXT").value_or("");
    ASSERT_EQ(held.rfind("memory ", 0), 0u) << held;
    const int kib = std::atoi(held.c_str() + 7);
    EXPECT_TRUE(kib >= 64 && kib <= leave) << held << "LOADFIX held the rest";
  }
  int found = 0;
  for (std::size_t k = 0; k < files.size(); ++k) {
    const std::optional<std::string> result = box.file("S" + std::to_string(k) + ".TXT");
    ASSERT_TRUE(result) << "file " << k << "\n" << box.log();
    const std::vector<std::string> words = Lines(*result);
    ASSERT_EQ(words.size(), 1u);
    // The ticks first, then what was found.
    const std::string finds = words[0].substr(words[0].find(' ') + 1);
    EXPECT_EQ(finds, ReferenceFinds(files[k])) << "file " << k;
    found += finds[0] == '0' ? 1 : 0;
  }
  EXPECT_GT(found, 10);
}

INSTANTIATE_TEST_SUITE_P(Runs, ScanOnDos,
                         ::testing::Values(ScanRun{"CyclesAuto", "auto", 0}, ScanRun{"Cycles20000", "fixed 20000", 0},
                                           // The segment and 80 KiB: a large block, no table.
                                           ScanRun{"NoRoomForThePairs", "auto", 64 + 80},
                                           // The segment and 32 KiB: the heap's block.
                                           ScanRun{"LittleMemory", "auto", 64 + 32},
                                           ScanRun{"NamedWithAFolder", "auto", 0, ".\\"},
                                           ScanRun{"NamedWithAFolderInLittleMemory", "auto", 64 + 32, ".\\"}),
                         RowName());

// At DOSBox's default speed (cycles=auto) the program runs as real-mode
// programs do, at about 3000 cycles a millisecond, until the scan begins:
// then DOSBox switches to its full speed, as its log says. The first form
// alone leaves the speed as it is.
TEST(DosBoxSpeed, GoesToFullSpeedForTheScanNotBefore) {
  VORLAN_REQUIRE_DOS(Emulator::kDosBox);
  constexpr const char* kSwitched = "DOSBox switched to max cycles";
  Machine machine;
  machine.cycles = "auto";
  for (const bool scanned : {false, true}) {
    DosBox box(Emulator::kDosBox, machine);
    box.putProgram("VORLAN");
    box.putFile("SAMPLE.WAD", std::string("PWAD\x01\0\0\0\x0c\0\0\0\x0c\0\0\0\0\0\0\0E2M4\0\0\0\0", 28));
    // Esc on the first form, or Enter and then Esc on the second.
    box.putFile("KEYS.IN", scanned ? "\r\x1b" : "\x1b");
    std::vector<std::string> lines = {"VORLAN SAMPLE.WAD < KEYS.IN"};
    for (const std::string& line : box.saveErrorlevel("RC.TXT")) lines.push_back(line);
    ASSERT_TRUE(box.run(lines)) << box.log();
    EXPECT_EQ(box.errorlevel(), 1) << box.log();
    EXPECT_EQ(box.log().find(kSwitched) != std::string::npos, scanned) << (scanned ? "after a scan" : "first form alone")
                                                                        << "\n" << box.log();
  }
}

// VORLAN reads a WAD of the current folder through a file control block,
// which DOSBox does not charge as it charges a handle's reads, and one
// named with a folder through its handle: KEYAFTER, resident over INT 21h,
// counts the block reads of each run, and of them the FCB's. The WAD is
// three 60 KiB blocks and a little, its header and directory too small to
// count as block reads.
TEST(DosBoxReads, AWadOfTheCurrentFolderThroughAnFcbOneWithAFolderThroughItsHandle) {
  VORLAN_REQUIRE_DOS(Emulator::kDosBox);
  DosBox box(Emulator::kDosBox);
  box.putProgram("VORLAN");
  box.putProgram("KEYAFTER");
  constexpr std::uint32_t kBytes = 3 * 60 * 1024 + 100;
  std::string wad = std::string("PWAD\x01\0\0\0", 8);
  const std::uint32_t directory = kBytes - 16;
  for (int shift = 0; shift < 32; shift += 8) wad += static_cast<char>((directory >> shift) & 0xFF);
  wad += std::string(directory - wad.size(), 'x');
  wad += std::string("\x0c\0\0\0\0\0\0\0E1M1\0\0\0\0", 16);
  ASSERT_EQ(wad.size(), kBytes);
  box.putFile("GAME.WAD", wad);
  box.putFile("KEYS.IN", "\r\x1b");  // Enter on the first form, Esc on the second
  ASSERT_TRUE(box.run({"KEYAFTER", "VORLAN GAME.WAD < KEYS.IN", "KEYAFTER COUNTS PLAIN.TXT",
                       "VORLAN .\\GAME.WAD < KEYS.IN", "KEYAFTER COUNTS FOLDER.TXT"}))
      << box.log();
  // Three whole blocks, then the one that ends short at the end of the
  // file; the stream asks once more, for the end.
  EXPECT_EQ(box.file("PLAIN.TXT"), "4 4\r\n") << box.log();
  EXPECT_EQ(box.file("FOLDER.TXT"), "5 0\r\n") << box.log();
}

// Keys that come while VORLAN.COM scans a WAD with no level code: 1 GiB of
// holes where a key is to end the wait (nothing else ends it so soon), the
// speed's own size where the keys are for the second form. KEYAFTER types
// them into the BIOS keyboard buffer after so many block reads, Enter for
// the first form at once. Whatever ends the run takes every key up to and
// including its own out of the buffer and leaves DOS no break: BIOSKEYS,
// run right after, finds the keys typed behind it, the BIOS's break flag
// clear and INT 1Bh as it was before.
struct TypedDuringScan {
  const char* name;
  std::vector<std::string> keys;  // KEYAFTER's arguments after 0:1C0D
  int exitCode;
  const char* batch;  // LOADWAD.BAT at the end; null: none
  const char* left = "keys";  // what BIOSKEYS finds in the buffer
};

void PrintTo(const TypedDuringScan& row, std::ostream* out) { *out << row.name; }

const TypedDuringScan kTypedDuringScan[] = {
    {"EscEndsTheRunWithOne", {"20:011B"}, 1, nullptr},
    {"CtrlCEndsTheRunWith130", {"20:2E03"}, 130, nullptr},
    {"CtrlCBehindOtherKeysStillEndsIt", {"20:1E61", "21:2E03"}, 130, nullptr},
    {"CtrlBreakEndsTheRunWith130", {"20:0000"}, 130, nullptr},
    // Tab, End, Backspace, 5 and Enter wait for the second form: level 5.
    {"OtherKeysWaitForTheSecondFormInOrder", {"10:0F09", "20:4F00", "30:0E08", "40:0635", "50:1C0D"}, 0,
     "SERsetup -COM2 -SKILL 1 -WARP 1 5 -FILE BIG.WAD    "},
    // The keys typed behind the one that ends the run are the shell's.
    {"KeysBehindTheEscStayInTheBuffer", {"20:1E61", "20:011B", "20:2D78", "20:1579"}, 1, nullptr,
     "keys 2D78 1579"},
    {"KeysBehindCtrlCStayInTheBuffer", {"20:1E61", "20:2E03", "20:2D78"}, 130, nullptr, "keys 2D78"},
    // Ctrl-Break itself empties the buffer of the keys before it.
    {"KeysBehindCtrlBreakStayInTheBuffer", {"20:1E61", "20:0000", "20:2D78"}, 130, nullptr, "keys 2D78"},
    // More keys than the BIOS buffer (15) and the program's queue hold:
    // those that do not fit are dropped, never the Esc behind them.
    {"EscBehindFortyKeysEndsTheRun", {"20:1E61*40", "20:011B"}, 1, nullptr},
    {"EscBehindFortyKeysWithAnEnterEndsTheRun", {"20:1E61*10", "20:1C0D", "20:1E61*29", "20:011B"}, 1,
     nullptr},
};

// The emulator's speed, and a WAD long enough that the scan goes on for
// well over a second after the last key (the keyboard is looked at about
// four times a second): DOSBox's default, at which the program runs at the
// host's full speed, and a fixed speed of about a 386SX.
struct ScanSpeed {
  const char* name;
  const char* cycles;
  std::size_t wadBytes;
};

void PrintTo(const ScanSpeed& speed, std::ostream* out) { *out << speed.name; }

const ScanSpeed kScanSpeeds[] = {
    {"CyclesAuto", "auto", std::size_t{64} << 20},
    {"Cycles3000", "fixed 3000", std::size_t{6} << 20},
};

class DosBoxKeysDuringScan : public ::testing::TestWithParam<std::tuple<ScanSpeed, TypedDuringScan>> {};

TEST_P(DosBoxKeysDuringScan, ActAsTheyWouldOnTheHost) {
  VORLAN_REQUIRE_DOS(Emulator::kDosBox);
  const auto& [speed, row] = GetParam();
  Machine machine;
  machine.cycles = speed.cycles;
  DosBox box(Emulator::kDosBox, machine);
  box.putProgram("VORLAN");
  box.putProgram("KEYAFTER");
  box.putProgram("BIOSKEYS");
  box.putProgram("SCRDUMP");
  if (row.batch == nullptr) {
    box.putFile("BIG.WAD", "");
    ASSERT_EQ(truncate(box.path("BIG.WAD").c_str(), off_t{1} << 30), 0);
  } else {
    box.putFile("BIG.WAD", std::string(speed.wadBytes, 'x'));
  }
  std::string typing = "KEYAFTER 0:1C0D";
  for (const std::string& key : row.keys) typing += " " + key;
  std::vector<std::string> lines = {"BIOSKEYS BEFORE.TXT", typing, "VORLAN BIG.WAD"};
  for (const std::string& line : box.saveErrorlevel("RC.TXT")) lines.push_back(line);
  lines.push_back("BIOSKEYS AFTER.TXT");
  lines.push_back("SCRDUMP SCREEN.BIN");
  ASSERT_TRUE(box.run(lines)) << "DOSBox did not end by itself:\n" << box.log();
  EXPECT_EQ(box.errorlevel(), row.exitCode) << box.log();
  if (row.batch == nullptr) {
    EXPECT_FALSE(box.file("LOADWAD.BAT"));
    EXPECT_FALSE(box.file("PELVORN.CFG"));
    const std::optional<ScreenDump> screen = box.screen("SCREEN.BIN");
    ASSERT_TRUE(screen);
    for (int y = 0; y < 25; ++y) {
      EXPECT_EQ(screen->rowText(y).find("Enter N.0 Players"), std::string::npos) << "the second form came up";
    }
  } else {
    EXPECT_EQ(box.file("LOADWAD.BAT"), row.batch);
  }
  const std::vector<std::string> before = Lines(box.file("BEFORE.TXT").value_or(""));
  const std::vector<std::string> after = Lines(box.file("AFTER.TXT").value_or(""));
  ASSERT_EQ(before.size(), 3u) << box.log();
  ASSERT_EQ(after.size(), 3u) << box.log();
  EXPECT_EQ(after[0], row.left);
  EXPECT_EQ(after[1], "break 0") << "DOS is left a break to act on";
  EXPECT_EQ(after[2], before[2]) << "INT 1Bh was not put back";
}

INSTANTIATE_TEST_SUITE_P(Keys, DosBoxKeysDuringScan,
                         ::testing::Combine(::testing::ValuesIn(kScanSpeeds), ::testing::ValuesIn(kTypedDuringScan)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace

namespace {

// The DOS user's page that make dos writes: CR LF line ends, at most 79
// columns, ASCII only (shown as is by code page 437), and the linking
// steps DOSBox users need.
TEST(DosUsersPage, IsADosTextFileThatTellsHowToLink) {
  std::ifstream in(DosBox::BuildFolder() + "/VORLAN.TXT", std::ios::binary);
  if (!in) GTEST_FAIL() << "the DOS build is missing (no VORLAN.TXT in " << DosBox::BuildFolder() << "): run make dos";
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int line = 1;
  int column = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\r') {
      ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "a CR without LF on line " << line;
      continue;
    }
    if (byte == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "an LF without CR on line " << line;
      ++line;
      column = 0;
      continue;
    }
    ASSERT_TRUE(byte >= 32 && byte < 127) << "byte " << int{byte} << " on line " << line;
    ASSERT_LE(++column, 79) << "line " << line;
  }
  for (const char* needed : {"IPXNET STARTSERVER", "IPXNET CONNECT", "ipx=true", "serial1=nullmodem",
                             "server:", "LOADWAD", "130"}) {
    EXPECT_NE(text.find(needed), std::string::npos) << needed;
  }
}

}  // namespace

namespace {

// HACKING.md's segment map is the one make dos printed when it linked
// VORLAN.COM (build-dos/SEGMENTS.md): a layout that moved makes it stale.
TEST(DosSegmentMap, InTheDevelopersGuideIsTheOneLinked) {
  std::ifstream linked(DosBox::BuildFolder() + "/SEGMENTS.md", std::ios::binary);
  if (!linked) GTEST_FAIL() << "the DOS build is missing (no SEGMENTS.md in " << DosBox::BuildFolder() << "): run make dos";
  const std::string rows((std::istreambuf_iterator<char>(linked)), std::istreambuf_iterator<char>());
  std::ifstream page(VORLAN_HACKING, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  const std::string begin = "<!-- segment map -->\n";
  const std::size_t start = text.find(begin);
  const std::size_t end = text.find("<!-- end of the segment map -->");
  ASSERT_TRUE(start != std::string::npos && end != std::string::npos) << "no segment map in HACKING.md";
  EXPECT_EQ(text.substr(start + begin.size(), end - start - begin.size()), rows)
      << "HACKING.md's segment map is stale: write it anew with\n  cmake -DPAGE=HACKING.md -DOUTPUT="
      << DosBox::BuildFolder() << "/SEGMENTS.md -P dos/segment_map.cmake";
}

}  // namespace
