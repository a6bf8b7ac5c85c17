// One whole run of the launcher on the installed console.
#pragma once

// Settings, the first form and the scan until a WAD file opens, the second
// form, then the batch file and the saved settings; gives the exit code.
int RunLauncher(int argc, char* argv[]);
