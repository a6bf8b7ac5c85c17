// The flows of a whole run, each made twice from the same key script: by
// VORLAN.COM in DOSBox (keys on a redirected standard input, then SCRDUMP)
// and by the host build on the memory console. The text page, the cursor,
// both files and the exit code must be the same byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory/memory.h"
#include "launcher/forms.h"
#include "launcher/run.h"
#include "launcher/vorlan.h"
#include "tests/support/dosbox.h"
#include "tests/support/folder_entries.h"
#include "tests/support/full_disk.h"
#include "tests/support/host_flow.h"
#include "tests/support/key_script.h"
#include "tests/support/row_name.h"

namespace {

// A PWAD with one lump, the map marker E2M4, as `make run` makes it.
const std::string kSampleWad("PWAD\x01\0\0\0\x0c\0\0\0\x0c\0\0\0\0\0\0\0E2M4\0\0\0\0", 28);
// A WAD whose only lump's name is no level code.
const std::string kNoCodeWad("PWAD\x01\0\0\0\x0c\0\0\0\x0c\0\0\0\0\0\0\0DEMO1\0\0\0", 28);
// A main data file ("IWAD") whose one lump is the map marker E1M1.
const std::string kMainDataWad("IWAD\x01\0\0\0\x0c\0\0\0\x0c\0\0\0\0\0\0\0E1M1\0\0\0\0", 28);
const std::string kSavedSettings("\x01\x00\xff\xff\x03\x00\xff\xff\x03\x00", 10);

struct Flow {
  const char* name;
  std::vector<std::string> arguments;
  const char* keys;  // a key script, as tests/support/key_script.h reads it
  FlowFolder folder;
  int exitCode;       // what both builds must end with
  const char* batch;  // the line both must write; null: no LoadWad.bat
  const char* shown;  // a text both must leave on the screen
  const char* absent = nullptr;  // a text neither may leave there
  const char* alsoShown = nullptr;  // a second text both must leave
};

void PrintTo(const Flow& flow, std::ostream* out) { *out << flow.name; }

FlowFolder WithSample(FlowFolder folder = {}) {
  folder.files["SAMPLE.WAD"] = kSampleWad;
  return folder;
}

const Flow kFlows[] = {
    {"BothFormsAcceptedSerial", {"SAMPLE.WAD"}, "{ENTER}{ENTER}", WithSample(),
     0, "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE SAMPLE.WAD    ", "Couldn't Load Config File !"},
    {"IpxWithDeathmatch",
     {"SAMPLE.WAD", "ADDON.WAD"},
     "{ENTER}{TAB}{TAB}{END}{BS}4{TAB}{END}{BS}-1{TAB}{TAB}{END}{BS}-1{TAB}{END}{BS}4{ENTER}",
     WithSample(),
     0, "IPXsetup -NODES 4 -SKILL 4 -DEATHMATCH -WARP 2 4 -FILE SAMPLE.WAD ADDON.WAD   ", "Enter -1 For Death Match     :     -1"},
    {"EscOnTheFirstForm", {"SAMPLE.WAD"}, "{ESC}", WithSample(),
     1, nullptr, "Enter Wad Additon 3"},
    // The keys run out at the second form: the end of the input is Esc.
    {"InputEndsAtTheSecondForm", {"SAMPLE.WAD"}, "{ENTER}{TAB}7", WithSample(),
     1, nullptr, "Current Level                :     74"},
    {"EscOnTheSecondForm", {}, "SAMPLE.WAD{ENTER}{ESC}", WithSample(),
     1, nullptr, "Enter N.0 Players For IPX    :     2"},
    {"UnopenableWadThenACorrectedName",
     {},
     "NOPE.WAD{ENTER}{HOME}{DEL}{DEL}{DEL}{DEL}SAMPLE{ENTER}{ENTER}",
     WithSample(),
     0, "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE SAMPLE.WAD    ", "Current Episode              :     2"},
    {"WadWithNoLevelCode", {"NOCODE.WAD"}, "{ENTER}{ENTER}", FlowFolder{{{"NOCODE.WAD", kNoCodeWad}}, {}, {}},
     0, "SERsetup -COM2 -SKILL 1 -WARP 1 1 -FILE NOCODE.WAD    ", "Couldn't Find Level Code. Set To Defaults Of E 1 M 1."},
    {"ShortSettingsFile",
     {"SAMPLE.WAD"},
     "{ENTER}{ENTER}",
     WithSample(FlowFolder{{{"Pelvorn.CFG", std::string("\x03\x00\xff\xff", 4)}}, {}, {}}),
     0, "SERsetup -COM3 -SKILL 1 -DEATHMATCH -WARP 2 4 -FILE SAMPLE.WAD    ", "Enter Com Port               :     3"},
    {"ReadOnlySettingsFile",
     {"SAMPLE.WAD"},
     "{ENTER}{TAB}{TAB}{END}{BS}5{ENTER}",
     WithSample(FlowFolder{{{"Pelvorn.CFG", kSavedSettings}}, {}, {"Pelvorn.CFG"}}),
     0, "IPXsetup -NODES 3 -SKILL 5 -DEATHMATCH -WARP 2 4 -FILE SAMPLE.WAD    ", "Couldn't Save Config File !"},
    // The whole drive is read-only: neither file can be made. (Only
    // DOSBox-X runs this: DOSBox 0.74 ignores a read-only mount.)
    {"ReadOnlyDrive", {"SAMPLE.WAD"}, "{ENTER}{ENTER}", WithSample(FlowFolder{{}, {}, {}, true}),
     2, nullptr, "Couldn't Write LoadWad.bat File!", nullptr, "Couldn't Save Config File !"},
    // The disk has no room left: DOSBox takes the writes into a cache and
    // fails only when it writes them out, when every call has said it
    // wrote. The old files stay whole, and both messages say nothing was
    // written. (DOSBox-X gets the folder as a FAT image of its own.)
    {"FullDisk", {"SAMPLE.WAD"}, "{ENTER}{ENTER}",
     WithSample(FlowFolder{{{"LoadWad.bat", "old line"}, {"Pelvorn.CFG", kSavedSettings}}, {}, {}, false, true}),
     2, "old line", "Couldn't Write LoadWad.bat File!", nullptr, "Couldn't Save Config File !"},
    {"LoadWadBatIsAFolder", {"SAMPLE.WAD"}, "{ENTER}{ENTER}", WithSample(FlowFolder{{}, {"LoadWad.bat"}, {}}),
     2, nullptr, "Couldn't Write LoadWad.bat File!"},
    // A wildcard name is refused before anything opens it; Esc there
    // clears the message line.
    {"WildcardNameRefused", {}, "BAD*NAME?.WAD{ENTER}{ESC}", WithSample(),
     1, nullptr, "Enter Wad File Name                BAD*NAME?.WAD"},
    {"NameThatIsNoDosPathThenACorrectedOne",
     {},
     "C:\\NO\\SUCH\\FOLDER\\A.WAD{ENTER}{END}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}"
     "{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}SAMPLE.WAD{ENTER}{ENTER}",
     WithSample(),
     0, "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE SAMPLE.WAD    ", "Current Level                :     4"},
    // Each refused name becomes current in turn; the fix typed there lands
    // in it. The names are typed: DOS's command line would split them.
    {"RefusedSeparatorsWildcardsAndQuotesThenFixed",
     {"SAMPLE.WAD"},
     "{TAB}A,B.WAD{TAB}C;D.WAD{TAB}\"E\"=?*.WAD{ENTER}{HOME}{DEL}{DEL}{ENTER}{HOME}{DEL}{DEL}"
     "{ENTER}{HOME}{DEL}{DEL}{DEL}{DEL}{DEL}{DEL}F{ENTER}{ENTER}",
     WithSample(),
     0, "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE SAMPLE.WAD B.WAD D.WAD F.WAD ", "Can't Open B.WAD D.WAD F.WAD"},
    // DOS would open the console for CON.WAD and read the keys as the WAD.
    {"RefusedDevicesAndAnOptionThenFixed",
     {},
     "CON.WAD{TAB}c:\\x\\nul{TAB}-NET.WAD{TAB}clock${ENTER}{HOME}{DEL}{DEL}{DEL}SAMPLE{ENTER}"
     "{END}{BS}{ENTER}{HOME}{DEL}{ENTER}{END}{BS}{ENTER}{ENTER}",
     WithSample(),
     0, "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE SAMPLE.WAD c:\\x\\nu NET.WAD clock ", "Enter Wad Additon 3                clock"},
    // DOS takes a device's name with its colon as the device too.
    {"DeviceWithItsColonThenFixed", {"SAMPLE.WAD", "NUL:"}, "{ENTER}{END}{BS}{BS}{ENTER}{ENTER}", WithSample(),
     0, "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE SAMPLE.WAD NU   ", "Can't Open NU"},
    // And with its colon before an extension.
    {"DeviceWithItsColonAndAnExtensionThenFixed", {"SAMPLE.WAD", "CON:.WAD"},
     "{ENTER}{END}{BS}{BS}{BS}{BS}{BS}X{ENTER}{ENTER}", WithSample(),
     0, "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE SAMPLE.WAD CONX   ", "Can't Open CONX"},
    // "0-" in the deathmatch, then "2-" in the COM port: each is refused and
    // becomes current.
    {"NumbersThatAreNotWholeThenFixed",
     {"SAMPLE.WAD"},
     "{ENTER}{TAB}{TAB}{TAB}{END}-{TAB}{END}-{ENTER}{END}{BS}{BS}-1{ENTER}{END}{BS}{BS}3{ENTER}",
     WithSample(),
     0, "SERsetup -COM3 -SKILL 1 -DEATHMATCH -WARP 2 4 -FILE SAMPLE.WAD    ", "Enter Com Port               :     3"},
    // An emptied number field is the number 0.
    {"EmptiedComPortIsZero", {"SAMPLE.WAD"}, "{ENTER}{TAB}{TAB}{TAB}{TAB}{HOME}{DEL}{ENTER}", WithSample(),
     0, "SERsetup -COM0 -SKILL 1 -WARP 2 4 -FILE SAMPLE.WAD    ", "Enter -1 For IPX, 0 For NULL :     0"},
    // DOS would split the batch line at , ; = in the episode and level as in
    // a name: each is refused and becomes current.
    {"SeparatorsInEpisodeAndLevelThenFixed",
     {"SAMPLE.WAD"},
     "{ENTER}{END}{BS}%,{TAB}{END}{BS};={ENTER}{END}{BS}{BS}3{ENTER}{END}{BS}{BS}5{ENTER}",
     WithSample(),
     0, "SERsetup -COM2 -SKILL 1 -WARP 3 5 -FILE SAMPLE.WAD    ", "Current Level                :     5"},
    {"MapNamedWithLeadingZerosIsHeld", {"SAMPLE.WAD"}, "{ENTER}{HOME}0{TAB}{HOME}0{ENTER}", WithSample(),
     0, "SERsetup -COM2 -SKILL 1 -WARP 02 04 -FILE SAMPLE.WAD    ", "Current Level                :     04",
     "In The Wads"},
    {"MapOfTheGamesOwn", {"SAMPLE.WAD"}, "{ENTER}{END}{BS}4{TAB}{END}{BS}1{ENTER}", WithSample(),
     0, "SERsetup -COM2 -SKILL 1 -WARP 4 1 -FILE SAMPLE.WAD    ", "E4M1 Is Not In The Wads: The Game's Own Map Is Played"},
    {"MapMissingFromAMainDataFile", {"MAIN.WAD"}, "{ENTER}{END}{BS}3{ENTER}",
     FlowFolder{{{"MAIN.WAD", kMainDataWad}}, {}, {}},
     0, "SERsetup -COM2 -SKILL 1 -WARP 3 1 -FILE MAIN.WAD    ", "E3M1 Does Not Exist In The Wads Or The Game's Own Data!"},
    // Started on a screen cleared in light grey on blue, the run blanks in
    // that colour and the message line goes back to it.
    {"StartsInTheColourUnderTheCursor", {"SAMPLE.WAD"}, "{ENTER}{ENTER}",
     WithSample(FlowFolder{{}, {}, {}, false, false, 0x17}),
     0, "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE SAMPLE.WAD    ", "Current Episode              :     2"},
    {"FiveArgumentsAndAPercent",
     {"SAMPLE.WAD", "100%.WAD", "B.WAD", "C.WAD", "IGNORED.WAD"},
     "{ENTER}{ENTER}",
     WithSample(),
     0, "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE SAMPLE.WAD 100%%.WAD B.WAD C.WAD ", "Enter Wad Additon 1                100%.WAD"},
};

// This file is built twice: flows_test runs the DOS side in DOSBox 0.74,
// flows_dosbox_x_test in DOSBox-X, which also plays other PCs and types
// keys as key events.
#ifdef VORLAN_FLOWS_ON_DOSBOX_X
constexpr Emulator kEmulator = Emulator::kDosBoxX;
#else
constexpr Emulator kEmulator = Emulator::kDosBox;
#endif

class DosFlow : public ::testing::TestWithParam<Flow> {
 protected:
  void SetUp() override { VORLAN_REQUIRE_DOS(kEmulator); }
};

// The characters of the page, row after row, each row ended by '\n'.
std::string PageText(const std::string& page) {
  std::string text;
  for (std::size_t at = 0; at < page.size(); at += 2) {
    text += page[at];
    if (at % 160 == 158) text += '\n';
  }
  return text;
}

std::string Cell(const std::string& page, std::size_t at) {
  char text[64];
  const int x = static_cast<int>(at / 2 % 80);
  const int y = static_cast<int>(at / 160);
  std::snprintf(text, sizeof text, "cell (%d, %d) %s: DOS %02X, host", x, y,
                at % 2 == 0 ? "character" : "colour", static_cast<unsigned char>(page[at]));
  return text;
}

// How the DOS side gets the flow's keys.
enum class KeysBy : std::uint8_t { kRedirectedInput, kKeyEvents };

// Whether the flow runs on a drive of its own, E:.
bool OnMedium(const Flow& flow) { return flow.folder.readOnlyFolder || flow.folder.fullDisk; }

// Puts the flow's folder, PROGRAM and its keys into the box; the command
// line that runs the flow there. The folder is C:\ itself, or its
// `subFolder` when one is named; a read-only folder becomes the box's
// read-only medium, drive E:, which the flow runs on; so does a full disk,
// mounted there as `disk`. The program, its keys and what the batch writes
// stay in C:\.
std::string PutFlow(DosBox& box, const Flow& flow, const std::vector<std::int16_t>& keys,
                    const std::string& program, KeysBy keysBy, std::optional<FullDisk>* disk = nullptr,
                    const std::string& subFolder = "") {
  const bool onMedium = OnMedium(flow);
  if (onMedium) box.mountMedium();
  if (flow.folder.fullDisk && disk != nullptr) {
    disk->emplace(box.path(DosBox::kMedium));
    EXPECT_TRUE((*disk)->mounted()) << (*disk)->why();
  }
  std::string where = onMedium ? std::string(DosBox::kMedium) + "/" : "";
  if (!subFolder.empty()) {
    std::filesystem::create_directory(box.path(subFolder));
    where = subFolder + "/";
  }
  for (const auto& [name, bytes] : flow.folder.files) box.putFile(where + name, bytes);
  if (disk != nullptr && *disk) {
    EXPECT_TRUE((*disk)->fill()) << "the disk did not fill";
  }
  for (const std::string& name : flow.folder.folders) std::filesystem::create_directory(box.path(where + name));
  for (const std::string& name : flow.folder.readOnly) {
    const std::string file = subFolder.empty() ? name : where + name;
    EXPECT_TRUE(box.makeReadOnly(file)) << file;
  }
  box.putProgram(program);
  box.putFile("KEYS.IN", KeyBytes(keys));
  if (keysBy == KeysBy::kKeyEvents) box.typeKeys(keys);
  const bool awayFromTheRoot = onMedium || !subFolder.empty();
  std::string command = (awayFromTheRoot ? "C:\\" : "") + program;
  for (std::string argument : flow.arguments) {
    // A batch line hands "%%" over as one '%'.
    for (std::size_t at = argument.find('%'); at != std::string::npos; at = argument.find('%', at + 2)) {
      argument.insert(at, "%");
    }
    command += " " + argument;
  }
  if (keysBy == KeysBy::kKeyEvents) return command;
  return command + (awayFromTheRoot ? " < C:\\KEYS.IN" : " < KEYS.IN");
}

// Clears the box's screen in the flow's colour before the run, through the
// emulator's ANSI console (white on blue: ESC[0;37;44m, then ESC[2J); the
// command line that does it, or none for the light grey on black the
// screen starts in.
std::optional<std::string> ColourTheScreen(DosBox& box, std::uint8_t colour) {
  if (colour == 0x07) return std::nullopt;
  // ANSI numbers the colours red first where the PC has blue first.
  constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  char codes[40];
  std::snprintf(codes, sizeof codes, "\x1b[0;%d;%dm\x1b[2J", 30 + kAnsiOfPc[colour & 0x07],
                40 + kAnsiOfPc[colour >> 4 & 0x07]);
  box.putFile("COLOUR.TXT", codes);
  return "TYPE COLOUR.TXT";
}

// What MEMUSE wrote after a run: the heap's high-water mark beside the
// smallest heap the linker script allows (the scan's block in it), the
// stack's deepest use beside the stack.
struct MemoryUse {
  unsigned long heapPeak = 0, smallestHeap = 0, scanBlock = 0, stackPeak = 0, stack = 0;
};

std::optional<MemoryUse> ReadMemoryUse(const std::optional<std::string>& text) {
  MemoryUse use;
  if (!text || std::sscanf(text->c_str(), "heap %lu of %lu block %lu stack %lu of %lu", &use.heapPeak,
                           &use.smallestHeap, &use.scanBlock, &use.stackPeak, &use.stack) != 5) {
    return std::nullopt;
  }
  return use;
}

// The margins that the layout in dos/com.ld keeps above the peaks: the
// stack's deepest use times 1.5 for interrupt handlers and the paths no
// flow takes, the heap's high-water mark plus room for one more form-sized
// piece.
constexpr unsigned long kStackMarginPercent = 150;
constexpr unsigned long kHeapMarginBytes = 1024;

// The lines that run the flow by MEMUSE (VORLAN's run, then its memory
// use written into MEMORY.TXT) in `subFolder` of C:\ ("" for C:\ itself),
// on a copy of the flow's folder of its own, its errorlevel in RC.TXT there.
std::vector<std::string> PutMemoryRun(DosBox& box, const Flow& flow, const std::string& subFolder) {
  std::vector<std::string> lines;
  if (!subFolder.empty()) lines.push_back("CD " + subFolder);
  lines.push_back(PutFlow(box, flow, KeyScript(flow.keys), "MEMUSE", KeysBy::kRedirectedInput, nullptr, subFolder));
  for (const std::string& line : box.saveErrorlevel("RC.TXT")) lines.push_back(line);
  if (!subFolder.empty()) lines.push_back("CD \\");
  return lines;
}

// The run by MEMUSE left room: its peak use of the heap and of the stack,
// with the margin, fits what the layout gives. Its exit code and
// LoadWad.bat show that it took the flow's path.
void ExpectMemoryWithinMargins(const DosBox& box, const Flow& flow, const std::string& subFolder) {
  const std::string where = subFolder.empty() ? "" : subFolder + "/";
  EXPECT_EQ(box.errorlevel(where + "RC.TXT"), flow.exitCode) << "MEMUSE's exit code";
  EXPECT_EQ(box.file(where + "LOADWAD.BAT"), flow.batch ? std::optional<std::string>(flow.batch) : std::nullopt)
      << "MEMUSE's LoadWad.bat";
  const std::optional<std::string> text = box.file(where + "MEMORY.TXT");
  const std::optional<MemoryUse> use = ReadMemoryUse(text);
  ASSERT_TRUE(use) << text.value_or("no MEMORY.TXT");
  if (flow.batch != nullptr) {
    EXPECT_GT(use->heapPeak, use->scanBlock) << "a written batch follows a scan";
  }
  EXPECT_LE(use->heapPeak + kHeapMarginBytes, use->smallestHeap)
      << *text << "the heap's reserve in dos/com.ld is too small";
  EXPECT_GT(use->stackPeak, 0u);
  EXPECT_LE(use->stackPeak * kStackMarginPercent / 100, use->stack)
      << *text << "STACK_BYTES in dos/com.ld is too small";
}

// Runs the flow by MEMUSE alone in a session of its own.
void ExpectMemoryRunWithinMargins(const Flow& flow) {
  DosBox box(kEmulator, Machine{});
  const std::vector<std::string> lines = PutMemoryRun(box, flow, "");
  ASSERT_TRUE(box.run(lines)) << "DOSBox did not end by itself:\n" << box.log();
  ExpectMemoryWithinMargins(box, flow, "");
}

// Whether the session also measures the flow's memory use.
enum class Memory : std::uint8_t { kNotMeasured, kMeasured };

// Where MEMUSE runs the flow in the flow's own session.
constexpr const char* kMemoryFolder = "MEM";

// Runs the flow on the host and in the emulator, and compares what both
// leave.
// With the memory measured, MEMUSE runs the flow once more in the same
// session, after the screen is kept, on a copy of the flow's folder (MEMUSE
// writes MEMORY.TXT in the current folder, so not on a read-only or full
// drive). With `leaveKib`, LOADFIX holds all but that much of the memory
// DOS gives a program while the flow runs.
void ExpectTheHostBuildByteForByte(const Flow& flow, const Machine& machine, KeysBy keysBy,
                                   Memory memory = Memory::kNotMeasured, int leaveKib = 0) {
  const bool onMedium = OnMedium(flow);
  const bool measure = memory == Memory::kMeasured && !onMedium;
  const char* notCompared = nullptr;
  if (kEmulator == Emulator::kDosBoxX && !flow.folder.readOnly.empty()) {
    notCompared = "DOSBox-X's FAT drive lets a program open a read-only file for writing "
                  "(DOS refuses it: access denied)";
  }
  if (kEmulator == Emulator::kDosBox && flow.folder.readOnlyFolder) {
    notCompared = "DOSBox 0.74 ignores a read-only mount (mount -ro): DOS writes on such a drive";
  }
  if (kEmulator == Emulator::kDosBoxX && flow.folder.fullDisk) {
    notCompared = "DOSBox-X gets the folder as a FAT image of its own: a full host disk never reaches it";
  }
  if (notCompared != nullptr) {
    if (measure) ExpectMemoryRunWithinMargins(flow);
    GTEST_SKIP() << notCompared << (measure ? "; its memory use was measured" : "");
  }
  const std::vector<std::int16_t> keys = KeyScript(flow.keys);
  const FlowOutcome host = RunFlowOnHost(flow.folder, flow.arguments, keys);
  if (flow.folder.fullDisk && host.exitCode == -1) {
    GTEST_SKIP() << "a full disk is a tmpfs the test mounts, which needs root (CAP_SYS_ADMIN)";
  }
  // The cells the run leaves blank keep the start colour to the end.
  EXPECT_EQ(static_cast<std::uint8_t>(host.page.back()), flow.folder.screenColour) << "host build";

  DosBox box(kEmulator, machine);
  std::optional<FullDisk> disk;
  box.putProgram("SCRDUMP");
  std::vector<std::string> lines;
  if (const auto colour = ColourTheScreen(box, flow.folder.screenColour)) lines.push_back(*colour);
  if (onMedium) lines.push_back("E:");
  lines.push_back(PutFlow(box, flow, keys, "VORLAN", keysBy, &disk));
  for (const std::string& line : box.saveErrorlevel(onMedium ? "C:\\RC.TXT" : "RC.TXT")) lines.push_back(line);
  if (onMedium) lines.push_back("C:");
  lines.push_back("SCRDUMP SCREEN.BIN");
  if (measure) {
    for (const std::string& line : PutMemoryRun(box, flow, kMemoryFolder)) lines.push_back(line);
  }
  if (leaveKib > 0) lines = box.leavingOnly(leaveKib, lines);
  ASSERT_FALSE(lines.empty()) << box.log();
  ASSERT_TRUE(box.run(lines)) << "DOSBox did not end by itself:\n" << box.log();
  if (measure) ExpectMemoryWithinMargins(box, flow, kMemoryFolder);

  EXPECT_EQ(host.exitCode, flow.exitCode) << "host build";
  if (flow.batch == nullptr) {
    EXPECT_FALSE(host.batch) << "host build";
  } else {
    EXPECT_EQ(host.batch, flow.batch) << "host build";
  }
  EXPECT_NE(PageText(host.page).find(flow.shown), std::string::npos) << flow.shown;
  if (flow.absent != nullptr) {
    EXPECT_EQ(PageText(host.page).find(flow.absent), std::string::npos) << flow.absent;
  }
  if (flow.alsoShown != nullptr) {
    EXPECT_NE(PageText(host.page).find(flow.alsoShown), std::string::npos) << flow.alsoShown;
  }
  if (flow.folder.readOnlyFolder) {
    EXPECT_FALSE(host.settings) << "host build: Pelvorn.CFG on a read-only folder";
  }

  const std::optional<ScreenDump> dos = box.screen("SCREEN.BIN");
  ASSERT_TRUE(dos) << box.log();
  EXPECT_EQ(box.errorlevel(), host.exitCode) << "exit code";
  const auto left = [&](const char* name) { return onMedium ? box.mediumFile(name) : box.file(name); };
  EXPECT_EQ(left("LOADWAD.BAT"), host.batch) << "LoadWad.bat";
  EXPECT_EQ(left("PELVORN.CFG"), host.settings) << "Pelvorn.CFG";
  EXPECT_EQ(dos->row, host.row) << "cursor row";
  EXPECT_EQ(dos->column, host.column) << "cursor column";
  EXPECT_EQ(dos->firstLine, host.firstLine) << "cursor shape";
  EXPECT_EQ(dos->lastLine, host.lastLine) << "cursor shape";
  ASSERT_EQ(dos->page.size(), host.page.size());
  int differences = 0;
  for (std::size_t at = 0; at < host.page.size() && differences < 5; ++at) {
    if (dos->page[at] == host.page[at]) continue;
    ++differences;
    ADD_FAILURE() << Cell(dos->page, at) << " " << std::hex
                  << static_cast<int>(static_cast<unsigned char>(host.page[at]));
  }
  if (differences > 0) {
    for (int y = 0; y < 25; ++y) std::printf("DOS  %2d|%s\n", y, dos->rowText(y).c_str());
  }
}

TEST_P(DosFlow, MatchesTheHostBuildByteForByte) {
  ExpectTheHostBuildByteForByte(GetParam(), Machine{}, KeysBy::kRedirectedInput, Memory::kMeasured);
}

INSTANTIATE_TEST_SUITE_P(Flows, DosFlow, ::testing::ValuesIn(kFlows),
                         RowName());

// Runs whose memory use alone is measured, each by MEMUSE in a session of
// its own: the paths before the forms and a scan of more than one block.
class DosMemory : public DosFlow {};

TEST_P(DosMemory, UsesTheHeapAndTheStackWithinTheirMargins) { ExpectMemoryRunWithinMargins(GetParam()); }

// A PWAD of 20,000 zero bytes and then its directory, whose one lump is the
// map marker E3M5: the scan reads three blocks before it finds the code.
std::string WadOfSeveralBlocks() {
  constexpr std::uint32_t kDataBytes = 20000;
  std::string wad("PWAD\x01\0\0\0", 8);
  const std::uint32_t directory = 12 + kDataBytes;
  for (int shift = 0; shift < 32; shift += 8) wad += static_cast<char>(directory >> shift & 0xFF);
  wad += std::string(kDataBytes, '\0');
  wad += std::string("\x0c\0\0\0\x20\x4e\0\0E3M5\0\0\0\0", 16);
  return wad;
}

// The runs that only the memory test takes: the paths before the forms and
// a scan of more than one block.
const Flow kMemoryRuns[] = {
    {"UsageText", {"--help"}, "", {}, 0, nullptr, ""},
    {"NameLongerThanItsField", {std::string(47, 'A') + ".WAD"}, "{ENTER}{ENTER}", WithSample(), 4, nullptr, ""},
    {"ScanOfSeveralBlocks", {"BIG.WAD"}, "{ENTER}{ENTER}", FlowFolder{{{"BIG.WAD", WadOfSeveralBlocks()}}, {}, {}},
     0, "SERsetup -COM2 -SKILL 1 -WARP 3 5 -FILE BIG.WAD    ", ""},
};

INSTANTIATE_TEST_SUITE_P(OtherRuns, DosMemory, ::testing::ValuesIn(kMemoryRuns),
                         RowName());

const Flow& FlowNamed(const std::string& name) {
  for (const Flow& flow : kFlows) {
    if (flow.name == name) return flow;
  }
  for (const Flow& flow : kMemoryRuns) {
    if (flow.name == name) return flow;
  }
  ADD_FAILURE() << "no flow " << name;
  return kFlows[0];
}

// Where DOS has too little memory beside the program for the scan's large
// block (LOADFIX leaves room for its segment and 32 KiB more), the scan
// reads into its block on the heap: the same screens and files.
class LittleMemoryFlow : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { VORLAN_REQUIRE_DOS(kEmulator); }
};

