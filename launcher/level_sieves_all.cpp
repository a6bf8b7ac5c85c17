// The level scan's path table with every path, for the builds that can
// afford their code (all but DOS's). Every path tests a window of places at
// once. It sifts first, on two of a code's four tests: an 'E' with an 'M'
// two bytes on, which random bytes and long runs of one byte seldom hold;
// and only where a place of the window passes, on the other two. Where the
// sieve passes often, its branch goes either way at random and costs more
// than it saves: then the next blocks are sifted on the other pair of
// tests, an 'M' with a digit after it, which contents full of "E<digit>M"
// never hold; and where that passes often too, a few blocks are tested for
// whole codes at once before the first sieve is tried again. Each test is
// exact, so no content makes a path give another result than the bytes do;
// content only changes the time.
//
// The vector paths need SSE2 (AVX2 is chosen at run time); a processor
// without it gets the portable and the sampled paths alone. Their loop is
// launcher/vector_sieve.h; the AVX2 path's instance is level_sieves_avx2.cpp.
#include "launcher/level_sieves.h"

#include <cstdint>

#include "launcher/sample_sieve.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "launcher/vector_sieve.h"
#endif

namespace {

// ---- The portable path: whole machine words ------------------------------
//
// A word holds one place in each of its bytes; a test marks the high bit of
// each byte whose place passes. 64-bit words on 64-bit processors, 32-bit
// words on 32-bit ones.

using Word = std::uintptr_t;
constexpr Word kOnes = ~Word{0} / 0xFF;  // 0x01 in every byte
constexpr Word kHigh = kOnes * 0x80;
constexpr Word kLow7 = kOnes * 0x7F;
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
constexpr std::size_t kWordsPerWindow = 8;

// The builtin stays one load where a freestanding build calls no builtins.
Word LoadWord(const std::uint8_t* at) {
  Word word;
  __builtin_memcpy(&word, at, sizeof word);
  return word;
}

// Marks the bytes that are zero. Exact: no carry crosses into another byte.
Word ZeroBytes(Word word) { return ~(((word & kLow7) + kLow7) | word) & kHigh; }

// Marks the bytes '0' to '9': below 0x80, at least '0' and not above '9'.
Word DigitBytes(Word word) {
  const Word low = word & kLow7;
  const Word atLeastZero = low + kOnes * (0x80 - '0');
  const Word aboveNine = low + kOnes * (0x80 - '9' - 1);
  return atLeastZero & ~aboveNine & ~word & kHigh;
}

// Marks each place of the word at `at` where a code starts.
Word CodeStartsInWord(const std::uint8_t* at) {
  return ZeroBytes(LoadWord(at) ^ kOnes * 'E') & DigitBytes(LoadWord(at + 1)) &
         ZeroBytes(LoadWord(at + 2) ^ kOnes * 'M') & DigitBytes(LoadWord(at + 3));
}

// Each test of a place in the word at `at` gives "misses": zero in each
// byte whose place passes. The digits' test also passes the six bytes after
// '9' (to '?'), for a test cheaper than the digits' own; the whole codes
// are tested exactly at the end.
Word EMisses(const std::uint8_t* at) { return LoadWord(at) ^ kOnes * 'E'; }
Word MMisses(const std::uint8_t* at) { return LoadWord(at + 2) ^ kOnes * 'M'; }
Word DigitishMisses(const std::uint8_t* at) { return (LoadWord(at) ^ kOnes * '0') & kOnes * 0xF0; }

// The misses of the sieve's two tests, and of the other two.
template <Sieve kSieve>
Word SieveMisses(const std::uint8_t* at) {
  if constexpr (kSieve == Sieve::kMAndDigit) return MMisses(at) | DigitishMisses(at + 3);
  return EMisses(at) | MMisses(at);
}

template <Sieve kSieve>
Word OtherMisses(const std::uint8_t* at) {
  if constexpr (kSieve == Sieve::kMAndDigit) return EMisses(at) | DigitishMisses(at + 1);
  return DigitishMisses(at + 1) | DigitishMisses(at + 3);
}

// High bits set (among others) exactly when some byte of the word is zero:
// the subtraction's borrow may also mark bytes above a zero one.
Word ZeroSign(Word word) { return (word - kOnes) & ~word; }

// The high bit of each byte whose low seven bits are not all clear: clear
// for each zero byte, and for the few that are 0x80. Cheaper than the exact
// test, it is what the sieve ANDs over a window.
Word LowBitsSet(Word word) { return (word & kLow7) + kLow7; }

// The place of the first marked byte, in memory order.
std::size_t FirstMarkedByte(Word marks) {
  if constexpr (sizeof(Word) == sizeof(unsigned long long)) {
    const unsigned long long wide = marks;
    return static_cast<std::size_t>(kLittleEndian ? __builtin_ctzll(wide) : __builtin_clzll(wide)) / 8;
  } else {
    const unsigned narrow = static_cast<unsigned>(marks);
    return static_cast<std::size_t>(kLittleEndian ? __builtin_ctz(narrow) : __builtin_clz(narrow)) / 8;
  }
}

// A window of eight words: the sieve first (unless there is none); where
// some place passes it, the other two tests (digits taken as '0' to '?');
// and only then the whole codes.
template <Sieve kSieve>
std::size_t FindInWords(const std::uint8_t* bytes, std::size_t at, std::size_t end,
                        std::size_t& sifted) {
  constexpr bool kSift = kSieve != Sieve::kNone;
  constexpr std::size_t kWindow = kWordsPerWindow * sizeof(Word);
  for (; at + kWindow <= end; at += kWindow) {
    const std::uint8_t* q = bytes + at;
    if constexpr (kSift) {
      Word set = kHigh;
      VORLAN_UNROLL for (std::size_t k = 0; k < kWordsPerWindow; ++k) {
        set &= LowBitsSet(SieveMisses<kSieve>(q + k * sizeof(Word)));
      }
      if ((set & kHigh) == kHigh) continue;
      ++sifted;
    }
    Word sign = 0;
    VORLAN_UNROLL for (std::size_t k = 0; k < kWordsPerWindow; ++k) {
      const std::uint8_t* word = q + k * sizeof(Word);
      sign |= ZeroSign(SieveMisses<kSieve>(word) | OtherMisses<kSieve>(word));
    }
    if ((sign & kHigh) == 0) continue;
    for (std::size_t k = 0; k < kWindow; k += sizeof(Word)) {
      const Word starts = CodeStartsInWord(q + k);
      if (starts != 0) return at + k + FirstMarkedByte(starts);
    }
  }
  for (; at + sizeof(Word) <= end; at += sizeof(Word)) {
    const Word starts = CodeStartsInWord(bytes + at);
    if (starts != 0) return at + FirstMarkedByte(starts);
  }
  return FindCodeByBytes(bytes, at, end);
}

}  // namespace

