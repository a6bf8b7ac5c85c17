// Formatted output as the C library's printf family gives it, into a text
// (snprintf, vsnprintf) or, through a sink, into a stream. Conversions:
// d i u o x X c s % e E f F g G, with the flags - + space # 0, a width and a
// precision (either may be *), and the lengths hh h l. Any other conversion
// is copied to the output as it stands and takes no argument.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace vrt {

// Where the characters go.
struct Sink {
  void (*put)(Sink& sink, char character);
  char* text;          // a text sink: its buffer
  std::size_t room;    // and the buffer's size, the terminator included
  void* stream;        // a stream sink: its stream
  std::size_t count;   // characters produced so far
};

// Formats into the sink; gives the number of characters produced, or -1
// when it is too many for an int.
int FormatInto(Sink& sink, const char* format, va_list args);

int vsnprintf(char* text, std::size_t room, const char* format, va_list args);
int snprintf(char* text, std::size_t room, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace vrt