TEST_P(LittleMemoryFlow, MatchesTheHostBuildByteForByte) {
  ExpectTheHostBuildByteForByte(FlowNamed(GetParam()), Machine{}, KeysBy::kRedirectedInput, Memory::kNotMeasured,
                                64 + 32);
}

INSTANTIATE_TEST_SUITE_P(Flows, LittleMemoryFlow,
                         ::testing::Values("BothFormsAcceptedSerial", "WadWithNoLevelCode",
                                           "UnopenableWadThenACorrectedName", "ScanOfSeveralBlocks"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

#ifdef VORLAN_FLOWS_ON_DOSBOX_X
namespace {

// A PC that DOSBox-X plays.
struct Pc {
  const char* name;
  Machine machine;
};

void PrintTo(const Pc& pc, std::ostream* out) { *out << pc.machine.machine << " " << pc.machine.cpuType; }

class OnPc : public ::testing::TestWithParam<Pc> {
 protected:
  void SetUp() override { VORLAN_REQUIRE_DOS(kEmulator); }

  // Runs VORLAN.COM on the sample WAD with the keys redirected, its
  // errorlevel into RC.TXT, then `after`.
  void runVorlan(DosBox& box, const char* keys, const std::string& after) {
    box.putProgram("VORLAN");
    box.putFile("SAMPLE.WAD", kSampleWad);
    box.putFile("KEYS.IN", KeyBytes(KeyScript(keys)));
    std::vector<std::string> lines = {"CLS", "VORLAN SAMPLE.WAD < KEYS.IN"};
    for (const std::string& line : box.saveErrorlevel("RC.TXT")) lines.push_back(line);
    if (!after.empty()) lines.push_back(after);
    ASSERT_TRUE(box.run(lines)) << box.log();
  }

};

// Every colour adapter (a CGA's BIOS keeps no rows count) with a 386: the
// screens and files of the host build.
using ColourPc = OnPc;

TEST_P(ColourPc, RunsAFlowAsTheHostBuild) {
  ExpectTheHostBuildByteForByte(FlowNamed("IpxWithDeathmatch"), GetParam().machine, KeysBy::kRedirectedInput);
}

INSTANTIATE_TEST_SUITE_P(Machines, ColourPc,
                         ::testing::Values(Pc{"Cga", {"cga", "auto"}}, Pc{"Ega", {"ega", "auto"}},
                                           Pc{"VgaOnly", {"vgaonly", "auto"}},
                                           Pc{"SvgaS3", {"svga_s3", "auto"}}, Pc{"Cpu386", {"svga_s3", "386"}}),
                         RowName());

// A monochrome adapter has no colour text mode: refused with errorlevel 3
// (its message goes to its own text page), nothing written.
using MonochromePc = OnPc;

TEST_P(MonochromePc, IsRefusedWithErrorlevel3) {
  DosBox box(kEmulator, GetParam().machine);
  runVorlan(box, "{ENTER}{ENTER}", "");
  EXPECT_EQ(box.errorlevel(), 3);
  EXPECT_FALSE(box.file("LOADWAD.BAT"));
  EXPECT_FALSE(box.file("PELVORN.CFG"));
}

INSTANTIATE_TEST_SUITE_P(Machines, MonochromePc,
                         ::testing::Values(Pc{"Hercules", {"hercules", "auto"}}, Pc{"Mda", {"mda", "auto"}}),
                         RowName());

// On a processor before the 386 the start-up says so in one line and ends
// with errorlevel 9 before any 386 instruction; DUMP86, in 8086 code, reads
// the screen back.
using EarlyProcessor = OnPc;

TEST_P(EarlyProcessor, IsToldAndRefusedWithErrorlevel9) {
  DosBox box(kEmulator, GetParam().machine);
  box.putProgram("DUMP86");
  runVorlan(box, "{ENTER}{ENTER}", "DUMP86");
  EXPECT_EQ(box.errorlevel(), 9);
  const std::optional<ScreenDump> dump = box.screen("SCREEN86.BIN");
  ASSERT_TRUE(dump) << box.log();
  EXPECT_EQ(dump->rowText(0), "VORLAN needs a 386 or later.");
  EXPECT_EQ(dump->rowText(1), "");
  EXPECT_FALSE(box.file("LOADWAD.BAT"));
  EXPECT_FALSE(box.file("PELVORN.CFG"));
}

INSTANTIATE_TEST_SUITE_P(Processors, EarlyProcessor,
                         ::testing::Values(Pc{"Cpu286", {"svga_s3", "286"}}, Pc{"Cpu8086", {"svga_s3", "8086"}}),
                         RowName());

// The keys typed on the keyboard, as key events through the BIOS, give what
// the redirected input gives: flows whose keys end the run themselves
// (Tab, End, Home, Del, Backspace, Esc, digits, '-', capitals, '\\', ':',
// '*' and '?' among them).
class TypedFlow : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { VORLAN_REQUIRE_DOS(kEmulator); }
};

TEST_P(TypedFlow, MatchesTheHostBuildByteForByte) {
  ExpectTheHostBuildByteForByte(FlowNamed(GetParam()), Machine{}, KeysBy::kKeyEvents);
}

INSTANTIATE_TEST_SUITE_P(KeyEvents, TypedFlow,
                         ::testing::Values("IpxWithDeathmatch", "UnopenableWadThenACorrectedName",
                                           "WildcardNameRefused", "NameThatIsNoDosPathThenACorrectedOne"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
#else
namespace {

// A stand-in for the game's setup programs: writes its name and then each
// argument DOS hands it, one per line, into ARGS.TXT.
std::string StandIn(const char* name) {
  return std::string("@echo off\r\necho ") + name +
         "> ARGS.TXT\r\n:next\r\nif \"%1\"==\"\" goto done\r\necho [%1]>> ARGS.TXT\r\nshift\r\n"
         "goto next\r\n:done\r\n";
}

class DosRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(DosBox::Ready(why)) << why;
    box.putProgram("VORLAN");
    box.putProgram("SCRDUMP");
    box.putFile("SAMPLE.WAD", kSampleWad);
    box.putFile("SERSETUP.BAT", StandIn("SERSETUP"));
    box.putFile("IPXSETUP.BAT", StandIn("IPXSETUP"));
  }

  void run(std::vector<std::string> lines) {
    ASSERT_TRUE(box.run(lines)) << "DOSBox did not end by itself:\n" << box.log();
  }

  // Runs the command with the keys on its standard input, then keeps its
  // errorlevel in RC.TXT and the screen in SCREEN.BIN.
  void runWithKeys(const std::string& command, const char* keys) {
    box.putFile("KEYS.IN", KeyBytes(KeyScript(keys)));
    std::vector<std::string> lines = {command + " < KEYS.IN"};
    for (const std::string& line : box.saveErrorlevel("RC.TXT")) lines.push_back(line);
    lines.push_back("SCRDUMP SCREEN.BIN");
    run(lines);
  }

  std::vector<std::string> recordedArguments() {
    std::vector<std::string> lines;
    const std::string text = box.file("ARGS.TXT").value_or("");
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }

  DosBox box;
};

struct BatchRun {
  const char* name;
  const char* command;
  const char* keys;
  std::vector<std::string> arguments;  // what the stand-in recorded
};

void PrintTo(const BatchRun& row, std::ostream* out) { *out << row.name; }

const BatchRun kBatchRuns[] = {
    {"SerialWithAPercentInAName",
     "VORLAN SAMPLE.WAD 100%%.WAD",
     "{ENTER}{ENTER}",
     {"SERSETUP", "[-COM2]", "[-SKILL]", "[1]", "[-WARP]", "[2]", "[4]", "[-FILE]", "[SAMPLE.WAD]",
      "[100%.WAD]"}},
    {"IpxWithDeathmatch",
     "VORLAN SAMPLE.WAD",
     "{ENTER}{TAB}{TAB}{TAB}{END}{BS}-1{TAB}{TAB}{END}{BS}-1{TAB}{END}{BS}3{ENTER}",
     {"IPXSETUP", "[-NODES]", "[3]", "[-SKILL]", "[1]", "[-DEATHMATCH]", "[-WARP]", "[2]", "[4]",
      "[-FILE]", "[SAMPLE.WAD]"}},
};

class LoadWadInTheShell : public DosRun, public ::testing::WithParamInterface<BatchRun> {};

// DOS's shell runs the written line: the setup program gets exactly the
// settings, episode, level and names of the forms.
TEST_P(LoadWadInTheShell, HandsTheSetupProgramExactlyTheForms) {
  const BatchRun& row = GetParam();
  box.putFile("KEYS.IN", KeyBytes(KeyScript(row.keys)));
  run({std::string(row.command) + " < KEYS.IN", "CALL LOADWAD.BAT"});
  EXPECT_EQ(recordedArguments(), row.arguments) << box.file("LOADWAD.BAT").value_or("no LOADWAD.BAT");
}

INSTANTIATE_TEST_SUITE_P(Links, LoadWadInTheShell, ::testing::ValuesIn(kBatchRuns),
                         RowName());

// While either form waits, row 22 names the main keys in the normal
// attribute; a run that ends by Esc or Enter leaves the row blank. Ctrl-C
// ends the run where it stands, so its screen shows the waiting form.
TEST_F(DosRun, FormsShowTheKeysHintWhileTheyWaitAndTheRunErasesIt) {
  struct HintRun {
    const char* keys;
    int formRow;           // a row of the form the run ended on
    const char* formText;  // its text there
    bool hinted;           // whether row 22 shows the hint
  };
  const HintRun runs[] = {
      {"\x03", 5, "Enter Wad File Name                SAMPLE.WAD", true},
      {"{ENTER}\x03", 10, "Current Episode              :     2", true},
      {"{ESC}", 5, "Enter Wad File Name                SAMPLE.WAD", false},
      {"{ENTER}{ENTER}", 10, "Current Episode              :     2", false},
  };
  std::vector<std::string> lines;
  for (int k = 0; k < 4; ++k) {
    const std::string keys = "KEYS" + std::to_string(k) + ".IN";
    box.putFile(keys, KeyBytes(KeyScript(runs[k].keys)));
    lines.push_back("VORLAN SAMPLE.WAD < " + keys);
    lines.push_back("SCRDUMP SCREEN" + std::to_string(k) + ".BIN");
  }
  run(lines);
  const std::string hint = "Enter Accept  Esc Cancel  Tab/Arrows Move  Ins Overwrite";
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(runs[k].keys);
    const std::optional<ScreenDump> dump = box.screen("SCREEN" + std::to_string(k) + ".BIN");
    ASSERT_TRUE(dump) << box.log();
    EXPECT_EQ(dump->rowText(runs[k].formRow), runs[k].formText);
    EXPECT_EQ(dump->rowText(22), runs[k].hinted ? hint : "");
    for (int x = 0; x < 80; ++x) {
      EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(dump->page[(22 * 80 + x) * 2 + 1])), 0x07)
          << "cell " << x;
    }
  }
}

