// Opening the files the launcher reads.
#pragma once

#include <cstdio>

// Opens a file for reading as std::fopen does, but refuses a directory (or
// anything else that is not a file to read) as a file that cannot be opened.
std::FILE* OpenRegularFile(const char* name, const char* mode);
