// The level scan: the first level code in a stream, with the result of
// reading it one byte at a time: the first 'E' (upper case) followed by a
// digit, 'M' and a digit wins, candidates may overlap, and a code cut by the
// end of the file is a miss. The file is read in large blocks instead, and
// each block is tested many places at once. The last three bytes of a block
// are carried into the next so that a code which straddles two blocks is
// still found.
//
// Every path tests a window of places at once. It sifts first: only for an
// 'E' with an 'M' two bytes on, which random bytes and long runs of one byte
// seldom hold, and only where that holds for whole codes. Where the sieve
// holds often (text full of near misses), its branch goes either way at
// random and costs more than it saves: then the next blocks are tested for
// whole codes at once. Each test is exact, so no content makes a path give
// another result than the bytes do; content only changes the time.
//
// The vector paths need SSE2 (AVX2 is chosen at run time); a processor
// without it, such as a real-mode build, gets the portable path alone.
#include "launcher/level_scan.h"

#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// The loops over the few vectors or words of a window are unrolled, so that
// their tests stay in registers; not where the build asks for small code.
#if defined(__OPTIMIZE_SIZE__)
#define VORLAN_UNROLL
#else
#define VORLAN_UNROLL _Pragma("GCC unroll 8")
#endif

namespace {

constexpr std::size_t kCodeBytes = 4;                // E, digit, M, digit
constexpr std::size_t kCarryBytes = kCodeBytes - 1;  // an 'E' and what follows it

// A finder gives the first place in [at, end) where a code starts, or end.
// Every place it tests has its three following bytes in the buffer. One
// that sifts adds to `sifted` each window that passed the sieve.
using FindCodeStart = std::size_t (*)(const std::uint8_t* bytes, std::size_t at, std::size_t end,
                                      std::size_t& sifted);

// The two finders of a path: with the sieve, and for whole codes at once.
struct Finders {
  FindCodeStart sifting;
  FindCodeStart whole;
};

// A block in which more than one window in every 8 KiB passed the sieve is
// followed by this many blocks tested whole; then the sieve is tried again.
constexpr std::size_t kSiftedBytesPerWindow = 8 * 1024;
constexpr int kWholeBlocksAfterSifting = 8;

bool isDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

bool isCodeAt(const std::uint8_t* at) {
  return at[0] == 'E' && isDigit(at[1]) && at[2] == 'M' && isDigit(at[3]);
}

std::size_t findInBytes(const std::uint8_t* bytes, std::size_t at, std::size_t end) {
  for (; at < end; ++at) {
    if (isCodeAt(bytes + at)) return at;
  }
  return end;
}

// ---- The portable path: whole machine words ------------------------------
//
// A word holds one place in each of its bytes; a test marks the high bit of
// each byte whose place passes. 64-bit words on 64-bit processors, 32-bit
// words on 32-bit ones and in the real-mode build.

using Word = std::uintptr_t;
constexpr Word kOnes = ~Word{0} / 0xFF;  // 0x01 in every byte
constexpr Word kHigh = kOnes * 0x80;
constexpr Word kLow7 = kOnes * 0x7F;
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
constexpr std::size_t kWordsPerWindow = 8;

// The builtin stays one load where a freestanding build calls no builtins.
Word loadWord(const std::uint8_t* at) {
  Word word;
  __builtin_memcpy(&word, at, sizeof word);
  return word;
}

// Marks the bytes that are zero. Exact: no carry crosses into another byte.
Word zeroBytes(Word word) { return ~(((word & kLow7) + kLow7) | word) & kHigh; }

// Marks the bytes '0' to '9': below 0x80, at least '0' and not above '9'.
Word digitBytes(Word word) {
  const Word low = word & kLow7;
  const Word atLeastZero = low + kOnes * (0x80 - '0');
  const Word aboveNine = low + kOnes * (0x80 - '9' - 1);
  return atLeastZero & ~aboveNine & ~word & kHigh;
}

// Marks each place of the word at `at` where a code starts.
Word codeStartsInWord(const std::uint8_t* at) {
  return zeroBytes(loadWord(at) ^ kOnes * 'E') & digitBytes(loadWord(at + 1)) &
         zeroBytes(loadWord(at + 2) ^ kOnes * 'M') & digitBytes(loadWord(at + 3));
}

// Zero in each byte of the word at `at` whose place has an 'E' with an 'M'
// two bytes on.
Word emMisses(const std::uint8_t* at) {
  return (loadWord(at) ^ kOnes * 'E') | (loadWord(at + 2) ^ kOnes * 'M');
}

// Zero in each byte of the word at `at` from '0' to '?': all the digits,
// and six bytes more, for a test cheaper than the digits' own.
Word digitishMisses(const std::uint8_t* at) { return (loadWord(at) ^ kOnes * '0') & kOnes * 0xF0; }

// High bits set (among others) exactly when some byte of the word is zero:
// the subtraction's borrow may also mark bytes above a zero one.
Word zeroSign(Word word) { return (word - kOnes) & ~word; }

// The place of the first marked byte, in memory order.
std::size_t firstMarkedByte(Word marks) {
  if constexpr (sizeof(Word) == sizeof(unsigned long long)) {
    const unsigned long long wide = marks;
    return static_cast<std::size_t>(kLittleEndian ? __builtin_ctzll(wide) : __builtin_clzll(wide)) / 8;
  } else {
    const unsigned narrow = static_cast<unsigned>(marks);
    return static_cast<std::size_t>(kLittleEndian ? __builtin_ctz(narrow) : __builtin_clz(narrow)) / 8;
  }
}

// A window of eight words: the 'E' and 'M' first (when sifting); where some
// place has both, whether its two digits are in '0' to '?'; and only then
// the whole codes.
template <bool kSift>
std::size_t findInWords(const std::uint8_t* bytes, std::size_t at, std::size_t end,
                        std::size_t& sifted) {
  constexpr std::size_t kWindow = kWordsPerWindow * sizeof(Word);
  for (; at + kWindow <= end; at += kWindow) {
    const std::uint8_t* q = bytes + at;
    Word misses[kWordsPerWindow];
    Word sign = 0;
    VORLAN_UNROLL for (std::size_t k = 0; k < kWordsPerWindow; ++k) {
      misses[k] = emMisses(q + k * sizeof(Word));
      if constexpr (kSift) sign |= zeroSign(misses[k]);
    }
    if constexpr (kSift) {
      if ((sign & kHigh) == 0) continue;
      ++sifted;
    }
    sign = 0;
    VORLAN_UNROLL for (std::size_t k = 0; k < kWordsPerWindow; ++k) {
      const std::uint8_t* word = q + k * sizeof(Word);
      misses[k] |= digitishMisses(word + 1) | digitishMisses(word + 3);
      sign |= zeroSign(misses[k]);
    }
    if ((sign & kHigh) == 0) continue;
    for (std::size_t k = 0; k < kWindow; k += sizeof(Word)) {
      const Word starts = codeStartsInWord(q + k);
      if (starts != 0) return at + k + firstMarkedByte(starts);
    }
  }
  for (; at + sizeof(Word) <= end; at += sizeof(Word)) {
    const Word starts = codeStartsInWord(bytes + at);
    if (starts != 0) return at + firstMarkedByte(starts);
  }
  return findInBytes(bytes, at, end);
}

#if defined(__SSE2__)

// ---- The vector paths ----------------------------------------------------
//
// A test gives a vector of "misses", one byte per place, zero where the
// place passes: the byte XOR 'E' for the 'E', the byte XOR 'M' for the 'M',
// and for a digit the distance above '0' less 9, held at zero (a digit is a
// byte whose distance above '0', taken modulo 256, is at most 9); a place's
// tests are ORed. The smallest misses of a window are zero exactly when a
// place of it passes. Each loop is a function of its own with its tests
// inlined, so the choice of path costs one indirect call per block.

[[gnu::always_inline]] inline __m128i load16(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

[[gnu::always_inline]] inline __m128i emMisses16(const std::uint8_t* at) {
  return _mm_or_si128(_mm_xor_si128(load16(at), _mm_set1_epi8('E')),
                      _mm_xor_si128(load16(at + 2), _mm_set1_epi8('M')));
}

[[gnu::always_inline]] inline __m128i digitMisses16(const std::uint8_t* at) {
  return _mm_subs_epu8(_mm_sub_epi8(load16(at), _mm_set1_epi8('0')), _mm_set1_epi8(9));
}

// One bit per place whose misses are zero.
[[gnu::always_inline]] inline std::uint32_t passes16(__m128i misses) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(misses, _mm_setzero_si128())));
}

