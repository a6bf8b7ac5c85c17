// The maps a WAD file names in its directory. A WAD starts with a 12-byte
// header: "IWAD" or "PWAD", the lump count and the directory's offset (each
// 32-bit little-endian, signed); the directory is `count` entries of 16
// bytes: the lump's offset and size, then its name in 8 bytes, padded with
// NULs. A map is an entry named E<digit>M<digit> or MAP<digit><digit>.
//
// The reader reads the header, moves to the directory with fseek and reads
// the directory alone; it serves every build alike, allocates nothing and
// holds at most one small block of entries at a time.
#pragma once

#include <cstdint>
#include <cstdio>

#include "launcher/read_watch.h"

// A directory that claims more entries than this is taken for a lie: the
// largest real WADs hold a few thousand lumps.
constexpr std::int32_t kMaxWadLumps = 65535;

// Every name a map can have: E0M0-E9M9 are the codes 0-99 (10 times the
// episode plus the level), MAP00-MAP99 the codes 100-199.
constexpr int kWadMapCodes = 200;
constexpr int kFirstMapCode = 100;

// Distinct maps, in the order they were first met.
struct WadMaps {
  std::uint8_t codes[kWadMapCodes];  // the maps held, first met first
  std::uint8_t count;                // how many of `codes` are held
  bool held[kWadMapCodes];           // whether each code is among them
};

// The map code of an 8-byte directory name, or -1 when it names no map.
// The name ends at its first NUL; upper case only.
int WadMapCode(const std::uint8_t* name);

// The map's name ("E1M1", "MAP07") with its terminator.
void WadMapName(int code, char (&name)[6]);

// Reads the WAD header and directory from the stream, which stands at the
// file's start, and adds the maps it names that `maps` does not hold yet,
// in directory order. False when the file has no directory that can be
// trusted (not a WAD, a negative or too large count, a directory before
// byte 12 or running past the end of the file, a read error), or when the
// watch, asked after each block of entries but the last, said no; `maps`
// is then as it was.
bool ReadWadMaps(std::FILE* stream, WadMaps& maps, ReadWatch* watch = nullptr);
