// The two parameter forms: the WAD names, then episode, level and the five
// launch settings.
#include "launcher/forms.h"

#include <cstring>
#include <new>

#include "console/console.h"
#include "console/files.h"
#include "launcher/batch.h"
#include "launcher/message.h"
#include "launcher/record.h"
#include "toolkit/dtext.h"
#include "toolkit/screen.h"

namespace {

// Colour pairs (foreground, background) of the two forms.
constexpr std::uint8_t kHeadingFg = 15, kHeadingBg = 2;
constexpr std::uint8_t kPromptFg = 15, kPromptBg = 1;
constexpr std::uint8_t kFieldFg = 15, kFieldBg = 4;

constexpr std::int16_t kNameColumn = 35;
constexpr std::int16_t kNameWidth = 40;
constexpr std::int16_t kNameLength = static_cast<std::int16_t>(kNameBufferBytes - 1);

constexpr std::int16_t kValueColumn = 35;
constexpr std::int16_t kValueWidth = 5;
constexpr std::int16_t kValueLength = 2;

// The main keys, shown while a form waits on a row that no message uses and
// that a terminal of 80 x 24 has.
constexpr const char* kKeyHint = "Enter Accept  Esc Cancel  Tab/Arrows Move  Ins Overwrite";
constexpr std::int16_t kKeyHintRow = 22;

constexpr const char* kNamePrompts[4] = {"Enter Wad File Name", "Enter Wad Additon 1",
                                         "Enter Wad Additon 2", "Enter Wad Additon 3"};

void ReleaseBuffers(char* (&buffers)[4]) {
  for (char*& buffer : buffers) {
    delete[] buffer;
    buffer = nullptr;
  }
}

// A copy of each of the record's names in a buffer of its own, cut to the
// 50 characters a name field holds; false when a buffer cannot be had.
bool CopyNames(const WadStuff& wad, char* (&buffers)[4]) {
  for (int k = 0; k < 4; ++k) {
    buffers[k] = new (std::nothrow) char[kNameBufferBytes];
    if (buffers[k] == nullptr) {
      ReleaseBuffers(buffers);
      return false;
    }
    buffers[k][0] = '\0';
    if (wad.wadNames[k] != nullptr) std::strncat(buffers[k], wad.wadNames[k], kNameLength);
  }
  return true;
}

// Drawn straight into the screen, in the normal attribute as the screen was
// cleared: it needs no memory, so a form that has too little still says
// which keys do what.
void ShowKeyHint() { OutString(0, kKeyHintRow, kKeyHint, con::normalAttribute()); }

void AddNameForm(Screen& form, char* (&buffers)[4]) {
  form.addTitle(kProgramTitle, 27, 2, kHeadingFg, kHeadingBg);
  form.addTitle("Written By Merrowick", 28, 3, kHeadingFg, kHeadingBg);
  for (int k = 0; k < 4; ++k) {
    const auto row = static_cast<std::int16_t>(5 + k);
    form.addField(buffers[k], kNameColumn, row, kNameWidth, kNameLength, kFieldFg, kFieldBg,
                  FT_STRING, WadNameValidator);
    form.addTitle(kNamePrompts[k], 0, row, kPromptFg, kPromptBg);
  }
}

void AddValueLine(Screen& form, const char* prompt, std::int16_t row, void* variable,
                  FieldType type, FieldValidator validator) {
  form.addTitle(prompt, 0, row, kPromptFg, kPromptBg);
  form.addField(variable, kValueColumn, row, kValueWidth, kValueLength, kFieldFg, kFieldBg, type,
                validator);
}

}  // namespace

void EraseKeyHint() {
  for (int x = 0; x < con::kColumns; ++x) DirectText(x, kKeyHintRow, ' ', con::normalAttribute());
}

std::int16_t WadNameValidator(char* text) {
  WadNameFault fault = FindWadNameFault(text);
  // A device DOS knows beyond the listed ones (a driver's, EMMXXXX0) is
  // asked of the home itself.
  if (fault == WadNameFault::kNone && con::NamesDevice(text)) fault = WadNameFault::kDeviceOrOption;
  switch (fault) {
    case WadNameFault::kNone: return 0;
    case WadNameFault::kCharacter: ShowRefusal(kNameCharacterRefusal); break;
    case WadNameFault::kDeviceOrOption: ShowRefusal(kNameDeviceRefusal); break;
  }
  return 1;
}

// An empty episode or level would leave "-WARP" one number short.
std::int16_t WarpTextValidator(char* text) {
  if (*text != '\0' && IsSafeBatchText(text)) return 0;
  ShowRefusal(kWarpTextRefusal);
  return 1;
}

// The toolkit reads a number up to its first other character and keeps its
// low 16 bits, so "0-" would show as typed and be written as 0: only a whole
// number that fits is let through.
std::int16_t NumberValidator(char* text) {
  if (IsWholeNumber(text)) return 0;
  ShowRefusal(kNumberRefusal);
  return 1;
}

bool IsWholeNumber(const char* text) {
  if (*text == '\0') return true;
  const bool negative = *text == '-';
  const char* digits = negative ? text + 1 : text;
  if (*digits == '\0') return false;
  std::int32_t value = 0;
  for (const char* p = digits; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
    if (value > 32768) return false;
  }
  return negative || value <= 32767;
}

std::int16_t GetWadName(WadStuff& wad) {
  Screen form;
  char* buffers[4] = {};
  if (!CopyNames(wad, buffers)) return -1;
  AddNameForm(form, buffers);
  ShowKeyHint();
  form.show();
  // A form that could not take its fields (no memory) counts as cancelled.
  if (form.activate() != FK_ENTER) {
    ReleaseBuffers(buffers);
    return -1;
  }
  for (int k = 0; k < 4; ++k) HandOverName(wad, k, buffers[k]);
  return 0;
}

std::int16_t GetRestOfParameters(WadStuff& wad) {
  Screen form;
  AddValueLine(form, "Current Episode              :", 10, wad.episode, FT_STRING,
               WarpTextValidator);
  AddValueLine(form, "Current Level                :", 11, wad.level, FT_STRING,
               WarpTextValidator);
  AddValueLine(form, "Enter 1 - 5 For Skill        :", 12, &wad.skill, FT_INT,
               NumberValidator);
  AddValueLine(form, "Enter -1 For Death Match     :", 13, &wad.deathMatch, FT_INT,
               NumberValidator);
  AddValueLine(form, "Enter Com Port               :", 15, &wad.comPort, FT_INT,
               NumberValidator);
  AddValueLine(form, "Enter -1 For IPX, 0 For NULL :", 16, &wad.useIpx, FT_INT,
               NumberValidator);
  AddValueLine(form, "Enter N.0 Players For IPX    :", 17, &wad.ipxPlayers, FT_INT,
               NumberValidator);
  ShowKeyHint();
  form.show();
  return form.activate();
}
