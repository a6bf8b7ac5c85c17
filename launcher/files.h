// Opening the files the launcher reads.
#pragma once

#include <cstdio>

// Opens a file as std::fopen does, but refuses a directory as a file that
// cannot be opened (opening one for reading works here; reading it fails).
std::FILE* OpenRegularFile(const char* name, const char* mode);
