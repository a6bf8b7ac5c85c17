/*
 * Defines the terminal wording of the help under the same two names as the DOS texts, so one
 * program can link only one of them.
 */
#include "launcher/usage.h"

// The nested brackets mean that an add-on can follow only the one before it.
const char* const kUsageSynopsis =
    "Usage: vorlan [WAD [ADDON1 [ADDON2 [ADDON3]]]]\n"
    "       vorlan [--help | --version]\n";

// Ctrl-C raises SIGINT, signal 2, hence 128 + 2 = 130.
const char* const kUsageDetails =
    "Options:\n"
    "  --help     print this help and exit\n"
    "  --version  print the version, the copyright and the licence, and exit\n"
    "  --         end the options: every argument after it is a WAD name\n"
    "Any other argument that begins with - is refused as an unknown option.\n"
    "\n"
    "Writes, in the current folder:\n"
    "  LoadWad.bat  one line that runs SERsetup or IPXsetup with those settings\n"
    "  Pelvorn.CFG  the five settings, for the next run\n"
    "\n"
    "Exit codes: 0 accepted, 1 cancelled with Esc, 2 LoadWad.bat not written,\n"
    "3 no usable terminal or screen, 4 a name longer than 50 characters,\n"
    "5 an unknown option, 128 + N ended by signal N (Ctrl-C 130).\n"
    "\n"
    "See vorlan(1), or VORLAN.TXT on DOS.\n";
