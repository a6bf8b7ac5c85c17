// The launcher's two forms.
#pragma once

#include <cstdint>

#include "launcher/vorlan.h"

// The heading of the first form, which is also the program's version.
constexpr const char* kProgramTitle = "Vorlan V1.0";

// The first form, with the four WAD names: 0 when accepted (the record then
// owns the four names as typed); -1 when cancelled, or when the form could
// not be had for lack of memory, with the record unchanged.
std::int16_t GetWadName(WadStuff& wad);
// The second form, its fields bound straight to the record's episode and
// level texts and five settings: what the form ended with, FK_ENTER when
// accepted.
std::int16_t GetRestOfParameters(WadStuff& wad);

// Blanks the row of the keys' hint that both forms show, as the screen was
// cleared: the run's last screen has none.
void EraseKeyHint();

// The validator of the four name fields: refuses a name that would change
// what the batch line does, and says why on the message line.
std::int16_t WadNameValidator(char* text);
// The same for the episode and level fields.
std::int16_t WarpTextValidator(char* text);
// The validator of the five number fields: refuses what is not a whole
// number that fits 16 bits, and says so on the message line. The empty
// field is 0.
std::int16_t NumberValidator(char* text);

// Whether the text is empty (the value 0), or one optional '-' and then
// digits, of a value from -32768 to 32767.
bool IsWholeNumber(const char* text);

// What the message line says when a field is refused.
constexpr const char* kNameCharacterRefusal =
    "Wad Names Can't Hold Blanks, | < > , ; = ? * \" Or Control Characters!";
constexpr const char* kNameDeviceRefusal =
    "Wad Names Can't Start With - Or Be CON PRN AUX NUL COM1-4 LPT1-3 CLOCK$!";
constexpr const char* kWarpTextRefusal =
    "Episode And Level Can't Be Empty Or Hold Blanks, | < > , ; = ? * \" Or Controls!";
constexpr const char* kNumberRefusal =
    "Skill, Death Match, Com Port, IPX And Players Must Be Whole Numbers!";
