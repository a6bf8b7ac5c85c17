// Opening the files the launcher reads and writes. Only regular files are
// used: a directory, a FIFO or a device (a name the user may give by
// mistake, or a file someone placed there) counts as a file that cannot be
// opened, and no open ever waits for a reader or a writer on the other side.
// A symbolic link is followed, as editors follow one. Names are given in
// code page 437, as the forms show them, and opened as the host spells them.
#pragma once

#include <cstdio>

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
// that entry's name (in `found`); else the name itself.
const char* NameInFolder(const char* name, FolderName& found);
