#include "launcher/usage.h"

// DOS's own spelling: upper-case names, errorlevels, and the page that comes
// with VORLAN.COM.
const char* const kUsageText =
    "Usage: VORLAN [wad [add-on ...]]\n"
    "       VORLAN /?\n"
    "\n"
    "Prepares the start of a networked game. The first form asks for the WAD file\n"
    "and up to three add-on WADs; the WAD is scanned for its first level code\n"
    "(E digit M digit). The second form asks for episode, level, skill,\n"
    "deathmatch (-1), COM port, link type (-1 IPX, 0 serial) and IPX players.\n"
    "\n"
    "Writes, in the current directory:\n"
    "  LOADWAD.BAT  one line that runs SERSETUP or IPXSETUP with those settings\n"
    "  PELVORN.CFG  the five settings, for the next run\n"
    "\n"
    "Errorlevels: 0 accepted, 1 cancelled with Esc, 2 LOADWAD.BAT not written,\n"
    "3 no 80 x 25 colour text screen, 8 not enough memory (a whole 64 KiB\n"
    "segment is needed), 130 ended with Ctrl-C or Ctrl-Break.\n"
    "\n"
    "See VORLAN.TXT.\n";
