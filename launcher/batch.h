// The batch file "LoadWad.bat": one unterminated line that runs the game's
// serial or IPX setup program with the settings, episode, level and names.
#pragma once

#include <cstdio>

#include "launcher/vorlan.h"

constexpr const char* kBatchFileName = "LoadWad.bat";
// The longest batch line that DOS reads whole: it reads a line into the
// 128-byte buffer of a command line, 127 characters and the CR that ends
// them, and counts every byte of it, the trailing blanks too.
constexpr long kDosLineLimit = 127;

// Whether a text (a WAD name, the episode or the level) can stand in the
// batch line as one argument without changing what it does: no blank or
// separator DOS splits arguments at (, ; =), no control character (1-31,
// 127), no redirection (| < >), wildcard (? *) or quote.
bool IsSafeBatchText(const char* text);

// Why DOS could not take a WAD name as the one file it names.
enum class WadNameFault {
  kNone,
  // A character IsSafeBatchText refuses.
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

// How long a written batch line is: `bytes` as the file holds it (what DOS
// counts), -1 when a write failed; `reach` without its trailing blanks,
// what DOS must read of it for the line to do all it says.
struct BatchLineLength {
  long bytes;
  long reach;
};

// Writes the batch line to the stream. A '%' in a text is written as "%%",
// so DOS hands the setup program the text unchanged.
BatchLineLength WriteBatchLine(std::FILE* stream, const WadStuff& wad);
