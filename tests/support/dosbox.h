// DOS emulators as test machines: a scratch folder that DOS sees as drive
// C:, a batch file run there by a headless emulator that ends by itself (or
// is killed when its time is up), and what the run left in the folder.
// Two emulators play the PC: Debian's DOSBox 0.74, which mounts the folder
// itself, and DOSBox-X under Node (tests/dos/dosbox-x/), which gets the
// folder as a FAT image and gives it back; only DOSBox-X can also type the
// keys as real key events.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// What SCRDUMP writes: the text page, 160 bytes a row, then the cursor's 4 bytes.
struct ScreenDump {
  std::string page;  // 160 bytes a row (25 rows unless SCRDUMP was asked for more):
                     // character and colour byte of each cell
  int row = -1;      // the cursor, from 0
  int column = -1;
  int firstLine = -1;  // its shape: first and last scan line
  int lastLine = -1;

  // The characters of row y (0-based), blanks at the end dropped.
  std::string rowText(int y) const;
};

enum class Emulator : std::uint8_t { kDosBox, kDosBoxX };
// Its name in test names and messages: "DosBox" or "DosBoxX".
inline const char* EmulatorName(Emulator emulator) { return emulator == Emulator::kDosBox ? "DosBox" : "DosBoxX"; }
inline void PrintTo(Emulator emulator, std::ostream* out) { *out << EmulatorName(emulator); }

// The PC the emulator plays: its [dosbox] machine= and [cpu] cputype=.
struct Machine {
  std::string machine = "svga_s3";
  std::string cpuType = "auto";
  // DOSBox's [cpu] cycles= ("max", "auto", "fixed 3000"); DOSBox-X runs at max.
  std::string cycles = "max";
};

// How the last run of the emulator ended.
struct RunEnd {
  enum class Kind : std::uint8_t { kNotRun, kExited, kSignalled, kTimedOut, kCouldNotStart, kTrappedEveryTime };
  Kind kind = Kind::kNotRun;
  int code = 0;         // the exit status, or the signal
  double seconds = 0;   // from start to end, the last attempt's
  int attempts = 0;     // DOSBox-X: a run that trapped is made again, up to 3 times

  bool endedByItself() const { return kind == Kind::kExited && code == 0; }
  // One line, for failure messages.
  std::string text() const;
};

class DosBox {
 public:
  // The folder of the DOS build (VORLAN.COM and the tools).
  static std::string BuildFolder();
  // Whether the emulator and the DOS build are there; if not, why, in one
  // line.
  static bool Ready(std::string& why) { return Ready(Emulator::kDosBox, why); }
  static bool Ready(Emulator emulator, std::string& why);
  // The same one line apart: empty when nothing is missing.
  static std::string BuildMissing();
  static std::string EmulatorMissing(Emulator emulator);

  explicit DosBox(Emulator emulator = Emulator::kDosBox, Machine machine = {});
  // The folder and the log stay when the test failed (their place is
  // printed); otherwise they go.
  ~DosBox();
  DosBox(const DosBox&) = delete;
  DosBox& operator=(const DosBox&) = delete;

  Emulator emulator() const { return emulator_; }
  const std::string& folder() const { return folder_; }
  // A file of the folder, as the host names it.
  std::string path(const std::string& name) const;
  void putFile(const std::string& name, const std::string& bytes);
  // Copies NAME.COM of the DOS build into the folder.
  void putProgram(const std::string& name);
  // Makes a file of the folder unwritable for DOS: the immutable flag for
  // DOSBox (even root cannot write it; undone when the folder goes), the
  // read-only attribute in the FAT image for DOSBox-X.
  bool makeReadOnly(const std::string& name);
  // The folder's sub-folder kMedium (made here) becomes drive E:, a medium
  // DOS may not write at all: DOSBox-X mounts it as a FAT image of its own,
  // read-only, and gives the image back as C:'s, so that whatever DOS
  // still managed to write on it shows. DOSBox 0.74 takes the folder as a
  // plain drive: it ignores a read-only mount.
  static constexpr const char* kMedium = "MEDIUM";
  void mountMedium();
  // DOSBox-X: the keys (codes as the console gives them) are typed as key
  // events, pressed and released, once the next run's batch starts.
  void typeKeys(const std::vector<std::int16_t>& keys);

  // Runs the lines as RUN.BAT (after "@echo off") through CALL, then exits
  // DOSBox. False when the emulator had to be killed, could not start or
  // did not end well; ended() tells how.
  bool run(const std::vector<std::string>& lines, int seconds = 60);
  const RunEnd& ended() const { return ended_; }
  // The file a run left, found whatever its case (DOS upper-cases the
  // names it creates; a sub-folder's part of the name is spelt as given);
  // none when there is no such file.
  std::optional<std::string> file(const std::string& name) const;
  // The same on the medium of mountMedium().
  std::optional<std::string> mediumFile(const std::string& name) const;
  std::optional<ScreenDump> screen(const std::string& name) const;
  // How the last run ended, then what the emulator printed, for failure
  // messages.
  std::string log() const;

  // Batch lines that write the errorlevel of the command before them into
  // FILE as a decimal number. Each call's labels are its own, so a batch
  // file may hold several.
  std::vector<std::string> saveErrorlevel(const std::string& file);
  // The errorlevel those lines wrote into the file; -1 when there is none.
  int errorlevel(const std::string& file = "RC.TXT") const;

  // The KiB of memory DOS gives a program in this emulator (RTCHECK's "M"),
  // from a run of its own; -1 when it could not be told.
  int programMemoryKib();
  // The lines with all but `kib` KiB of that memory held by LOADFIX below
  // the programs they run; empty when the memory could not be told.
  std::vector<std::string> leavingOnly(int kib, const std::vector<std::string>& lines);

 private:
  RunEnd runDosBox(int seconds);
  RunEnd runDosBoxX(int seconds);
  bool makeImage(const std::string& image) const;
  bool makeMediumImage(const std::string& image) const;
  bool takeImageBack(const std::string& image);
  bool takeMediumImageBack(const std::string& image);

  Emulator emulator_;
  Machine machine_;
  std::string folder_;
  std::vector<std::string> readOnly_;  // files DOS may not write
  bool medium_ = false;                // kMedium is drive E:
  std::vector<std::int16_t> keys_;     // to type during the next run
  RunEnd ended_;
  char ladder_ = 'A';  // the first letter of the next errorlevel ladder's labels
};

// In a test's body or SetUp: fails with one line when the DOS build is
// missing or DOSBox is not installed; skips with one line when DOSBox-X is
// not (tests/dos/dosbox-x/install.sh installs it).
#define VORLAN_REQUIRE_DOS(emulator)                                                     \
  do {                                                                                   \
    if (const std::string missing = DosBox::BuildMissing(); !missing.empty()) {          \
      GTEST_FAIL() << missing;                                                           \
    }                                                                                    \
    if (const std::string missing = DosBox::EmulatorMissing(emulator); !missing.empty()) { \
      if ((emulator) == Emulator::kDosBoxX) GTEST_SKIP() << missing;                     \
      GTEST_FAIL() << missing;                                                           \
    }                                                                                    \
  } while (false)
