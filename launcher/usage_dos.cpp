/*
 * Defines the DOS wording of the help as two constant strings; the include's extern declarations
 * give these const pointers the external linkage that other files need to reach them.
 */
#include "launcher/usage.h"

// DOS's own spelling: upper-case names, errorlevels, and the page that comes
// with VORLAN.COM.
const char* const kUsageSynopsis =
    "Usage: VORLAN [wad [add-on ...]]\n"
    "       VORLAN /?\n";

// A doubled backslash prints as one, so count the 79 columns on the printed text.
const char* const kUsageDetails =
    "Writes, in the current directory:\n"
    "  LOADWAD.BAT  one line that runs SERSETUP or IPXSETUP with those settings\n"
    "  PELVORN.CFG  the five settings, for the next run\n"
    "\n"
    "Errorlevels: 0 accepted, 1 cancelled with Esc, 2 LOADWAD.BAT not written,\n"
    "3 no 80 x 25 colour text screen, 4 a path longer than 50 characters,\n"
    "5 an unknown switch (any /x but /?, or -x), 8 not enough memory (a whole\n"
    "64 KiB segment is needed), 9 a processor older than a 386, 130 ended with\n"
    "Ctrl-C or Ctrl-Break.\n"
    "\n"
    "See VORLAN.TXT (in the package: \\DOC\\VORLAN\\VORLAN.TXT).\n";
