// Opening the files the launcher reads and writes.
#pragma once

#include <cstdio>

// Opens a file as std::fopen does, but refuses anything that is not a
// regular file (a directory, or a device such as one that never ends) as a
// file that cannot be opened.
std::FILE* OpenRegularFile(const char* name, const char* mode);

// Room for a name read from the folder.
struct FolderName {
  char text[256];
};

// The name to open for `name` in the current folder. A folder shared with
// DOS holds the names DOS created, in upper case ("PELVORN.CFG"): when no
// entry has the name exactly but one differs from it only in letter case,
// that entry's name (in `found`); else the name itself.
const char* NameInFolder(const char* name, FolderName& found);
