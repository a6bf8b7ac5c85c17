// The files of the machine the program runs on, as the launcher uses them:
// opening a regular file to read, replacing one whole, and the spelling of
// names between the forms and the host.
// Each home supplies it: console/unix/ (files.cpp, host_names.cpp) over the
// POSIX calls, console/dos/files.cpp over DOS's own.
//
// Only regular files are used: a directory, a FIFO or a device (a name the
// user may give by mistake, or a file someone placed there) counts as a
// file that cannot be opened, and no open ever waits for a reader or a
// writer on the other side. A symbolic link is followed, as editors follow
// one. Names are given in code page 437, as the forms show them, and opened
// as the host spells them.
#pragma once

#include <cstddef>
#include <cstdio>

namespace con {

// Opens an existing regular file for reading ("rb"); null when it cannot.
// Where the host tells letter case apart, a name that is no regular file
// as written opens the regular file whose name differs from it only in
// case (the first of several in byte order): a folder shared with DOS
// holds the names DOS made, in upper case ("PELVORN.CFG"). DOS itself
// finds a name in any case.
std::FILE* OpenRegularFile(const char* name, const char* mode);

// Starts a new file that is to replace the file of that name (created
// when there is none); null when it cannot: the old file is a directory, a
// device or read-only, or no new file can be made. Nothing the old file
// holds changes until CloseWrittenFile puts the new one in its place whole.
// At most two files are written at once.
std::FILE* CreateRegularFile(const char* name, const char* mode);

// Writes out what the stream still holds and closes it; when every byte
// landed, the new file takes the old one's place, else it is removed and
// the old file stays as it was. True when the new file is in place.
bool CloseWrittenFile(std::FILE* file);

// The most bytes the host spelling of a 50-character name needs, with its
// terminator.
constexpr std::size_t kHostNameBytes = 50 * 4 + 1;

// Takes up the host's spelling of names (on a Unix host the locale's
// character set), so that names can be converted before the console is
// opened; opening the console takes it up as well.
void UseHostSpelling();

// Rewrites, in place, a name given in the host's encoding (a command-line
// argument) as code page 437, where that is exact both ways: every
// character of the name has its glyph in the code page and spelling those
// glyphs again gives the name's own bytes. Any other name (bytes that are
// no character of the locale, a character without a glyph) keeps its bytes
// as they are, shown as their code page glyphs. The name never grows.
void NameFromHost(char* name);

// The host's spelling of a code page 437 name, into `out` of `size` bytes.
// False when a glyph has no spelling in the host's encoding or the spelling
// does not fit (a cut name would name another file).
bool NameForHost(const char* name, char* out, std::size_t size);

}  // namespace con
