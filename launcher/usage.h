// The usage that --help (and "/?" on DOS) prints: the home's synopsis, what
// the program does (the same on both), then the home's details. Each home
// has its own two texts, in the spelling its users type and read: the build
// takes usage_unix.cpp for the terminal and usage_dos.cpp for VORLAN.COM.
#pragma once

// Lines of at most 79 columns, each ended by '\n'.
extern const char* const kUsageSynopsis;
extern const char* const kUsageDetails;
