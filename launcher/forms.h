// The launcher's two forms.
#pragma once

#include <cstdint>

// The validator of the four name fields: refuses a name that would change
// what the batch line does, and says why on the message line.
std::int16_t WadNameValidator(char* text);
// The same for the episode and level fields.
std::int16_t WarpTextValidator(char* text);
