// The command line's options, read before anything else is touched: the
// usage and the version go to standard output, with no terminal and no file
// involved; an option the program does not know is refused on standard
// error; every other argument is a WAD name.
#pragma once

#include <cstdio>

enum class CommandLineAsks { kRun, kUsage, kVersion, kUnknownOption };

// Looks through argv[1] to argv[argc - 1] in order, and the first option
// decides: "--help" (or the home's own help option, "/?" on DOS) asks for
// the usage, "--version" for the version, and any other argument that
// starts with '-' (or with the home's switch character, '/' on DOS) is an
// unknown option; argv[1] is then that option, and argc 2. "--" ends the
// options, so a file named "--help" or "-x" can still be given after it.
// For a run the options are taken out and the WAD names moved down in
// order, argc and argv then holding only them.
CommandLineAsks TakeOptions(int& argc, char* argv[]);
// The one line that refuses an unknown option; false when it could not be
// written.
bool PrintUnknownOption(std::FILE* out, const char* option);

// The first of the names a run takes (argv[1] to argv[4], after
// TakeOptions) that is longer in code page 437 than the 50 characters of a
// name field: cut, it could name another file. Null when every one fits.
// The host's spelling must be in use (con::UseHostSpelling).
const char* FindNameThatDoesNotFit(int argc, char* const argv[]);
// The one line that refuses it; false when it could not be written.
bool PrintNameDoesNotFit(std::FILE* out, const char* name);

// The usage, in 79 columns at most; false when it could not be written.
bool PrintUsage(std::FILE* out);
// One line: the version the first form's heading shows.
bool PrintVersion(std::FILE* out);