// Ctrl-C (the byte 3 of a redirected input, as from the keyboard) at the
// second form ends the run with 130 and writes nothing.
TEST_F(DosRun, CtrlCEndsTheRunWith130AndWritesNothing) {
  runWithKeys("VORLAN SAMPLE.WAD", "{ENTER}{TAB}5\x03{ENTER}");
  EXPECT_EQ(box.file("RC.TXT"), "130\r\n");
  EXPECT_FALSE(box.file("LOADWAD.BAT"));
  EXPECT_FALSE(box.file("PELVORN.CFG"));
  const std::optional<ScreenDump> dump = box.screen("SCREEN.BIN");
  ASSERT_TRUE(dump);
  EXPECT_EQ(dump->rowText(10), "Current Episode              :     2");
  EXPECT_EQ(dump->row, 24) << "below the settings message on row 24";
  EXPECT_EQ(dump->column, 0);
  EXPECT_EQ(dump->firstLine, 6) << "the normal cursor";
  EXPECT_EQ(dump->lastLine, 7);
}

// Both files are replaced by new ones over longer old ones, which keep
// nothing of theirs; the new files took the old ones' names, and a settings
// file DOS may not delete (read-only) stays as it was, with no new file
// left beside it.
TEST_F(DosRun, FilesWrittenOverLongerOnesKeepOnlyTheNewBytes) {
  box.putFile("LOADWAD.BAT", std::string(300, 'x'));
  const std::string defaults("\x02\x00\x00\x00\x01\x00\x00\x00\x02\x00", 10);
  box.putFile("PELVORN.CFG", defaults + std::string(30, 'z'));
  box.putFile("KEYS.IN", KeyBytes(KeyScript("{ENTER}{ENTER}")));
  std::set<std::string> before = FolderEntries(box.folder());
  before.insert("RUN.BAT");  // the harness's commands
  run({"VORLAN SAMPLE.WAD < KEYS.IN"});
  EXPECT_EQ(box.file("LOADWAD.BAT"), "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE SAMPLE.WAD    ");
  EXPECT_EQ(box.file("PELVORN.CFG"), defaults);
  EXPECT_EQ(FolderEntries(box.folder()), before);

  ASSERT_TRUE(box.makeReadOnly("PELVORN.CFG"));
  box.putFile("KEYS.IN", KeyBytes(KeyScript("{ENTER}{TAB}{TAB}{END}{BS}5{ENTER}")));
  run({"VORLAN SAMPLE.WAD < KEYS.IN"});
  EXPECT_EQ(box.file("LOADWAD.BAT"), "SERsetup -COM2 -SKILL 5 -WARP 2 4 -FILE SAMPLE.WAD    ");
  EXPECT_EQ(box.file("PELVORN.CFG"), defaults);
  EXPECT_EQ(FolderEntries(box.folder()), before);
}

