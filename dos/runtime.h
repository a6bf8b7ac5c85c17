// What the DOS start-up and the tools of this build need of the runtime
// beyond the standard headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vrt {

// The heap over the memory between the program's data and its stack.
void StartHeap(void* start, std::size_t bytes);
// What is still free on the heap, in all and in one piece.
std::size_t HeapFreeBytes();
std::size_t HeapLargestFree();
// The heap's high-water mark: the bytes from its start that the furthest
// piece of the run has reached.
std::size_t HeapHighWater();
// The stack's deepest use since the start-up painted it, and all it has.
std::size_t StackDeepestUse();
std::size_t StackBytes();
// fread of a binary stream into memory at segment:offset, which may lie
// outside the program's segment: fewer bytes only at the end of the file
// or after a read error (ferror tells).
std::size_t ReadFar(std::FILE* stream, std::uint16_t segment, std::uint16_t offset, std::uint16_t bytes);
// The name fopen opened a read stream with where it is short enough to be
// a file of a drive's current folder ("DOOM.WAD", "C:DOOM.WAD"), which a
// file control block can name (dos/services.h); else, and for any other
// stream, empty.
constexpr std::size_t kPlainNameBytes = 16;
const char* PlainName(const std::FILE* stream);
// Gives a read stream, such as one fdopen made, the name it was opened by.
void KeepPlainName(std::FILE* stream, const char* name);
// Sets a stream's error flag, as a failed read does (ferror tells).
void SetStreamError(std::FILE* stream);
// The DOS handle under a stream.
std::int16_t StreamHandle(const std::FILE* stream);
// The size of the handle's file, its position left where it stood; 0
// minus DOS's error when it cannot be had.
std::int32_t FileSize(std::int16_t handle);
// Flushes and closes every open stream, as exit does.
void CloseAllStreams();

}  // namespace vrt