const Finders kWordFinders = {
    {FindInWords<Sieve::kEAndM>, FindInWords<Sieve::kMAndDigit>, FindInWords<Sieve::kNone>}};

namespace {

#if defined(__SSE2__)

// ---- The vector paths: 16 places at once (AVX2 in its own file) --------

struct Sse2Vectors {
  using Vector = __m128i;
  static constexpr std::size_t kPlaces = 16;
  static Vector load(const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const Vector*>(at)); }
  static Vector distance(Vector bytes, char byte) { return _mm_xor_si128(bytes, _mm_set1_epi8(byte)); }
  static Vector digitDistance(Vector bytes) {
    return _mm_subs_epu8(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), _mm_set1_epi8(9));
  }
  static Vector either(Vector a, Vector b) { return _mm_or_si128(a, b); }
  static Vector smaller(Vector a, Vector b) { return _mm_min_epu8(a, b); }
  static std::uint32_t zeroPlaces(Vector misses) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(misses, _mm_setzero_si128())));
  }
};

bool ProcessorHasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

// The vector finders of the path, or null where it does not run.
const Finders* VectorFinders(ScanPath path) {
  if (path == ScanPath::kSse2) return &vector_sieve::kFinders<Sse2Vectors>;
  if (path == ScanPath::kAvx2 && ProcessorHasAvx2()) return &kAvx2Finders;
  return nullptr;
}

#else

// Without SSE2 no vector path is built.
const Finders* VectorFinders(ScanPath) { return nullptr; }

#endif

}  // namespace

const Finders& FindersFor(ScanPath path) {
  if (path == ScanPath::kSampled) return kSampledFinders;
  const Finders* vector = VectorFinders(path);
  return vector != nullptr ? *vector : kWordFinders;
}

bool ScanPathRuns(ScanPath path) {
  return path == ScanPath::kPortable || path == ScanPath::kSampled || VectorFinders(path) != nullptr;
}

// Without vectors, the whole words: the sampled path beats them only where
// its inner step is the build's own machine code, as in the DOS build, which
// has its own block reader (level_scan_dos.cpp).
ScanPath FastestScanPath() {
  if (ScanPathRuns(ScanPath::kAvx2)) return ScanPath::kAvx2;
  if (ScanPathRuns(ScanPath::kSse2)) return ScanPath::kSse2;
  return ScanPath::kPortable;
}
