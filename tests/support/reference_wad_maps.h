// The maps of a WAD's directory read the plain way: the whole file in
// memory, the header's fields as signed numbers checked against its size,
// each entry's name as a text. ReadWadMaps must give exactly its results;
// the tests and the fuzzer compare the two.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/wad_directory.h"

inline std::int64_t ReferenceSigned32(const std::string& file, std::size_t at) {
  std::uint32_t value = 0;
  for (int k = 3; k >= 0; --k) value = value << 8 | static_cast<std::uint8_t>(file[at + k]);
  return static_cast<std::int32_t>(value);
}

inline bool ReferenceIsMapName(const std::string& name) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (name.size() == 4) return name[0] == 'E' && digit(name[1]) && name[2] == 'M' && digit(name[3]);
  if (name.size() == 5) return name.compare(0, 3, "MAP") == 0 && digit(name[3]) && digit(name[4]);
  return false;
}

// Adds the names of the maps in the file's directory that `names` lacks,
// in directory order; false, and nothing added, when there is no directory.
inline bool ReferenceWadMaps(const std::string& file, std::vector<std::string>& names) {
  if (file.size() < 12) return false;
  const std::string magic = file.substr(0, 4);
  if (magic != "IWAD" && magic != "PWAD") return false;
  const std::int64_t count = ReferenceSigned32(file, 4);
  const std::int64_t offset = ReferenceSigned32(file, 8);
  if (count < 0 || count > kMaxWadLumps || offset < 12) return false;
  if (offset + 16 * count > static_cast<std::int64_t>(file.size())) return false;
  for (std::int64_t k = 0; k < count; ++k) {
    std::string name = file.substr(static_cast<std::size_t>(offset + 16 * k + 8), 8);
    name = name.substr(0, name.find('\0'));
    if (ReferenceIsMapName(name) && std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(name);
    }
  }
  return true;
}

// The names of the maps a WadMaps holds, in its order.
inline std::vector<std::string> MapNames(const WadMaps& maps) {
  std::vector<std::string> names;
  for (int k = 0; k < maps.count; ++k) {
    char name[6];
    WadMapName(maps.codes[k], name);
    names.emplace_back(name);
  }
  return names;
}

// Whether `held` marks exactly the codes among the first `count`.
inline bool HeldMatchesCodes(const WadMaps& maps) {
  std::vector<bool> inList(kWadMapCodes, false);
  for (int k = 0; k < maps.count; ++k) inList[maps.codes[k]] = true;
  for (int code = 0; code < kWadMapCodes; ++code) {
    if (inList[code] != maps.held[code]) return false;
  }
  return true;
}
