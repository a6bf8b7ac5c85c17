// The C library's names for the runtime's functions, in the DOS build
// only: the host build tests the same functions under their own names
// beside the host's library.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dos/lib/convert.h"
#include "dos/lib/format.h"
#include "dos/lib/strings.h"

extern "C" {

// strtod sets this to ERANGE but never back to 0, so a caller that tests it must clear it before
// the call.
int errno = 0;

// The vrt:: in these wrappers is needed: without it each would call itself without end. The
// compiler may itself emit calls to memcpy, memmove, memset and memcmp, so those names must link
// even where no source calls them.
void* memchr(const void* bytes, int value, size_t count) { return vrt::memchr(bytes, value, count); }
int memcmp(const void* left, const void* right, size_t count) {
  return vrt::memcmp(left, right, count);
}
void* memcpy(void* destination, const void* source, size_t count) {
  return vrt::memcpy(destination, source, count);
}
void* memmove(void* destination, const void* source, size_t count) {
  return vrt::memmove(destination, source, count);
}
void* memset(void* destination, int value, size_t count) {
  return vrt::memset(destination, value, count);
}
char* strchr(const char* text, int character) { return vrt::strchr(text, character); }
int strcmp(const char* left, const char* right) { return vrt::strcmp(left, right); }
int strncmp(const char* left, const char* right, size_t count) {
  return vrt::strncmp(left, right, count);
}
char* strcpy(char* destination, const char* source) { return vrt::strcpy(destination, source); }
char* strncpy(char* destination, const char* source, size_t count) {
  return vrt::strncpy(destination, source, count);
}
char* strncat(char* destination, const char* source, size_t count) {
  return vrt::strncat(destination, source, count);
}
size_t strlen(const char* text) { return vrt::strlen(text); }

// With no number in the text, *end is set to the text's start and the result is 0; "0x" with no
// digit after it reads as 0 and ends at the x. A null end is allowed.
double strtod(const char* text, char** end) { return vrt::strtod(text, end); }

int vsnprintf(char* text, size_t room, const char* format, va_list args) {
  return vrt::vsnprintf(text, room, format, args);
}

int snprintf(char* text, size_t room, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Variable arguments can be passed on only as a va_list; the length is held so that va_end runs
  // before the return.
  const int length = vrt::vsnprintf(text, room, format, args);
  va_end(args);
  return length;
}

}  // extern "C"