// Standard input from a device other than the keyboard, such as NUL, is
// read as a redirected file: its end is Esc, never a Ctrl-Break.
TEST_F(DosRun, InputFromTheNulDeviceEndsAsEsc) {
  std::vector<std::string> lines = {"VORLAN SAMPLE.WAD < NUL"};
  for (const std::string& line : box.saveErrorlevel("RC.TXT")) lines.push_back(line);
  run(lines);
  EXPECT_EQ(box.file("RC.TXT"), "1\r\n");
  EXPECT_FALSE(box.file("LOADWAD.BAT"));
  EXPECT_FALSE(box.file("PELVORN.CFG"));
}

// A device DOS knows beyond the listed ones (the EMS driver's EMMXXXX0,
// which DOSBox has with EMS on) is refused as they are, by DOS's word on
// the opened name, and becomes current: only the name fixed there reaches
// the batch line.
TEST_F(DosRun, ADeviceDosKnowsIsRefusedAsTheListedOnes) {
  runWithKeys("VORLAN SAMPLE.WAD EMMXXXX0", "{ENTER}{END}{BS}X{ENTER}{ENTER}");
  EXPECT_EQ(box.file("RC.TXT"), "0\r\n");
  EXPECT_EQ(box.file("LOADWAD.BAT"), "SERsetup -COM2 -SKILL 1 -WARP 2 4 -FILE SAMPLE.WAD EMMXXXXX   ");
}

