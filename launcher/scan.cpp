// SearchLevel: the scan of the WAD file behind the blinking notice.
#include "launcher/scan.h"

#include <cstdio>

#include "console/console.h"
#include "console/files.h"
#include "launcher/record.h"

namespace {

// The bytes of the file, the stream put back at its start; 0 when they
// cannot be told.
std::uint64_t FileBytes(std::FILE* file) {
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0 || size < 0) return 0;
  return static_cast<std::uint64_t>(size);
}

}  // namespace

std::int16_t SearchLevel(WadStuff& wad, WaitNotice* notice) {
  if (wad.wadNames[0] == nullptr) return kScanCannotOpen;
  std::FILE* file = con::OpenRegularFile(wad.wadNames[0], "rb");
  if (file == nullptr) return kScanCannotOpen;
  WaitNotice own;
  WaitNotice& shown = notice != nullptr ? *notice : own;
  shown.show();
  shown.startFile(FileBytes(file));
  char episode = 0;
  char level = 0;
  std::int16_t result = ScanLevelCode(file, episode, level, &shown);
  std::fclose(file);
  if (result == kScanFound) {
    const char episodeText[] = {episode, '\0'};
    const char levelText[] = {level, '\0'};
    // Without memory for the two digit texts the code is as good as not found.
    if (!SetDigitTexts(wad, episodeText, levelText)) result = kScanNoCode;
  }
  own.erase();
  return result;
}
