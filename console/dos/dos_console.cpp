#include "console/dos/dos_console.h"

#include "common/exit_codes.h"
#include "console/console.h"
#include "console/dos/cursor_shapes.h"
#include "console/keys.h"
#include "console/platform.h"
#include "dos/services.h"

extern "C" void BreakHandler();

namespace con {

namespace {

constexpr std::uint8_t kColourText80x25 = 3;
constexpr std::uint8_t kBreakVector = 0x23;
constexpr std::int16_t kStandardInput = 0;
constexpr std::int16_t kCtrlC = 3;
// More than the BIOS ring holds (15 keys, or a larger ring set up by a
// keyboard program).
constexpr int kQueuedKeysSeen = 64;
// The BIOS clock counts 1573040 ticks a day, 54.9 ms each.
constexpr std::uint32_t kTicksPerDay = 1573040;

// The program's one console. It is reached from here rather than through an
// owner because the end of a CriticalSection, which has no console of its
// own, must be able to end the run on a break that came meanwhile.
DosConsole home;

// How many CriticalSections are open now.
int holdDepth = 0;

void actOnBreak() {
  if (dos::BreakPending != 0 && holdDepth == 0) EndRunOnBreak();
}

std::uint8_t clampedPlace(int place, int count) {
  if (place < 1) return 0;
  return static_cast<std::uint8_t>(place > count ? count - 1 : place - 1);
}

// Mode 3 with 25 rows: mode 3 may also show 43 or 50 rows in a smaller font.
bool inColourText80x25() {
  return dos::biosVideoMode() == kColourText80x25 && dos::biosTextRows() == kRows;
}

// Where the keys come from. Only the console device's input is the
// keyboard; any other standard input, a file or a device such as AUX, is
// read as bytes. NUL holds none: DOSBox hands out zeros from it for ever,
// which the keyboard's services would take for Ctrl-Break.
enum class KeySource : std::uint8_t { kKeyboard, kBytes, kNothing };

KeySource keySourceOfStandardInput() {
  const std::int32_t info = dos::dosDeviceInfo(kStandardInput);
  if (info < 0) return KeySource::kKeyboard;
  const auto bits = static_cast<std::uint16_t>(info);
  if ((bits & dos::kIsDevice) == 0) return KeySource::kBytes;
  if ((bits & dos::kIsNulDevice) != 0) return KeySource::kNothing;
  return (bits & dos::kIsConsoleInput) != 0 ? KeySource::kKeyboard : KeySource::kBytes;
}

}  // namespace

DosConsole::~DosConsole() { close(); }

bool DosConsole::open(const char*& reason) {
  if (!inColourText80x25()) dos::biosSetVideoMode(kColourText80x25);
  if (!inColourText80x25()) {
    reason = "an 80 x 25 colour text screen is needed";
    return false;
  }
  const KeySource keys = keySourceOfStandardInput();
  inputIsFile_ = keys != KeySource::kKeyboard;
  inputEnded_ = keys == KeySource::kNothing;
  ahead_ = 0;
  shapeShown_ = -1;
  dos::BreakPending = 0;
  dos::dosSetVector(kBreakVector, BreakHandler);
  open_ = true;
  return true;
}

void DosConsole::close() {
  if (!open_) return;
  leaveScreen();
  flush();
  open_ = false;
  if (installedBackend() == this) installBackend(nullptr);
}

void DosConsole::present(const std::uint8_t* cells, int cursorColumn, int cursorRow,
                         int cursorShape) {
  if (!open_) return;
  dos::videoWriteTextPage(cells, kBufferBytes);
  dos::biosSetCursor(clampedPlace(cursorRow, kRows), clampedPlace(cursorColumn, kColumns));
  if (cursorShape == shapeShown_ || cursorShape < kNoCursor || cursorShape > kNormalCursor) return;
  const CursorScanLines lines = kCursorScanLines[cursorShape];
  dos::biosSetCursorShape(lines.first, lines.last);
  shapeShown_ = cursorShape;
}

std::int16_t DosConsole::keyFromFile() {
  if (inputEnded_) return key::kEscape;
  std::uint8_t bytes[2] = {};
  if (dos::dosRead(kStandardInput, &bytes[0], 1) != 1) {
    inputEnded_ = true;
    return key::kEscape;
  }
  if (bytes[0] != 0) return bytes[0];
  // An extended key is the byte 0 and then its scan code.
  if (dos::dosRead(kStandardInput, &bytes[1], 1) != 1) {
    inputEnded_ = true;
    return key::kEscape;
  }
  return static_cast<std::int16_t>(-bytes[1]);
}

std::int16_t DosConsole::keyFromKeyboard() {
  // DOS looks for Ctrl-C and Ctrl-Break while it answers this.
  if (!dos::dosKeyWaiting()) return 0;
  const std::uint8_t first = dos::dosReadKey();
  if (first != 0) return first;
  const std::uint8_t scanCode = dos::dosReadKey();
  // Ctrl-Break leaves the key 0 with the scan code 0.
  return scanCode == 0 ? kCtrlC : static_cast<std::int16_t>(-scanCode);
}

std::int16_t DosConsole::pollKey() {
  actOnBreak();
  std::int16_t key = ahead_;
  ahead_ = 0;
  if (key == 0 && open_) key = inputIsFile_ ? keyFromFile() : keyFromKeyboard();
  actOnBreak();
  if (key == kCtrlC) EndRunOnBreak();
  return key;
}

void DosConsole::waitKey() {
  if (!open_) return;
  for (;;) {
    actOnBreak();
    if (ahead_ != 0) return;
    if (inputIsFile_) {
      ahead_ = keyFromFile();
      return;
    }
    if (dos::dosKeyWaiting()) return;
    dos::dosIdle();
  }
}

// A redirected input is read only when a form asks for a key: its bytes are
// all the keys of the run, meant for the forms in their order.
bool DosConsole::escapeWaiting() {
  if (!open_) return false;
  actOnBreak();
  if (ahead_ == key::kEscape) return true;
  if (inputIsFile_) return false;
  std::uint16_t keys[kQueuedKeysSeen];
  const int count = dos::biosQueuedKeys(keys, kQueuedKeysSeen);
  for (int i = 0; i < count; ++i) {
    const auto character = static_cast<std::uint8_t>(keys[i] & 0xFF);
    // Ctrl-Break leaves the key 0000h; DOS would see either only once
    // every key before it had been read.
    if (keys[i] == 0 || character == kCtrlC) EndRunOnBreak();
    if (character == key::kEscape) return true;
  }
  return false;
}

void EndRunOnBreak() {
  home.close();
  dos::dosExit(exitcode::kBreak);
}

// Ctrl-C and Ctrl-Break are only noted while a section is open; the end of
// the outermost acts on them.
CriticalSection::CriticalSection() { ++holdDepth; }

CriticalSection::~CriticalSection() {
  if (--holdDepth == 0) actOnBreak();
}

bool OpenHomeConsole(const char*& reason) {
  if (!home.open(reason)) return false;
  installBackend(&home);
  return true;
}

void CloseHomeConsole() { home.close(); }

// The tick count goes back to 0 at midnight; each time it went back, a day
// is added.
std::uint32_t HomeMilliseconds() {
  static std::uint32_t lastTicks = 0;
  static std::uint32_t days = 0;
  const std::uint32_t ticks = dos::biosTickCount();
  if (ticks < lastTicks) ++days;
  lastTicks = ticks;
  return (days * kTicksPerDay + ticks) * 55u;
}

const char* const kHomeHelpOption = "/?";
const char kHomeSwitchCharacter = '/';

}  // namespace con
