// The usage that --help (and "/?" on DOS) prints. Each home has its own
// text, in the spelling its users type and read: the build takes
// usage_unix.cpp for the terminal and usage_dos.cpp for VORLAN.COM.
#pragma once

// The whole usage, lines of at most 79 columns, each ended by '\n'.
extern const char* const kUsageText;
