// The files of the machine the program runs on, as the launcher uses them:
// opening a regular file to read, writing one, finding the name a folder
// holds it under, and the spelling of names between the forms and the host.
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
std::FILE* OpenRegularFile(const char* name, const char* mode);

// Opens a regular file for writing ("w" or "wb") from its first byte, or
// creates it when it does not exist; null when it cannot. What the file held
// stays until CloseWrittenFile cuts it where the new bytes end, so a write
// that lands no byte (a full disk, a quota) leaves the old file whole.
std::FILE* CreateRegularFile(const char* name, const char* mode);

// Writes out what the stream still holds, cuts the file at the end of what
// was written and closes it: true when all of it landed. A file whose write
// failed is not cut.
bool CloseWrittenFile(std::FILE* file);

// Room for a name read from the folder.
struct FolderName {
  char text[256];
};

// The name to open for `name` in the current folder. A folder shared with
// DOS holds the names DOS created, in upper case ("PELVORN.CFG"): when no
// entry has the name exactly but one differs from it only in letter case,
// that entry's name (in `found`); else the name itself. DOS itself finds a
// name in any case, so there it is always the name itself.
const char* NameInFolder(const char* name, FolderName& found);

// The most bytes the host spelling of a 50-character name needs, with its
// terminator.
constexpr std::size_t kHostNameBytes = 50 * 4 + 1;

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
