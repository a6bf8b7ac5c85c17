// The level scan and SearchLevel, which runs it on the WAD file behind the
// "please wait" notice.
//
// The result is that of reading the file one byte at a time: the first 'E'
// (upper case) followed by a digit, 'M' and a digit wins, candidates may
// overlap, and a code cut by the end of the file is a miss. The file is read
// in large blocks instead; where the processor compares 16 bytes at once,
// windows of 64 places that hold no code are skipped whole, and memchr finds
// the candidate 'E' bytes of the rest. The last three bytes of a block are
// carried into the next so that a code which straddles two blocks is still
// found.
#include "launcher/scan.h"

#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// A bit for each of the 16 places from p on at which a whole code starts:
// 'E', a digit, 'M' and a digit, tested 16 places at a time. Reads p[0]
// to p[18]. Inlined into the window loop, where it is most of the work.
[[gnu::always_inline]] inline std::uint32_t codeStarts16(const std::uint8_t* p) {
  auto load = [p](int offset) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset));
  };
  // A digit is a byte whose distance above '0', taken modulo 256, is at most 9.
  auto digits = [](__m128i bytes) {
    const __m128i above = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    return _mm_cmpeq_epi8(_mm_min_epu8(above, _mm_set1_epi8(9)), above);
  };
  const __m128i e = _mm_cmpeq_epi8(load(0), _mm_set1_epi8('E'));
  const __m128i m = _mm_cmpeq_epi8(load(2), _mm_set1_epi8('M'));
  const __m128i code = _mm_and_si128(_mm_and_si128(e, m), _mm_and_si128(digits(load(1)), digits(load(3))));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(code));
}
#endif

// The first place from `at` on where a code may start: past every whole
// window of 64 places below `starts` that holds none. Each place tested
// has its three following bytes inside the block.
std::size_t skipWindowsWithoutCode(const std::uint8_t* bytes, std::size_t at,
                                   std::size_t starts) {
#if defined(__SSE2__)
  constexpr std::size_t kWindow = 64;
  for (; at + kWindow <= starts; at += kWindow) {
    const std::uint64_t found = std::uint64_t{codeStarts16(bytes + at)} |
                                std::uint64_t{codeStarts16(bytes + at + 16)} << 16 |
                                std::uint64_t{codeStarts16(bytes + at + 32)} << 32 |
                                std::uint64_t{codeStarts16(bytes + at + 48)} << 48;
    if (found != 0) return at + static_cast<std::size_t>(__builtin_ctzll(found));
  }
#else
  (void)bytes;
  (void)starts;
#endif
  return at;
}

// The first code in bytes [0, count), or null. Sets `undecided` to the place
// from which a code could still begin once more bytes follow.
const std::uint8_t* findCode(const std::uint8_t* bytes, std::size_t count,
                             std::size_t& undecided) {
  undecided = count >= kCarryBytes ? count - kCarryBytes : 0;
  if (count < kCodeBytes) return nullptr;
  // Only a code that starts at least four bytes before the end is decided here.
  const std::size_t starts = count - kCarryBytes;
  std::size_t at = skipWindowsWithoutCode(bytes, 0, starts);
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
