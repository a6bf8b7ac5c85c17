// FILE streams over DOS file handles: "r" and "w", each with or without
// "b". A text stream ("r", "w") writes '\n' as CR LF and reads CR LF as
// '\n'; a binary one passes every byte. Reads and writes go through a
// buffer of the stream's own; a read of a buffer or more goes straight
// into the caller's memory.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dos/lib/format.h"
#include "dos/runtime.h"
#include "dos/services.h"

namespace {

constexpr std::uint16_t kBufferBytes = 256;

enum : std::uint8_t {
  kReadable = 1,
  kWritable = 2,
  kText = 4,
  kUnbuffered = 8,
  kError = 16,
};

}  // namespace

struct VorlanStream {
  std::int16_t handle;     // the DOS handle; -1 while the stream is free
  std::uint8_t flags;      // the bits above
  std::uint16_t length;    // bytes in the buffer: to read, or waiting to be written
  std::uint16_t position;  // the next byte to read from the buffer
  unsigned char* buffer;   // the stream's own: kBufferBytes, one byte for standard input
  std::uint16_t capacity;  // its size
};

namespace {

constexpr int kStandardStreams = 3;
// The buffers of the streams fopen opens (zeroed memory, not in the file),
// and standard input's one byte: it reads no further than it gives.
unsigned char buffers[FOPEN_MAX][kBufferBytes];
unsigned char inputByte[1];
VorlanStream streams[kStandardStreams + FOPEN_MAX] = {
    {0, kReadable | kText | kUnbuffered, 0, 0, inputByte, 1},
    {1, kWritable | kText | kUnbuffered, 0, 0, nullptr, 0},
    {2, kWritable | kText | kUnbuffered, 0, 0, nullptr, 0},
    {-1, 0, 0, 0, buffers[0], kBufferBytes},
    {-1, 0, 0, 0, buffers[1], kBufferBytes},
    {-1, 0, 0, 0, buffers[2], kBufferBytes},
    {-1, 0, 0, 0, buffers[3], kBufferBytes},
};
// The name each read stream was opened with, where it is short enough to
// name a file of a drive's current folder; else empty.
char plainNames[kStandardStreams + FOPEN_MAX][vrt::kPlainNameBytes];

char* PlainNameOf(const FILE* stream) { return plainNames[stream - streams]; }

void SetErrno(std::int32_t dosError) {
  switch (-dosError) {
    case dos::kFileNotFound:
    case dos::kPathNotFound:
      errno = ENOENT;
      return;
    case dos::kTooManyOpenFiles:
      errno = EMFILE;
      return;
    case dos::kAccessDenied:
      errno = EACCES;
      return;
    case dos::kInvalidHandle:
      errno = EBADF;
      return;
    default:
      errno = EIO;
      return;
  }
}

void Fail(FILE* stream, int error) {
  stream->flags |= kError;
  errno = error;
}

// Writes bytes to the handle; false (the stream marked) when DOS took
// fewer than all of them, as on a full disk.
bool WriteHandle(FILE* stream, const unsigned char* bytes, std::uint16_t count) {
  if (count == 0) return true;
  const std::int32_t written = dos::dosWrite(stream->handle, bytes, count);
  if (written < 0) {
    stream->flags |= kError;
    SetErrno(written);
    return false;
  }
  if (written < count) {
    Fail(stream, ENOSPC);
    return false;
  }
  return true;
}

bool FlushWrites(FILE* stream) {
  if ((stream->flags & kWritable) == 0 || stream->length == 0) return true;
  const std::uint16_t length = stream->length;
  stream->length = 0;
  return WriteHandle(stream, stream->buffer, length);
}

bool PutByte(FILE* stream, unsigned char byte) {
  if ((stream->flags & kUnbuffered) != 0) return WriteHandle(stream, &byte, 1);
  if (stream->length == stream->capacity && !FlushWrites(stream)) return false;
  stream->buffer[stream->length++] = byte;
  return true;
}

// One character of the stream's text: a '\n' of a text stream is CR LF.
bool PutCharacter(FILE* stream, unsigned char character) {
  if ((stream->flags & kWritable) == 0) {
    Fail(stream, EBADF);
    return false;
  }
  if ((stream->flags & kText) != 0 && character == '\n' && !PutByte(stream, '\r')) return false;
  return PutByte(stream, character);
}

// Reads into memory at segment:offset; gives the bytes read, 0 at the end
// or on an error (an error marks the stream).
std::uint16_t ReadHandle(FILE* stream, std::uint16_t segment, std::uintptr_t offset, std::uint16_t count) {
  const std::int32_t got = dos::dosReadFar(stream->handle, segment, static_cast<std::uint16_t>(offset), count);
  if (got < 0) {
    stream->flags |= kError;
    SetErrno(got);
    return 0;
  }
  return static_cast<std::uint16_t>(got);
}

bool FillBuffer(FILE* stream) {
  stream->position = 0;
  stream->length = ReadHandle(stream, dos::programSegment(), reinterpret_cast<std::uintptr_t>(stream->buffer),
                              stream->capacity);
  return stream->length > 0;
}

// The next byte, or -1 at the end or on an error.
int GetByte(FILE* stream) {
  if (stream->position == stream->length && !FillBuffer(stream)) return EOF;
  return stream->buffer[stream->position++];
}

int GetCharacter(FILE* stream) {
  if ((stream->flags & kReadable) == 0) {
    Fail(stream, EBADF);
    return EOF;
  }
  const int byte = GetByte(stream);
  if (byte != '\r' || (stream->flags & kText) == 0) return byte;
  // CR LF in a text stream is '\n'; a CR on its own stays.
  if (stream->position == stream->length && !FillBuffer(stream)) return byte;
  if (stream->buffer[stream->position] != '\n') return byte;
  ++stream->position;
  return '\n';
}

// Binary reads take what the buffer holds, then go straight to DOS for
// whole buffers; into memory at segment:offset, which may lie outside the
// program's segment.
std::size_t ReadBinary(FILE* stream, std::uint16_t segment, std::uintptr_t offset, std::size_t wanted) {
  std::size_t done = 0;
  while (done < wanted) {
    if (stream->position < stream->length) {
      std::size_t take = stream->length - stream->position;
      if (take > wanted - done) take = wanted - done;
      dos::copyToSegment(segment, static_cast<std::uint16_t>(offset + done), stream->buffer + stream->position,
                         static_cast<std::uint16_t>(take));
      stream->position = static_cast<std::uint16_t>(stream->position + take);
      done += take;
      continue;
    }
    const std::size_t left = wanted - done;
    if (left >= stream->capacity) {
      const std::uint16_t ask = left > 0xFFF0 ? 0xFFF0 : static_cast<std::uint16_t>(left);
      const std::uint16_t got = ReadHandle(stream, segment, offset + done, ask);
      if (got == 0) break;
      done += got;
      continue;
    }
    if (!FillBuffer(stream)) break;
  }
  return done;
}

FILE* FreeStream() {
  for (int i = kStandardStreams; i < kStandardStreams + FOPEN_MAX; ++i) {
    if (streams[i].handle < 0) return &streams[i];
  }
  return nullptr;
}

// The flags of a mode: "r" or "w", then "b" or nothing; 0 for any other.
std::uint8_t ModeFlags(const char* mode) {
  std::uint8_t flags = 0;
  if (mode[0] == 'r') {
    flags = kReadable;
  } else if (mode[0] == 'w') {
    flags = kWritable;
  } else {
    return 0;
  }
  if (mode[1] == '\0') return flags | kText;
  if (mode[1] == 'b' && mode[2] == '\0') return flags;
  return 0;
}

// The flags of a mode, and in `stream` a free stream to open with them; 0
// (errno set) for a mode the streams do not take or when none is free.
std::uint8_t StreamFlags(const char* mode, FILE*& stream) {
  const std::uint8_t flags = ModeFlags(mode);
  if (flags == 0) {
    errno = EINVAL;
    return 0;
  }
  stream = FreeStream();
  if (stream == nullptr) {
    errno = EMFILE;
    return 0;
  }
  return flags;
}

// Makes the free stream the stream of the handle, empty.
FILE* Attach(FILE* stream, std::int32_t handle, std::uint8_t flags) {
  stream->handle = static_cast<std::int16_t>(handle);
  stream->flags = flags;
  stream->length = 0;
  stream->position = 0;
  PlainNameOf(stream)[0] = '\0';
  return stream;
}

int PrintInto(FILE* stream, const char* format, va_list args) {
  struct StreamSink {
    static void put(vrt::Sink& sink, char character) {
      PutCharacter(static_cast<FILE*>(sink.stream), static_cast<unsigned char>(character));
    }
  };
  const bool failedBefore = (stream->flags & kError) != 0;
  stream->flags &= static_cast<std::uint8_t>(~kError);
  vrt::Sink sink{StreamSink::put, nullptr, 0, stream, 0};
  const int count = vrt::FormatInto(sink, format, args);
  const bool failed = (stream->flags & kError) != 0;
  if (failedBefore) stream->flags |= kError;
  return failed ? -1 : count;
}

}  // namespace

