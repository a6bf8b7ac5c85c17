#include "dos/lib/strings.h"

#include <cstdint>

namespace vrt {

namespace {

using Word = std::uint32_t;
// Taking 1 from each byte sets the top bit of a 0 byte, and ~word discards bytes whose top bit was
// set before. For 0x41004242 the result is 0x00800000. A borrow can mark a byte above a 0 byte as
// well, but never without a real 0, so the yes or no is exact.
constexpr Word kOnes = 0x01010101u;
constexpr Word kHighs = 0x80808080u;

// Whether any byte of the word is 0.
bool HasZeroByte(Word word) { return ((word - kOnes) & ~word & kHighs) != 0; }

bool IsAligned(const void* place) {
  return reinterpret_cast<std::uintptr_t>(place) % sizeof(Word) == 0;
}

unsigned char LowerByte(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

}  // namespace

void* memchr(const void* bytes, int value, std::size_t count) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  const auto wanted = static_cast<unsigned char>(value);
  for (; count > 0 && !IsAligned(p); ++p, --count) {
    if (*p == wanted) return const_cast<unsigned char*>(p);
  }
  // A word holds the byte when the word xor the byte repeated has a 0 byte.
  const Word repeated = kOnes * wanted;
  for (; count >= sizeof(Word); p += sizeof(Word), count -= sizeof(Word)) {
    Word word = 0;
    __builtin_memcpy(&word, p, sizeof word);
    if (HasZeroByte(word ^ repeated)) break;
  }
  for (; count > 0; ++p, --count) {
    if (*p == wanted) return const_cast<unsigned char*>(p);
  }
  return nullptr;
}

int memcmp(const void* left, const void* right, std::size_t count) {
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  for (std::size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

void* memcpy(void* destination, const void* source, std::size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
  return destination;
}

void* memmove(void* destination, const void* source, std::size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  // Copy from the end when the destination overlaps the source's tail.
  if (reinterpret_cast<std::uintptr_t>(to) - reinterpret_cast<std::uintptr_t>(from) < count) {
    // The unsigned difference wraps to a huge value when the destination lies first, so one test
    // is enough. From 100 to 104 with 8 bytes, 4 < 8 copies backwards, before the tail is
    // overwritten.
    for (std::size_t i = count; i > 0; --i) to[i - 1] = from[i - 1];
  } else {
    for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
  }
  return destination;
}

void* memset(void* destination, int value, std::size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  for (std::size_t i = 0; i < count; ++i) to[i] = static_cast<unsigned char>(value);
  return destination;
}

char* strchr(const char* text, int character) {
  const char wanted = static_cast<char>(character);
  for (;; ++text) {
    // Tested before the end, so a search for '\0' finds the terminator.
    if (*text == wanted) return const_cast<char*>(text);
    if (*text == '\0') return nullptr;
  }
}

int strcmp(const char* left, const char* right) {
  const auto* a = reinterpret_cast<const unsigned char*>(left);
  const auto* b = reinterpret_cast<const unsigned char*>(right);
  for (; *a != 0 && *a == *b; ++a, ++b) {
  }
  return *a == *b ? 0 : (*a < *b ? -1 : 1);
}

int strncmp(const char* left, const char* right, std::size_t count) {
  const auto* a = reinterpret_cast<const unsigned char*>(left);
  const auto* b = reinterpret_cast<const unsigned char*>(right);
  for (std::size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    // Both bytes are equal here, so a 0 ends both texts and nothing beyond it is read.
    if (a[i] == 0) return 0;
  }
  return 0;
}

char* strcpy(char* destination, const char* source) {
  char* to = destination;
  while ((*to++ = *source++) != '\0') {
  }
  return destination;
}

char* strncpy(char* destination, const char* source, std::size_t count) {
  std::size_t i = 0;
  for (; i < count && source[i] != '\0'; ++i) destination[i] = source[i];
  // Fills the rest with zeros, but a source of `count` or more characters leaves no terminator.
  for (; i < count; ++i) destination[i] = '\0';
  return destination;
}

char* strncat(char* destination, const char* source, std::size_t count) {
  char* to = destination + strlen(destination);
  // Up to `count` characters plus a terminator are added, so "ab" with two from "cdef" needs 5
  // bytes.
  for (std::size_t i = 0; i < count && source[i] != '\0'; ++i) *to++ = source[i];
  *to = '\0';
  return destination;
}

std::size_t strlen(const char* text) {
  const char* p = text;
  while (*p != '\0') ++p;
  return static_cast<std::size_t>(p - text);
}

int strcasecmp(const char* left, const char* right) {
  const auto* a = reinterpret_cast<const unsigned char*>(left);
  const auto* b = reinterpret_cast<const unsigned char*>(right);
  for (;; ++a, ++b) {
    const unsigned char x = LowerByte(*a);
    const unsigned char y = LowerByte(*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

}  // namespace vrt
