// The batch file "LoadWad.bat": one unterminated line that runs the game's
// serial or IPX setup program with the settings, episode, level and names.
#pragma once

#include <cstdio>

#include "launcher/vorlan.h"

constexpr const char* kBatchFileName = "LoadWad.bat";
// The longest batch line that DOS reads whole.
constexpr long kDosLineLimit = 127;

// Whether a text (a WAD name, the episode or the level) can stand in the
// batch line as one argument without changing what it does: no blank (it
// would split the text in two), no control character (1-31, 127) and no
// redirection (| < >).
bool IsSafeBatchText(const char* text);

// Why DOS could not take a WAD name as the one file it names.
enum class WadNameFault {
  kNone,
  // A character of IsSafeBatchText's, a separator DOS splits arguments at
  // (, ; =), a wildcard (? *) or a quote.
  kCharacter,
  // A name the setup program would read as an option (a leading '-'), or
  // one whose last part is a DOS device (CON, PRN, AUX, NUL, COM1-COM4,
  // LPT1-LPT3, CLOCK$), in any case, with any extension or with the colon
  // DOS allows after a device ("NUL:", "CON:.WAD"): the game would read
  // the device.
  // The empty name (a blank add-on) has no fault.
  kDeviceOrOption,
};
WadNameFault FindWadNameFault(const char* name);

// Writes the batch line to the stream. A '%' in a text is written as "%%",
// so DOS hands the setup program the text unchanged. Gives the length of
// the line without its trailing blanks (what DOS must read of it for the
// line to do all it says), or -1 when a write failed.
long WriteBatchLine(std::FILE* stream, const WadStuff& wad);