extern "C" {

FILE* const stdin = &streams[0];
FILE* const stdout = &streams[1];
FILE* const stderr = &streams[2];

FILE* fopen(const char* name, const char* mode) {
  FILE* stream = nullptr;
  const std::uint8_t flags = StreamFlags(mode, stream);
  if (flags == 0) return nullptr;
  const std::int32_t handle =
      (flags & kReadable) != 0 ? dos::dosOpen(name, dos::kReadOnly) : dos::dosCreate(name);
  if (handle < 0) {
    SetErrno(handle);
    return nullptr;
  }
  Attach(stream, handle, flags);
  if ((flags & kReadable) != 0) vrt::KeepPlainName(stream, name);
  return stream;
}

// A stream over a DOS handle opened before.
FILE* fdopen(int handle, const char* mode) {
  FILE* stream = nullptr;
  const std::uint8_t flags = StreamFlags(mode, stream);
  if (flags == 0) return nullptr;
  return Attach(stream, handle, flags);
}

int fclose(FILE* stream) {
  const bool flushed = FlushWrites(stream);
  const std::int32_t closed = dos::dosClose(stream->handle);
  if (closed < 0) SetErrno(closed);
  stream->handle = -1;
  stream->flags = 0;
  return flushed && closed == 0 ? 0 : EOF;
}

std::size_t fread(void* buffer, std::size_t size, std::size_t count, FILE* stream) {
  if (size == 0 || count == 0) return 0;
  if (count > static_cast<std::size_t>(-1) / size) count = static_cast<std::size_t>(-1) / size;
  if ((stream->flags & kReadable) == 0) {
    Fail(stream, EBADF);
    return 0;
  }
  auto* into = static_cast<unsigned char*>(buffer);
  const std::size_t wanted = size * count;
  std::size_t done = 0;
  if ((stream->flags & kText) == 0) {
    done = ReadBinary(stream, dos::programSegment(), reinterpret_cast<std::uintptr_t>(into), wanted);
  } else {
    for (int c = 0; done < wanted && (c = GetCharacter(stream)) != EOF;) {
      into[done++] = static_cast<unsigned char>(c);
    }
  }
  return done / size;
}

std::size_t fwrite(const void* buffer, std::size_t size, std::size_t count, FILE* stream) {
  if (size == 0 || count == 0) return 0;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  std::size_t done = 0;
  const std::size_t wanted = size * count;
  while (done < wanted && PutCharacter(stream, bytes[done])) ++done;
  return done / size;
}

int fgetc(FILE* stream) { return GetCharacter(stream); }

int fputc(int character, FILE* stream) {
  const auto byte = static_cast<unsigned char>(character);
  return PutCharacter(stream, byte) ? byte : EOF;
}

int fputs(const char* text, FILE* stream) {
  for (; *text != '\0'; ++text) {
    if (!PutCharacter(stream, static_cast<unsigned char>(*text))) return EOF;
  }
  return 0;
}

int fflush(FILE* stream) {
  if (stream == nullptr) {
    bool flushed = true;
    for (VorlanStream& each : streams) {
      if (each.handle >= 0 && !FlushWrites(&each)) flushed = false;
    }
    return flushed ? 0 : EOF;
  }
  return FlushWrites(stream) ? 0 : EOF;
}

int ferror(FILE* stream) { return (stream->flags & kError) != 0; }

int fileno(FILE* stream) { return stream->handle; }

long ftell(FILE* stream) {
  const std::int32_t at = dos::dosSeek(stream->handle, 0, 1);
  if (at < 0) {
    SetErrno(at);
    return -1L;
  }
  if ((stream->flags & kWritable) != 0) return at + stream->length;
  return at - (stream->length - stream->position);
}

int fseek(FILE* stream, long offset, int whence) {
  if (!FlushWrites(stream)) return -1;
  std::int32_t base = 0;
  if (whence == SEEK_CUR) {
    base = ftell(stream);
  } else if (whence == SEEK_END) {
    base = vrt::FileSize(stream->handle);
    if (base < 0) SetErrno(base);
  } else if (whence != SEEK_SET) {
    errno = EINVAL;
    return -1;
  }
  if (base < 0) return -1;
  // DOS would take a place before the start and fail the next read there;
  // a place past what 32 bits count is none either.
  if (offset < 0 ? offset < -base : offset > INT32_MAX - base) {
    errno = EINVAL;
    return -1;
  }
  const std::int32_t at = dos::dosSeek(stream->handle, base + offset, 0);
  if (at < 0) {
    SetErrno(at);
    return -1;
  }
  stream->length = 0;
  stream->position = 0;
  return 0;
}

int vfprintf(FILE* stream, const char* format, va_list args) {
  return PrintInto(stream, format, args);
}

int fprintf(FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int count = PrintInto(stream, format, args);
  va_end(args);
  return count;
}

}  // extern "C"

