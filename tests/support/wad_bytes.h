// Generated WAD files for tests: a header, the lumps' data and a directory
// of 16-byte entries, with ways to make the header lie.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Lump {
  std::string name;  // up to 8 bytes, padded with NULs; may hold bytes after a NUL
  std::string data;
};

// The 32-bit little-endian bytes of a value.
inline std::string Le32(std::uint32_t value) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(value >> shift & 0xFF);
  return bytes;
}

// A map marker and the lumps that follow one in a real WAD, whose data
// holds nothing that looks like a map name.
inline std::vector<Lump> MapLumps(const std::string& marker) {
  return {{marker, ""}, {"THINGS", std::string(40, '\x01')}, {"LINEDEFS", std::string(28, '\x02')}};
}

// Markers E<episode>M<first> to E<episode>M<last>, each with its lumps.
inline std::vector<Lump> EpisodeLumps(int episode, int first, int last) {
  std::vector<Lump> lumps;
  for (int level = first; level <= last; ++level) {
    const std::vector<Lump> map = MapLumps("E" + std::to_string(episode) + "M" + std::to_string(level));
    lumps.insert(lumps.end(), map.begin(), map.end());
  }
  return lumps;
}

// Markers MAP<first> to MAP<last> (two digits each), each with its lumps.
inline std::vector<Lump> MapNumberLumps(int first, int last) {
  std::vector<Lump> lumps;
  for (int number = first; number <= last; ++number) {
    const std::string digits = std::to_string(number);
    const std::vector<Lump> map = MapLumps("MAP" + std::string(digits.size() < 2 ? "0" : "") + digits);
    lumps.insert(lumps.end(), map.begin(), map.end());
  }
  return lumps;
}

// The file: "IWAD" or "PWAD" (or any 4 bytes), the lump count, the
// directory's offset, the lumps' data and then the directory, unless
// `directoryFirst` puts the directory right after the header.
inline std::string WadBytes(const std::string& magic, const std::vector<Lump>& lumps,
                            bool directoryFirst = false) {
  const std::uint32_t directoryBytes = static_cast<std::uint32_t>(16 * lumps.size());
  std::uint32_t dataAt = directoryFirst ? 12 + directoryBytes : 12;
  std::string data;
  std::string directory;
  for (const Lump& lump : lumps) {
    directory += Le32(dataAt + static_cast<std::uint32_t>(data.size()));
    directory += Le32(static_cast<std::uint32_t>(lump.data.size()));
    directory += (lump.name + std::string(8, '\0')).substr(0, 8);
    data += lump.data;
  }
  const std::uint32_t directoryAt = directoryFirst ? 12 : 12 + static_cast<std::uint32_t>(data.size());
  const std::string header = magic.substr(0, 4) + Le32(static_cast<std::uint32_t>(lumps.size())) +
                             Le32(directoryAt);
  return directoryFirst ? header + directory + data : header + data + directory;
}

// The same file with the header's lump count replaced.
inline std::string WithCount(std::string wad, std::uint32_t count) {
  wad.replace(4, 4, Le32(count));
  return wad;
}

// The same file with the header's directory offset replaced.
inline std::string WithOffset(std::string wad, std::uint32_t offset) {
  wad.replace(8, 4, Le32(offset));
  return wad;
}