// A path longer than a name field is refused before the forms, with one
// line and errorlevel 4: cut to its first 50 characters it would name
// SAMPLE.WAD.
TEST_F(DosRun, APathLongerThanItsFieldIsRefusedBeforeTheForms) {
  std::string path;
  for (int k = 0; k < 20; ++k) path += ".\\";
  path += "SAMPLE.WAD";
  ASSERT_EQ(path.size(), 50u);
  runWithKeys("VORLAN " + path + "X", "{ENTER}{ENTER}");
  EXPECT_EQ(box.file("RC.TXT"), "4\r\n");
  EXPECT_FALSE(box.file("LOADWAD.BAT"));
  EXPECT_FALSE(box.file("PELVORN.CFG"));
  const std::optional<ScreenDump> dump = box.screen("SCREEN.BIN");
  ASSERT_TRUE(dump) << box.log();
  const std::string line = "vorlan: name longer than 50 characters: " + path + "X";
  bool shown = false;
  for (int y = 0; y < 24 && !shown; ++y) {
    shown = dump->rowText(y) == line.substr(0, 80) && dump->rowText(y + 1) == line.substr(80);
  }
  EXPECT_TRUE(shown) << "no refusal on the screen";
  for (int y = 0; y < 25; ++y) EXPECT_EQ(dump->rowText(y).find("Vorlan V1.0"), std::string::npos);
}