[[gnu::always_inline]] inline __m128i smallest16(const __m128i (&misses)[4]) {
  return _mm_min_epu8(_mm_min_epu8(misses[0], misses[1]), _mm_min_epu8(misses[2], misses[3]));
}

// A window of 64 places: the 'E' and 'M' misses of its four vectors first,
// the digits only where some place has both (or at once, not sifting).
template <bool kSift>
std::size_t findInSse2Windows(const std::uint8_t* bytes, std::size_t at, std::size_t end,
                              std::size_t& sifted) {
  for (; at + 64 <= end; at += 64) {
    const std::uint8_t* q = bytes + at;
    __m128i misses[4];
    VORLAN_UNROLL for (int k = 0; k < 4; ++k) misses[k] = emMisses16(q + 16 * k);
    if constexpr (kSift) {
      if (passes16(smallest16(misses)) == 0) continue;
      ++sifted;
    }
    VORLAN_UNROLL for (int k = 0; k < 4; ++k) {
      const __m128i digits = _mm_or_si128(digitMisses16(q + 16 * k + 1), digitMisses16(q + 16 * k + 3));
      misses[k] = _mm_or_si128(misses[k], digits);
    }
    if (passes16(smallest16(misses)) == 0) continue;
    VORLAN_UNROLL for (int k = 0; k < 4; ++k) {
      const std::uint32_t starts = passes16(misses[k]);
      if (starts != 0) return at + 16 * static_cast<std::size_t>(k) + static_cast<std::size_t>(__builtin_ctz(starts));
    }
  }
  return findInWords<kSift>(bytes, at, end, sifted);
}

