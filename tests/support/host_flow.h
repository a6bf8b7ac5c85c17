// One whole run of the launcher on the host's memory console, in a scratch
// folder made ready as a DOS test's folder is: what a DOSBox run of
// VORLAN.COM must match byte for byte.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The folder a run starts in.
struct FlowFolder {
  std::map<std::string, std::string> files;  // name -> bytes
  std::vector<std::string> folders;          // sub-folders to make
  std::vector<std::string> readOnly;         // files no one may write
  bool readOnlyFolder = false;               // nothing may be made or written in it
  bool fullDisk = false;                     // its disk has no room left once the files are in
  // The colour the screen was cleared in before the run, the one under the
  // cursor when it starts.
  std::uint8_t screenColour = 0x07;
};

// What a run leaves: the screen as the program leaves it, its exit code
// and the two files.
struct FlowOutcome {
  std::string page;  // 4000 bytes: character and colour byte of each cell
  int row = -1;      // the cursor, from 0
  int column = -1;
  int firstLine = -1;  // its scan lines, as the DOS console sets them
  int lastLine = -1;
  int exitCode = -1;
  std::optional<std::string> batch;     // "LoadWad.bat", when written
  std::optional<std::string> settings;  // "Pelvorn.CFG"
};

// Runs RunLauncher with the arguments and the keys (codes as the console
// gives them; Esc once they are used up, as at the end of a redirected
// input), then leaves the screen as the DOS console does at its end. A
// full disk that cannot be had (not root) gives no outcome: exitCode -1.
FlowOutcome RunFlowOnHost(const FlowFolder& folder, const std::vector<std::string>& arguments,
                          const std::vector<std::int16_t>& keys);

// The bytes a DOS program reads from a redirected standard input for the
// keys: an extended key is 0 and then its scan code.
std::string KeyBytes(const std::vector<std::int16_t>& keys);
