// One whole launcher run on the installed console, its keys given as a
// key script and its command line as words.
#pragma once

#include <string>
#include <vector>

#include "console/memory/memory.h"
#include "launcher/run.h"
#include "launcher/vorlan.h"
#include "tests/support/command_line.h"
#include "tests/support/key_script.h"

// Pushes the keys onto the console's script, then runs the launcher with
// these arguments after the program's name; gives the exit code.
inline int RunLauncherWith(con::MemoryConsole& console, const std::vector<std::string>& args,
                           const std::string& keys) {
  for (std::int16_t key : KeyScript(keys)) console.pushKey(key);
  CommandLine line("vorlan", args);
  return RunLauncher(line.argc(), line.argv());
}