[[gnu::always_inline, gnu::target("avx2")]] inline __m256i load32(const std::uint8_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

[[gnu::always_inline, gnu::target("avx2")]] inline __m256i emMisses32(const std::uint8_t* at) {
  return _mm256_or_si256(_mm256_xor_si256(load32(at), _mm256_set1_epi8('E')),
                         _mm256_xor_si256(load32(at + 2), _mm256_set1_epi8('M')));
}

[[gnu::always_inline, gnu::target("avx2")]] inline __m256i digitMisses32(const std::uint8_t* at) {
  return _mm256_subs_epu8(_mm256_sub_epi8(load32(at), _mm256_set1_epi8('0')), _mm256_set1_epi8(9));
}

[[gnu::always_inline, gnu::target("avx2")]] inline std::uint32_t passes32(__m256i misses) {
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(misses, _mm256_setzero_si256())));
}

[[gnu::always_inline, gnu::target("avx2")]] inline __m256i smallest32(const __m256i (&misses)[4]) {
  return _mm256_min_epu8(_mm256_min_epu8(misses[0], misses[1]), _mm256_min_epu8(misses[2], misses[3]));
}

// A window of 128 places, tested as the SSE2 one.
template <bool kSift>
[[gnu::target("avx2")]] std::size_t findInAvx2Windows(const std::uint8_t* bytes, std::size_t at,
                                                      std::size_t end, std::size_t& sifted) {
  for (; at + 128 <= end; at += 128) {
    const std::uint8_t* q = bytes + at;
    __m256i misses[4];
    VORLAN_UNROLL for (int k = 0; k < 4; ++k) misses[k] = emMisses32(q + 32 * k);
    if constexpr (kSift) {
      if (passes32(smallest32(misses)) == 0) continue;
      ++sifted;
    }
    VORLAN_UNROLL for (int k = 0; k < 4; ++k) {
      const __m256i digits = _mm256_or_si256(digitMisses32(q + 32 * k + 1), digitMisses32(q + 32 * k + 3));
      misses[k] = _mm256_or_si256(misses[k], digits);
    }
    if (passes32(smallest32(misses)) == 0) continue;
    VORLAN_UNROLL for (int k = 0; k < 4; ++k) {
      const std::uint32_t starts = passes32(misses[k]);
      if (starts != 0) return at + 32 * static_cast<std::size_t>(k) + static_cast<std::size_t>(__builtin_ctz(starts));
    }
  }
  return findInWords<kSift>(bytes, at, end, sifted);
}

bool processorHasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

// The vector finders of the path; nulls where it does not run.
Finders vectorFinders(ScanPath path) {
  if (path == ScanPath::kSse2) return {findInSse2Windows<true>, findInSse2Windows<false>};
  if (path == ScanPath::kAvx2 && processorHasAvx2())
    return {findInAvx2Windows<true>, findInAvx2Windows<false>};
  return {nullptr, nullptr};
}

