// The level scan and SearchLevel, which runs it on the WAD file behind the
// "please wait" notice.
//
// The result is that of reading the file one byte at a time: the first 'E'
// (upper case) followed by a digit, 'M' and a digit wins, candidates may
// overlap, and a code cut by the end of the file is a miss. The file is read
// in large blocks instead; where the processor compares 16 bytes at once
// (SSE2), windows of 64 places that hold no code are skipped whole, and
// memchr finds the candidate 'E' bytes of the rest. The last three bytes of a block are
// carried into the next so that a code which straddles two blocks is still
// found.
#include "launcher/scan.h"

#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <immintrin.h>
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
#define VORLAN_SCAN_VECTORS 1

// Past every whole window of 64 places from `at` below `starts` that holds
// no code: the first place where one may start. Each place tested has its
// three following bytes inside the block. A code is tested for at 16 or 32
// places at once: 'E', a digit, 'M' and a digit, where a digit is a byte
// whose distance above '0', taken modulo 256, is at most 9. The 16-byte
// form runs on every x86-64; the 32-byte form (AVX2) is chosen at run time.
// Each loop is a function of its own so that its test is inlined.

[[gnu::always_inline]] inline std::uint32_t codeStarts16(const std::uint8_t* q) {
  auto load = [q](int offset) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + offset));
  };
  auto digits = [](__m128i bytes) {
    const __m128i above = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    return _mm_cmpeq_epi8(_mm_min_epu8(above, _mm_set1_epi8(9)), above);
  };
  const __m128i e = _mm_cmpeq_epi8(load(0), _mm_set1_epi8('E'));
  const __m128i m = _mm_cmpeq_epi8(load(2), _mm_set1_epi8('M'));
  const __m128i code =
      _mm_and_si128(_mm_and_si128(e, m), _mm_and_si128(digits(load(1)), digits(load(3))));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(code)) & 0xFFFFu;
}

std::size_t skipWindows16(const std::uint8_t* bytes, std::size_t at, std::size_t starts) {
  for (; at + 64 <= starts; at += 64) {
    const std::uint64_t found = std::uint64_t{codeStarts16(bytes + at)} |
                                std::uint64_t{codeStarts16(bytes + at + 16)} << 16 |
                                std::uint64_t{codeStarts16(bytes + at + 32)} << 32 |
                                std::uint64_t{codeStarts16(bytes + at + 48)} << 48;
    if (found != 0) return at + static_cast<std::size_t>(__builtin_ctzll(found));
  }
  return at;
}

[[gnu::always_inline, gnu::target("avx2")]] inline __m256i load32(const std::uint8_t* q) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
}

[[gnu::always_inline, gnu::target("avx2")]] inline __m256i digits32(__m256i bytes) {
  const __m256i above = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
  return _mm256_cmpeq_epi8(_mm256_min_epu8(above, _mm256_set1_epi8(9)), above);
}

[[gnu::always_inline, gnu::target("avx2")]] inline std::uint32_t codeStarts32(
    const std::uint8_t* q) {
  const __m256i e = _mm256_cmpeq_epi8(load32(q), _mm256_set1_epi8('E'));
  const __m256i m = _mm256_cmpeq_epi8(load32(q + 2), _mm256_set1_epi8('M'));
  const __m256i code = _mm256_and_si256(
      _mm256_and_si256(e, m), _mm256_and_si256(digits32(load32(q + 1)), digits32(load32(q + 3))));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(code));
}

[[gnu::target("avx2")]] std::size_t skipWindows32(const std::uint8_t* bytes, std::size_t at,
                                                  std::size_t starts) {
  for (; at + 64 <= starts; at += 64) {
    const std::uint64_t found = std::uint64_t{codeStarts32(bytes + at)} |
                                std::uint64_t{codeStarts32(bytes + at + 32)} << 32;
    if (found != 0) return at + static_cast<std::size_t>(__builtin_ctzll(found));
  }
  return at;
}

using SkipWindows = std::size_t (*)(const std::uint8_t*, std::size_t, std::size_t);

SkipWindows chooseSkipWindows() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? skipWindows32 : skipWindows16;
}
#endif

std::size_t skipWindowsWithoutCode(const std::uint8_t* bytes, std::size_t at,
                                   std::size_t starts) {
#if defined(VORLAN_SCAN_VECTORS)
  static const SkipWindows skipWindows = chooseSkipWindows();
  return skipWindows(bytes, at, starts);
#else
  (void)bytes;
  (void)starts;
  return at;
#endif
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
  // Each block is read to a cache-line boundary, which the kernel copies
  // into fastest; the bytes carried from the block before stand just in
  // front of it.
  constexpr std::size_t kLine = 64;
  auto* storage = new (std::nothrow) std::uint8_t[2 * kLine + kScanBlockBytes];
  if (storage == nullptr) return -1;
  const auto misalignment = reinterpret_cast<std::uintptr_t>(storage) % kLine;
  std::uint8_t* block = storage + 2 * kLine - misalignment;
  std::size_t carried = 0;
  std::int16_t result = -2;
  for (;;) {
    const std::size_t got = std::fread(block, 1, kScanBlockBytes, stream);
    if (got == 0) break;
    const std::uint8_t* bytes = block - carried;
    const std::size_t count = carried + got;
    std::size_t undecided = 0;
    const std::uint8_t* code = findCode(bytes, count, undecided);
    if (code != nullptr) {
      episode = static_cast<char>(code[1]);
      level = static_cast<char>(code[3]);
      result = 0;
      break;
    }
    carried = count - undecided;
    std::memmove(block - carried, bytes + undecided, carried);
  }
  if (result != 0 && std::ferror(stream) != 0) result = -1;
  delete[] storage;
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