namespace vrt {

// A copy of a name short enough for a file control block to hold: a
// drive, 8 characters, a dot and 3. DOS's parse of it tells whether it
// names a file of a drive's current folder.
void KeepPlainName(FILE* stream, const char* name) {
  const std::size_t length = std::strlen(name);
  if (length < kPlainNameBytes) std::memcpy(PlainNameOf(stream), name, length + 1);
}

const char* PlainName(const FILE* stream) { return PlainNameOf(stream); }

std::int16_t StreamHandle(const FILE* stream) { return stream->handle; }

std::int32_t FileSize(std::int16_t handle) {
  const std::int32_t here = dos::dosSeek(handle, 0, 1);
  if (here < 0) return here;
  const std::int32_t end = dos::dosSeek(handle, 0, 2);
  dos::dosSeek(handle, here, 0);
  return end;
}

void SetStreamError(FILE* stream) { stream->flags |= kError; }

std::size_t ReadFar(FILE* stream, std::uint16_t segment, std::uint16_t offset, std::uint16_t bytes) {
  if ((stream->flags & (kReadable | kText)) != kReadable) {
    Fail(stream, EBADF);
    return 0;
  }
  return ReadBinary(stream, segment, offset, bytes);
}

void CloseAllStreams() {
  for (int i = 0; i < kStandardStreams + FOPEN_MAX; ++i) {
    if (i >= kStandardStreams && streams[i].handle >= 0) {
      fclose(&streams[i]);
    } else {
      FlushWrites(&streams[i]);
    }
  }
}

}  // namespace vrt