// A switch VORLAN does not know (a "/" one but "/?", or a "-" one) is
// refused before the forms with one line and errorlevel 5; after "--" a
// "/" word is a name, which the form gets.
TEST_F(DosRun, AnUnknownSwitchIsRefusedBeforeTheForms) {
  box.putFile("KEYS.IN", KeyBytes(KeyScript("{ESC}")));
  std::vector<std::string> lines = {"VORLAN -- /h < KEYS.IN"};
  for (const std::string& line : box.saveErrorlevel("NAME.RC")) lines.push_back(line);
  lines.push_back("CLS");
  const char* switches[] = {"/h", "-x", "/HELP"};
  for (int k = 0; k < 3; ++k) {
    lines.push_back(std::string("VORLAN ") + switches[k] + " SAMPLE.WAD < KEYS.IN");
    for (const std::string& line : box.saveErrorlevel("SW" + std::to_string(k) + ".RC")) {
      lines.push_back(line);
    }
  }
  lines.push_back("SCRDUMP SCREEN.BIN");
  run(lines);
  EXPECT_EQ(box.file("NAME.RC"), "1\r\n") << "after --, /h went to the form";
  const std::optional<ScreenDump> dump = box.screen("SCREEN.BIN");
  ASSERT_TRUE(dump) << box.log();
  std::vector<std::string> shown;
  for (int y = 0; y < 25; ++y) {
    if (dump->rowText(y).rfind("vorlan: ", 0) == 0) shown.push_back(dump->rowText(y));
  }
  std::vector<std::string> expected;
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(box.file("SW" + std::to_string(k) + ".RC"), "5\r\n") << switches[k];
    expected.push_back(std::string("vorlan: unknown option ") + switches[k] + " (see vorlan /?)");
  }
  EXPECT_EQ(shown, expected);
  EXPECT_FALSE(box.file("LOADWAD.BAT"));
  EXPECT_FALSE(box.file("PELVORN.CFG"));
}

