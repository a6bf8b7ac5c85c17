// The vector paths' loop, one for every vector width: level_sieves_all.cpp
// instantiates it for SSE2, level_sieves_avx2.cpp (the one file built for
// AVX2) for AVX2, each with vector traits of its own unnamed namespace, so
// that each file keeps the code built for its own target. The traits give
// the Vector type, its kPlaces (bytes), and load, distance (XOR with a
// byte), digitDistance, either (OR), smaller (unsigned minimum) and
// zeroPlaces (one bit per zero byte, lowest place first).
//
// A test gives a vector of misses, zero where the place passes: the byte
// XOR 'E' for the 'E', the byte XOR 'M' for the 'M', and for a digit the
// distance above '0' less 9, held at zero (a digit is a byte whose distance
// above '0', taken modulo 256, is at most 9); a place's tests are ORed. The
// smallest misses of a window are zero exactly when a place of it passes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "launcher/level_sieves.h"

namespace vector_sieve {

// The misses of the sieve's two tests (kSieveTests), or of the other two.
template <class V, Sieve kSieve, bool kSieveTests>
[[gnu::always_inline]] inline typename V::Vector Misses(const std::uint8_t* at) {
  const auto e = [at] { return V::distance(V::load(at), 'E'); };
  const auto m = [at] { return V::distance(V::load(at + 2), 'M'); };
  const auto digit = [at](std::size_t place) { return V::digitDistance(V::load(at + place)); };
  if constexpr (kSieve == Sieve::kMAndDigit) {
    return kSieveTests ? V::either(m(), digit(3)) : V::either(e(), digit(1));
  } else {
    return kSieveTests ? V::either(e(), m()) : V::either(digit(1), digit(3));
  }
}

template <class V>
[[gnu::always_inline]] inline std::uint32_t AnyPasses(const typename V::Vector (&misses)[4]) {
  return V::zeroPlaces(V::smaller(V::smaller(misses[0], misses[1]), V::smaller(misses[2], misses[3])));
}

// A window of four vectors: the sieve's tests first, the other two only
// where some place passes them (or all at once, no sieve). What is left
// after the last whole window goes to the portable path's finder.
template <class V, Sieve kSieve>
std::size_t FindInWindows(const std::uint8_t* bytes, std::size_t at, std::size_t end,
                          std::size_t& sifted) {
  for (; at + 4 * V::kPlaces <= end; at += 4 * V::kPlaces) {
    const std::uint8_t* q = bytes + at;
    typename V::Vector misses[4];
    VORLAN_UNROLL for (std::size_t k = 0; k < 4; ++k) misses[k] = Misses<V, kSieve, true>(q + V::kPlaces * k);
    if constexpr (kSieve != Sieve::kNone) {
      if (AnyPasses<V>(misses) == 0) continue;
      ++sifted;
    }
    VORLAN_UNROLL for (std::size_t k = 0; k < 4; ++k) {
      misses[k] = V::either(misses[k], Misses<V, kSieve, false>(q + V::kPlaces * k));
    }
    if (AnyPasses<V>(misses) == 0) continue;
    VORLAN_UNROLL for (std::size_t k = 0; k < 4; ++k) {
      const std::uint32_t starts = V::zeroPlaces(misses[k]);
      if (starts != 0) return at + V::kPlaces * k + static_cast<std::size_t>(__builtin_ctz(starts));
    }
  }
  return kWordFinders.bySieve[static_cast<int>(kSieve)](bytes, at, end, sifted);
}

template <class V>
constexpr Finders kFinders = {
    {FindInWindows<V, Sieve::kEAndM>, FindInWindows<V, Sieve::kMAndDigit>, FindInWindows<V, Sieve::kNone>}};

}  // namespace vector_sieve
