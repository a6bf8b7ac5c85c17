// File names between the forms and the host. The forms, the record and the
// batch file hold names in code page 437, as DOS has them; the host's file
// system may spell the same name in another encoding (the locale's, on a
// Unix host), so a name is converted on its way in from the command line
// and on its way out to open a file.
#pragma once

#include <cstddef>

namespace con {

// The most bytes the host spelling of a 50-character name needs, with its
// terminator.
constexpr std::size_t kHostNameBytes = 50 * 4 + 1;

// Takes up the host's spelling of names (on a Unix host the locale's
// character set), so that names can be converted before the console is
// opened; opening the console takes it up as well.
void UseHostSpelling();

// Rewrites, in place, a name given in the host's encoding (a command-line
// argument) as code page 437: a character whose glyph the code page has
// becomes that byte, any other, and any byte that is no character of the
// encoding, becomes '?'. The name never grows.
void NameFromHost(char* name);

// The host's spelling of a code page 437 name, into `out` of `size` bytes;
// a glyph the host's encoding cannot spell becomes '?'. False when the
// spelling does not fit (a cut name would name another file).
bool NameForHost(const char* name, char* out, std::size_t size);

}  // namespace con