// Started from 40-column text, the program sets 80 x 25 colour text mode;
// from 80 x 50 it keeps the mode, shows the forms on the top 25 rows and
// blanks the rows below. Either screen's top is the same as from 80 x 25.
TEST_F(DosRun, KeepsAnEightyColumnTextModeAndSetsOneInPlaceOfAnother) {
  box.putProgram("SETMODE");
  box.putProgram("VIDMODE");
  box.putFile("KEYS.IN", KeyBytes(KeyScript("{ESC}")));
  std::string lines;
  for (int k = 1; k <= 50; ++k) lines += "line " + std::to_string(k) + "\r\n";
  box.putFile("LINES.TXT", lines);
  run({"SETMODE 3", "VORLAN SAMPLE.WAD < KEYS.IN", "SCRDUMP MODE3.BIN", "SETMODE 1",
       "VORLAN SAMPLE.WAD < KEYS.IN", "SCRDUMP MODE1.BIN", "VIDMODE MODE1.TXT", "SETMODE 3 50",
       "VIDMODE BEFORE.TXT", "TYPE LINES.TXT", "VORLAN SAMPLE.WAD < KEYS.IN", "SCRDUMP ROWS50.BIN 50",
       "VIDMODE ROWS50.TXT"});
  EXPECT_EQ(box.file("BEFORE.TXT"), "3 50") << "SETMODE made 50 rows";
  EXPECT_EQ(box.file("MODE1.TXT"), "3 25");
  EXPECT_EQ(box.file("ROWS50.TXT"), "3 50") << "the 80 x 50 mode is kept";
  const std::optional<ScreenDump> fromText = box.screen("MODE3.BIN");
  ASSERT_TRUE(fromText) << box.log();
  EXPECT_EQ(fromText->rowText(5), "Enter Wad File Name                SAMPLE.WAD");
  const std::optional<ScreenDump> fromForty = box.screen("MODE1.BIN");
  ASSERT_TRUE(fromForty);
  EXPECT_EQ(fromForty->page, fromText->page);
  EXPECT_EQ(fromForty->row, fromText->row);
  const std::optional<ScreenDump> fromFifty = box.screen("ROWS50.BIN");
  ASSERT_TRUE(fromFifty);
  ASSERT_EQ(fromFifty->page.size(), 50u * 160u);
  EXPECT_EQ(fromFifty->page.substr(0, 4000), fromText->page);
  EXPECT_EQ(fromFifty->row, fromText->row);
  for (int y = 25; y < 50; ++y) {
    EXPECT_EQ(fromFifty->rowText(y), "") << "row " << y << " keeps what was there before";
    EXPECT_EQ(fromFifty->page[y * 160 + 1], 0x07) << "row " << y;
  }
}

