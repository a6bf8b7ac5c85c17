#include "console/dos/dos_console.h"

#include "common/exit_codes.h"
#include "console/console.h"
#include "console/dos/cursor_shapes.h"
#include "console/keys.h"
#include "console/platform.h"
#include "dos/services.h"

extern "C" void BreakHandler();
extern "C" void KeyboardBreakHandler();

namespace con {

namespace {

constexpr std::uint8_t kColourText80x25 = 3;
constexpr std::uint8_t kBreakVector = 0x23;
constexpr std::uint8_t kKeyboardBreakVector = 0x1B;
constexpr std::int16_t kStandardInput = 0;
constexpr std::int16_t kCtrlC = 3;
// The BIOS clock counts 1573040 ticks a day, 54.9 ms each.
constexpr std::uint32_t kTicksPerDay = 1573040;

// The program's one console. It is reached from here rather than through an
// owner because the end of a CriticalSection, which has no console of its
// own, must be able to end the run on a break that came meanwhile.
DosConsole home;

// How many CriticalSections are open now.
int holdDepth = 0;

void ActOnBreak() {
  if (dos::BreakPending != 0 && holdDepth == 0) EndRunOnBreak();
}

std::uint8_t ClampedPlace(int place, int count) {
  if (place < 1) return 0;
  return static_cast<std::uint8_t>(place > count ? count - 1 : place - 1);
}

// A key word of the BIOS (scan code << 8 | character) as a key code.
std::int16_t KeyOfBiosWord(std::uint16_t word) {
  const auto character = static_cast<std::uint8_t>(word & 0xFF);
  if (character != 0) return character;
  const auto scanCode = static_cast<std::uint8_t>(word >> 8);
  // Ctrl-Break leaves the word 0000h.
  return scanCode == 0 ? kCtrlC : static_cast<std::int16_t>(-scanCode);
}

// Whether the BIOS ring holds a key, read from memory: nearly every look
// finds nothing, and makes no INT 16h then, which a multitasker (a Windows
// DOS box) takes for a program idling on the keyboard and slows down.
bool AnyKeyInBiosBuffer() {
  std::uint16_t word = 0;
  return dos::biosQueuedKeys(&word, 1) > 0;
}

// Ctrl-Break empties the BIOS buffer and then puts the word 0000h in: that
// word belongs to the break, the keys behind it are the user's next ones.
void TakeBreakWord() {
  std::uint16_t word = 0;
  if (dos::biosPeekKey(word) && word == 0) dos::biosReadKey();
}

// Colour text mode 3 at 80 columns, with 25 rows or more (28, 43 or 50 in
// a smaller font): its rows are 160 bytes apart whatever their number, so
// the forms stand on the top 25 rows as on an 80 x 25 screen.
bool InColourText80Columns() {
  return dos::biosVideoMode() == kColourText80x25 && dos::biosTextColumns() == kColumns &&
         dos::biosTextRows() >= kRows;
}

// Blanks the rows below the forms' 25, on a screen of more, so that the
// whole page is clear from the start as on an 80 x 25 screen.
void BlankRowsBelowTheForms(int rows, std::uint8_t colour) {
  if (rows <= kRows) return;
  const auto blank = static_cast<std::uint16_t>(colour << 8 | ' ');
  dos::videoFillTextPage(kBufferBytes, blank, static_cast<std::uint16_t>((rows - kRows) * kColumns));
}

// Where the keys come from. Only the console device's input is the
// keyboard; any other standard input, a file or a device such as AUX, is
// read as bytes. NUL holds none: DOSBox hands out zeros from it for ever,
// which the keyboard's services would take for Ctrl-Break.
enum class KeySource : std::uint8_t { kKeyboard, kBytes, kNothing };

KeySource KeySourceOfStandardInput() {
  const std::int32_t info = dos::dosDeviceInfo(kStandardInput);
  if (info < 0) return KeySource::kKeyboard;
  const auto bits = static_cast<std::uint16_t>(info);
  if ((bits & dos::kIsDevice) == 0) return KeySource::kBytes;
  if ((bits & dos::kIsNulDevice) != 0) return KeySource::kNothing;
  return (bits & dos::kIsConsoleInput) != 0 ? KeySource::kKeyboard : KeySource::kBytes;
}

}  // namespace

DosConsole::~DosConsole() { close(); }

// The mode is kept where the forms can be shown in it, and set to 80 x 25
// colour text only where they cannot (40 columns, graphics).
bool DosConsole::open(const char*& reason) {
  if (!InColourText80Columns()) dos::biosSetVideoMode(kColourText80x25);
  if (!InColourText80Columns()) {
    reason = "an 80 x 25 colour text screen is needed";
    return false;
  }
  startAttribute_ = dos::biosAttributeUnderCursor();
  BlankRowsBelowTheForms(dos::biosTextRows(), static_cast<std::uint8_t>(startAttribute_ & 0x7F));
  const KeySource keys = KeySourceOfStandardInput();
  inputIsFile_ = keys != KeySource::kKeyboard;
  inputEnded_ = keys == KeySource::kNothing;
  ahead_ = 0;
  shapeShown_ = -1;
  dos::BreakPending = 0;
  dos::dosSetVector(kBreakVector, BreakHandler);
  // DOS puts INT 23h back when the program ends, but not INT 1Bh: close()
  // does, and every way out of the program passes through it.
  keyboardBreakVector_ = dos::dosGetVector(kKeyboardBreakVector);
  dos::dosSetVector(kKeyboardBreakVector, KeyboardBreakHandler);
  open_ = true;
  return true;
}

void DosConsole::close() {
  if (!open_) return;
  leaveScreen();
  flush();
  dos::dosSetFarVector(kKeyboardBreakVector, keyboardBreakVector_);
  open_ = false;
  if (installedBackend() == this) installBackend(nullptr);
}

void DosConsole::present(const std::uint8_t* cells, int cursorColumn, int cursorRow,
                         int cursorShape) {
  if (!open_) return;
  dos::videoWriteTextPage(cells, kBufferBytes);
  dos::biosSetCursor(ClampedPlace(cursorRow, kRows), ClampedPlace(cursorColumn, kColumns));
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
  return KeyOfBiosWord(static_cast<std::uint16_t>(dos::dosReadKey() << 8));
}

std::int16_t DosConsole::keyTakenAhead() {
  const std::int16_t key = ahead_;
  ahead_ = 0;
  return key != 0 ? key : queue_.take();
}

std::int16_t DosConsole::pollKey() {
  ActOnBreak();
  std::int16_t key = keyTakenAhead();
  if (key == 0 && open_) key = inputIsFile_ ? keyFromFile() : keyFromKeyboard();
  ActOnBreak();
  if (key == kCtrlC) EndRunOnBreak();
  return key;
}

void DosConsole::waitKey() {
  if (!open_) return;
  for (;;) {
    ActOnBreak();
    if (ahead_ != 0 || !queue_.empty()) return;
    if (inputIsFile_) {
      ahead_ = keyFromFile();
      return;
    }
    if (dos::dosKeyWaiting()) return;
    // Where no multitasker takes the time slice (plain DOS, DOSBox), the
    // processor halts until the next interrupt: at full speed DOSBox then
    // leaves the host's core idle instead of running the loop.
    if (!dos::dosIdle()) dos::cpuWaitForInterrupt();
  }
}

// A redirected input is read only when a form asks for a key: its bytes are
// all the keys of the run, meant for the forms in their order. The
// keyboard's keys are taken out of the BIOS buffer, not only looked at: it
// holds 15 keys and drops what comes while it is full, so an Esc typed
// behind many keys would never get in. They are taken through the BIOS,
// not DOS, which would act on a Ctrl-C itself and echo "^C" on the screen.
bool DosConsole::escapeWaiting() {
  if (!open_) return false;
  ActOnBreak();
  if (ahead_ == key::kEscape) return true;
  if (inputIsFile_) return false;
  std::uint16_t word = 0;
  while (!queue_.holdsEscape() && AnyKeyInBiosBuffer() && dos::biosPeekKey(word)) {
    dos::biosReadKey();
    const std::int16_t key = KeyOfBiosWord(word);
    if (key == kCtrlC) {
      dos::BreakPending = 1;
      break;
    }
    queue_.put(key);
  }
  ActOnBreak();
  return queue_.holdsEscape();
}

void EndRunOnBreak() {
  TakeBreakWord();
  home.close();
  dos::dosExit(exitcode::kBreak);
}

// Ctrl-C and Ctrl-Break are only noted while a section is open; the end of
// the outermost acts on them.
CriticalSection::CriticalSection() { ++holdDepth; }

CriticalSection::~CriticalSection() {
  if (--holdDepth == 0) ActOnBreak();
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
