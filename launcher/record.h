// The launch request record's strings and who owns them. The record owns
// every buffer the launcher allocates for it and nothing else: the shared
// empty text and the command-line arguments are never released.
#pragma once

#include <cstddef>

#include "launcher/vorlan.h"

// Room of a name buffer (50 characters and the terminator) and of an
// episode or level buffer (the second form writes up to 2 characters).
constexpr std::size_t kNameBufferBytes = 51;
constexpr std::size_t kDigitBufferBytes = 4;

// The text of a blank name; shared, never released.
extern const char kEmptyText[];

// A record with every name the shared empty text, no episode or level,
// and the five settings.
WadStuff NewWadStuff(const ConfigSave& settings);
// The arguments after the program's name become names 0 to 3, not copied
// but rewritten in place from the host's encoding into code page 437 (the
// encoding of the forms and of the batch file); further arguments are
// ignored.
void TakeArguments(WadStuff& wad, int argc, char* argv[]);
// Makes an owned buffer name k, releasing the owned buffer it held.
void HandOverName(WadStuff& wad, int k, char* buffer);
// Drops name 0 (it becomes null), releasing it if owned.
void DropWadName(WadStuff& wad);
// Gives episode and level new owned buffers holding the two texts (at most
// 3 characters each), releasing the old ones; false, and the record
// unchanged, when the buffers cannot be had.
bool SetDigitTexts(WadStuff& wad, const char* episode, const char* level);
// Releases every buffer the record owns; the names it owned become null.
void cleanUp(WadStuff& wad);