#else

// Without SSE2 only the portable path is built.
Finders vectorFinders(ScanPath) { return {nullptr, nullptr}; }

#endif

Finders findersFor(ScanPath path) {
  const Finders vector = vectorFinders(path);
  if (vector.sifting != nullptr) return vector;
  return {findInWords<true>, findInWords<false>};
}

// The first code in bytes [0, count), or null, where the first `carried`
// bytes came from the block before and the rest start on a cache line. Sets
// `undecided` to the place from which a code could still begin once more
// bytes follow.
const std::uint8_t* findCode(FindCodeStart finder, const std::uint8_t* bytes, std::size_t count,
                             std::size_t carried, std::size_t& undecided, std::size_t& sifted) {
  undecided = count >= kCarryBytes ? count - kCarryBytes : 0;
  if (count < kCodeBytes) return nullptr;
  // Only a code that starts at least four bytes before the end is decided here.
  const std::size_t end = count - kCarryBytes;
  // The carried places one by one, so that the finder's loads start on the line.
  const std::size_t head = carried < end ? carried : end;
  std::size_t at = findInBytes(bytes, 0, head);
  if (at == head) at = finder(bytes, head, end, sifted);
  return at < end ? bytes + at : nullptr;
}

}  // namespace

bool ScanPathRuns(ScanPath path) {
  return path == ScanPath::kPortable || vectorFinders(path).sifting != nullptr;
}

ScanPath FastestScanPath() {
  if (ScanPathRuns(ScanPath::kAvx2)) return ScanPath::kAvx2;
  if (ScanPathRuns(ScanPath::kSse2)) return ScanPath::kSse2;
  return ScanPath::kPortable;
}

const char* ScanPathName(ScanPath path) {
  switch (path) {
    case ScanPath::kSse2:
      return "sse2";
    case ScanPath::kAvx2:
      return "avx2";
    case ScanPath::kPortable:
      break;
  }
  return "portable";
}

std::int16_t ScanLevelCode(std::FILE* stream, char& episode, char& level) {
  return ScanLevelCodeOn(FastestScanPath(), stream, episode, level);
}

std::int16_t ScanLevelCodeOn(ScanPath path, std::FILE* stream, char& episode, char& level) {
  const Finders finders = findersFor(path);
  // Each block is read to a cache-line boundary, which the kernel copies
  // into fastest; the bytes carried from the block before stand just in
  // front of it.
  constexpr std::size_t kLine = 64;
  auto* storage = new (std::nothrow) std::uint8_t[2 * kLine + kScanBlockBytes];
  if (storage == nullptr) return kScanCannotOpen;
  const auto misalignment = reinterpret_cast<std::uintptr_t>(storage) % kLine;
  std::uint8_t* block = storage + 2 * kLine - misalignment;
  std::size_t carried = 0;
  int wholeBlocks = 0;  // blocks still to be tested whole
  std::int16_t result = kScanNoCode;
  for (;;) {
    const std::size_t got = std::fread(block, 1, kScanBlockBytes, stream);
    const std::uint8_t* bytes = block - carried;
    const std::size_t count = carried + got;
    std::size_t undecided = 0;
    std::size_t sifted = 0;
    const FindCodeStart finder = wholeBlocks > 0 ? finders.whole : finders.sifting;
    const std::uint8_t* code = findCode(finder, bytes, count, carried, undecided, sifted);
    if (code != nullptr) {
      episode = static_cast<char>(code[1]);
      level = static_cast<char>(code[3]);
      result = kScanFound;
      break;
    }
    // fread gives less than it was asked for only at the end of the stream
    // or after a read error, whatever the stream: nothing more can follow,
    // and asking again would cost the system another read.
    if (got < kScanBlockBytes) break;
    if (wholeBlocks > 0) {
      --wholeBlocks;
    } else if (sifted > got / kSiftedBytesPerWindow) {
      wholeBlocks = kWholeBlocksAfterSifting;
    }
    carried = count - undecided;
    std::memmove(block - carried, bytes + undecided, carried);
  }
  if (result != kScanFound && std::ferror(stream) != 0) result = kScanCannotOpen;
  delete[] storage;
  return result;
}
