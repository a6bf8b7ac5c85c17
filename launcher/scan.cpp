// The level scan and SearchLevel, which runs it on the WAD file behind the
// "please wait" notice.
//
// The result is that of reading the file one byte at a time: the first 'E'
// (upper case) followed by a digit, 'M' and a digit wins, candidates may
// overlap, and a code cut by the end of the file is a miss. The file is read
// in large blocks instead, memchr finds the candidate 'E' bytes, and the last
// three bytes of a block are carried into the next so that a code which
// straddles two blocks is still found.
#include "launcher/scan.h"

#include <cstring>
#include <new>

#include "console/console.h"
#include "launcher/files.h"
#include "launcher/record.h"
#include "launcher/vorlan.h"
#include "toolkit/dtext.h"

namespace {

constexpr std::size_t kCodeBytes = 4;                // E, digit, M, digit
constexpr std::size_t kCarryBytes = kCodeBytes - 1;  // an 'E' and what follows it

// The notice that the scan is running.
constexpr int kNoticeColumn = 25;
constexpr int kNoticeRow = 9;
constexpr const char* kNotice = "Please Wait Scanning WAD!";
constexpr const char* kNoticeBlank = "                         ";

bool isDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

bool isCodeAt(const std::uint8_t* at) {
  return at[0] == 'E' && isDigit(at[1]) && at[2] == 'M' && isDigit(at[3]);
}

// The first code in bytes [0, count), or null. Sets `undecided` to the place
// from which a code could still begin once more bytes follow.
const std::uint8_t* findCode(const std::uint8_t* bytes, std::size_t count,
                             std::size_t& undecided) {
  undecided = count >= kCarryBytes ? count - kCarryBytes : 0;
  if (count < kCodeBytes) return nullptr;
  // Only a code that starts at least four bytes before the end is decided here.
  const std::size_t starts = count - kCarryBytes;
  std::size_t at = 0;
  while (at < starts) {
    const void* e = std::memchr(bytes + at, 'E', starts - at);
    if (e == nullptr) break;
    at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(e) - bytes);
    if (isCodeAt(bytes + at)) return bytes + at;
    ++at;
  }
  return nullptr;
}

void drawNotice() {
  OutString(kNoticeColumn, kNoticeRow, kNotice, ColBitsToByte(14, 1, 255));
}

void eraseNotice() {
  OutString(kNoticeColumn, kNoticeRow, kNoticeBlank, ColBitsToByte(0, 0, 0));
}

}  // namespace

std::int16_t ScanLevelCode(std::FILE* stream, char& episode, char& level) {
  // The block, with room in front for the bytes carried from the one before.
  auto* buffer = new (std::nothrow) std::uint8_t[kCarryBytes + kScanBlockBytes];
  if (buffer == nullptr) return -1;
  std::size_t carried = 0;
  std::int16_t result = -2;
  for (;;) {
    const std::size_t got = std::fread(buffer + carried, 1, kScanBlockBytes, stream);
    if (got == 0) break;
    const std::size_t count = carried + got;
    std::size_t undecided = 0;
    const std::uint8_t* code = findCode(buffer, count, undecided);
    if (code != nullptr) {
      episode = static_cast<char>(code[1]);
      level = static_cast<char>(code[3]);
      result = 0;
      break;
    }
    carried = count - undecided;
    std::memmove(buffer, buffer + undecided, carried);
  }
  if (result != 0 && std::ferror(stream) != 0) result = -1;
  delete[] buffer;
  return result;
}

std::int16_t SearchLevel(WadStuff& wad) {
  if (wad.wadNames[0] == nullptr) return -1;
  std::FILE* file = OpenRegularFile(wad.wadNames[0], "rb");
  if (file == nullptr) return -1;
  drawNotice();
  // The notice must be on the terminal before a long read begins.
  con::flush();
  char episode = 0;
  char level = 0;
  std::int16_t result = ScanLevelCode(file, episode, level);
  std::fclose(file);
  if (result == 0) {
    const char episodeText[] = {episode, '\0'};
    const char levelText[] = {level, '\0'};
    // Without memory for the two digit texts the code is as good as not found.
    if (!SetDigitTexts(wad, episodeText, levelText)) result = -2;
  }
  eraseNotice();
  return result;
}
