// The AVX2 path: the loop of vector_sieve.h on 32 places at once. Only this
// file is built for AVX2, and level_sieves_all.cpp takes its finders only
// where the processor has it.
#include <immintrin.h>

#include <cstdint>

#include "launcher/level_sieves.h"
#include "launcher/vector_sieve.h"

namespace {

struct Avx2Vectors {
  using Vector = __m256i;
  static constexpr std::size_t kPlaces = 32;
  static Vector load(const std::uint8_t* at) { return _mm256_loadu_si256(reinterpret_cast<const Vector*>(at)); }
  static Vector distance(Vector bytes, char byte) { return _mm256_xor_si256(bytes, _mm256_set1_epi8(byte)); }
  static Vector digitDistance(Vector bytes) {
    return _mm256_subs_epu8(_mm256_sub_epi8(bytes, _mm256_set1_epi8('0')), _mm256_set1_epi8(9));
  }
  static Vector either(Vector a, Vector b) { return _mm256_or_si256(a, b); }
  static Vector smaller(Vector a, Vector b) { return _mm256_min_epu8(a, b); }
  static std::uint32_t zeroPlaces(Vector misses) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(misses, _mm256_setzero_si256())));
  }
};

}  // namespace

const Finders kAvx2Finders = vector_sieve::kFinders<Avx2Vectors>;