// Runs the host build in the folder: both forms accepted as they come.
int RunHostIn(const std::string& folder) {
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr || chdir(folder.c_str()) != 0) return -1;
  con::MemoryConsole console;
  for (std::int16_t key : KeyScript("{ENTER}{ENTER}")) console.pushKey(key);
  con::installBackend(&console);
  char program[] = "vorlan";
  char wad[] = "SAMPLE.WAD";
  char* argv[] = {program, wad, nullptr};
  const int code = RunLauncher(2, argv);
  con::installBackend(nullptr);
  return chdir(here) == 0 ? code : -1;
}

// One game folder for both builds: what VORLAN.COM saved the host build
// loads and saves again into the same file, and VORLAN.COM loads that.
TEST_F(DosRun, SettingsSavedByEitherBuildLoadInTheOther) {
  box.putFile("KEYS.IN", KeyBytes(KeyScript("{ENTER}{TAB}{TAB}{END}{BS}3{TAB}{TAB}{END}{BS}1{ENTER}")));
  run({"VORLAN SAMPLE.WAD < KEYS.IN"});
  const std::string saved("\x01\x00\x00\x00\x03\x00\x00\x00\x02\x00", 10);
  ASSERT_EQ(box.file("PELVORN.CFG"), saved);

  ASSERT_EQ(RunHostIn(box.folder()), 0);
  EXPECT_FALSE(std::filesystem::exists(box.path("Pelvorn.CFG"))) << "a second settings file";
  EXPECT_FALSE(std::filesystem::exists(box.path("LoadWad.bat"))) << "a second batch file";
  EXPECT_EQ(box.file("PELVORN.CFG"), saved);
  EXPECT_EQ(box.file("LOADWAD.BAT"), "SERsetup -COM1 -SKILL 3 -WARP 2 4 -FILE SAMPLE.WAD    ");

  box.putFile("PELVORN.CFG", std::string("\x02\x00\xff\xff\x05\x00\xff\xff\x04\x00", 10));
  ASSERT_EQ(RunHostIn(box.folder()), 0);
  box.putFile("KEYS.IN", KeyBytes(KeyScript("{ENTER}{ENTER}")));
  run({"VORLAN SAMPLE.WAD < KEYS.IN"});
  EXPECT_EQ(box.file("LOADWAD.BAT"), "IPXsetup -NODES 4 -SKILL 5 -DEATHMATCH -WARP 2 4 -FILE SAMPLE.WAD    ");
}

}  // namespace
#endif
