// SearchLevel: the scan of the WAD file behind the blinking notice.
#include "launcher/scan.h"

#include <cstdio>

#include "console/console.h"
#include "console/files.h"
#include "launcher/record.h"
#include "toolkit/dtext.h"

namespace {

// The notice that the scan is running.
constexpr int kNoticeColumn = 25;
constexpr int kNoticeRow = 9;
constexpr const char* kNotice = "Please Wait Scanning WAD!";
constexpr const char* kNoticeBlank = "                         ";

void drawNotice() {
  OutString(kNoticeColumn, kNoticeRow, kNotice, ColBitsToByte(14, 1, 255));
}

void eraseNotice() {
  OutString(kNoticeColumn, kNoticeRow, kNoticeBlank, ColBitsToByte(0, 0, 0));
}

}  // namespace

std::int16_t SearchLevel(WadStuff& wad) {
  if (wad.wadNames[0] == nullptr) return kScanCannotOpen;
  std::FILE* file = con::OpenRegularFile(wad.wadNames[0], "rb");
  if (file == nullptr) return kScanCannotOpen;
  drawNotice();
  // The notice must be on the terminal before a long read begins.
  con::flush();
  char episode = 0;
  char level = 0;
  std::int16_t result = ScanLevelCode(file, episode, level);
  std::fclose(file);
  if (result == kScanFound) {
    const char episodeText[] = {episode, '\0'};
    const char levelText[] = {level, '\0'};
    // Without memory for the two digit texts the code is as good as not found.
    if (!SetDigitTexts(wad, episodeText, levelText)) result = kScanNoCode;
  }
  eraseNotice();
  return result;
}
