/*
 * Plays one launcher run inside the test's own process and collects what it leaves. The folder is
 * prepared first, and a full disk is filled only after its files are in; then the keys are queued,
 * the console is installed and the launcher runs to its end. Screen and cursor are read while that
 * console is still installed, the two files before the folder is left.
 */
#include "tests/support/host_flow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>

#include "console/console.h"
#include "console/dos/cursor_shapes.h"
#include "console/memory/memory.h"
#include "launcher/run.h"
#include "launcher/vorlan.h"
#include "tests/support/command_line.h"
#include "tests/support/full_disk.h"
#include "tests/support/read_only.h"
#include "tests/support/scratch_dir.h"

namespace {

void KeepGoingOnDryScript() {}

// The bytes of a regular file; none for a missing file or a folder.
std::optional<std::string> RegularFileBytes(const char* name) {
  struct stat status {};
  if (stat(name, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileBytes(name);
}

// Makes the current folder as the flow asks.
void PrepareFolder(const FlowFolder& folder) {
  for (const auto& [name, bytes] : folder.files) WriteFile(name.c_str(), bytes);
  for (const std::string& name : folder.folders) mkdir(name.c_str(), 0755);
  for (const std::string& name : folder.readOnly) {
    EXPECT_TRUE(SetImmutable(name, true)) << "cannot make " << name << " read-only";
  }
  // The folder's own flag comes last: once immutable, it would refuse the files and sub-folders
  // made above.
  if (folder.readOnlyFolder) {
    EXPECT_TRUE(SetImmutable(".", true)) << "cannot make the folder read-only";
  }
}

}  // namespace

FlowOutcome RunFlowOnHost(const FlowFolder& folder, const std::vector<std::string>& arguments,
                          const std::vector<std::int16_t>& keys) {
  ScratchDir scratch;
  // A full disk is a file system of its own, mounted on a folder the run
  // goes into.
  std::optional<FullDisk> disk;
  // Declared after scratch, the disk is destroyed before it, so the unmount comes before the
  // scratch folder goes.
  if (folder.fullDisk) {
    mkdir("DISK", 0755);
    disk.emplace("DISK");
    if (!disk->mounted() || chdir("DISK") != 0) return {};
  }
  PrepareFolder(folder);
  if (disk) {
    EXPECT_TRUE(disk->fill()) << "the disk did not fill";
  }
  con::MemoryConsole console;
  console.setDryHandler(KeepGoingOnDryScript);
  for (std::int16_t key : keys) console.pushKey(key);
  console.setStartAttribute(folder.screenColour);
  con::installBackend(&console);

  CommandLine line("VORLAN", arguments);
  FlowOutcome outcome;
  outcome.exitCode = RunLauncher(line.argc(), line.argv());

  con::leaveScreen();
  outcome.page.assign(reinterpret_cast<const char*>(con::TextBuffer), con::kBufferBytes);
  // The console counts cells from 1, the outcome from 0.
  outcome.row = con::wherey() - 1;
  outcome.column = con::wherex() - 1;
  const con::CursorScanLines lines = con::kCursorScanLines[con::cursorShape()];
  outcome.firstLine = lines.first;
  outcome.lastLine = lines.last;
  con::installBackend(nullptr);

  outcome.batch = RegularFileBytes("LoadWad.bat");
  outcome.settings = RegularFileBytes("Pelvorn.CFG");
  // An immutable file or folder cannot be deleted, so the flags come off before scratch is
  // destroyed.
  if (folder.readOnlyFolder) SetImmutable(".", false);
  for (const std::string& name : folder.readOnly) SetImmutable(name, false);
  if (disk && chdir("..") != 0) ADD_FAILURE() << "cannot leave the full disk";
  return outcome;
}

std::string KeyBytes(const std::vector<std::int16_t>& keys) {
  std::string bytes;
  for (std::int16_t key : keys) {
    // A positive key is one byte, so 13 gives 0D; an extended key is its scan code negated, so -72
    // gives 00 48.
    if (key > 0) {
      bytes += static_cast<char>(key);
    } else {
      bytes += '\0';
      bytes += static_cast<char>(-key);
    }
  }
  return bytes;
}
