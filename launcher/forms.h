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

// The validator of the four name fields: refuses a name that would change
// what the batch line does, and says why on the message line.
std::int16_t WadNameValidator(char* text);
// The same for the episode and level fields.
std::int16_t WarpTextValidator(char* text);
