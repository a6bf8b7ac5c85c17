#include "launcher/wad_directory.h"

#include <cstring>

namespace {

constexpr std::uint32_t kHeaderBytes = 12;
constexpr std::uint32_t kEntryBytes = 16;
constexpr std::uint32_t kNameOffset = 8;  // within an entry
// Entries read at once.
constexpr std::uint32_t kEntriesPerRead = 32;
constexpr std::uint32_t kBlockBytes = kEntriesPerRead * kEntryBytes;

bool IsDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// A 32-bit field whose top bit marks a negative value.
bool IsNegative(std::uint32_t field) { return (field & 0x80000000u) != 0; }

bool IsWadMagic(const std::uint8_t* header) {
  return std::memcmp(header, "IWAD", 4) == 0 || std::memcmp(header, "PWAD", 4) == 0;
}

void AddMap(WadMaps& maps, int code) {
  if (code < 0 || maps.held[code]) return;
  maps.held[code] = true;
  maps.codes[maps.count++] = static_cast<std::uint8_t>(code);
}

// Drops the maps added after the first `count`.
void DropMapsAfter(WadMaps& maps, std::uint8_t count) {
  while (maps.count > count) maps.held[maps.codes[--maps.count]] = false;
}

// Reads `count` entries and adds the maps they name; false when the file
// ends before the last one or the watch ends the read.
bool ReadEntries(std::FILE* stream, std::uint32_t count, std::uint8_t* block, WadMaps& maps,
                 ReadWatch* watch) {
  std::uint64_t done = 0;
  while (count > 0) {
    if (done > 0 && watch != nullptr && !watch->goOn(done)) return false;
    const std::uint32_t entries = count < kEntriesPerRead ? count : kEntriesPerRead;
    const std::uint32_t bytes = entries * kEntryBytes;
    if (std::fread(block, 1, bytes, stream) != bytes) return false;
    for (std::uint32_t k = 0; k < entries; ++k) {
      AddMap(maps, WadMapCode(block + k * kEntryBytes + kNameOffset));
    }
    count -= entries;
    done += bytes;
  }
  return true;
}

}  // namespace

int WadMapCode(const std::uint8_t* name) {
  if (name[0] == 'E' && IsDigit(name[1]) && name[2] == 'M' && IsDigit(name[3]) && name[4] == 0) {
    return (name[1] - '0') * 10 + (name[3] - '0');
  }
  if (name[0] == 'M' && name[1] == 'A' && name[2] == 'P' && IsDigit(name[3]) &&
      IsDigit(name[4]) && name[5] == 0) {
    return kFirstMapCode + (name[3] - '0') * 10 + (name[4] - '0');
  }
  return -1;
}

void WadMapName(int code, char (&name)[6]) {
  const int number = code % kFirstMapCode;
  const char tens = static_cast<char>('0' + number / 10);
  const char ones = static_cast<char>('0' + number % 10);
  if (code < kFirstMapCode) {
    const char episode[6] = {'E', tens, 'M', ones, '\0', '\0'};
    std::memcpy(name, episode, sizeof name);
  } else {
    const char map[6] = {'M', 'A', 'P', tens, ones, '\0'};
    std::memcpy(name, map, sizeof name);
  }
}

bool ReadWadMaps(std::FILE* stream, WadMaps& maps, ReadWatch* watch) {
  std::uint8_t block[kBlockBytes];
  if (std::fread(block, 1, kHeaderBytes, stream) != kHeaderBytes || !IsWadMagic(block)) {
    return false;
  }
  const std::uint32_t count = LittleEndian32(block + 4);
  const std::uint32_t offset = LittleEndian32(block + 8);
  if (IsNegative(count) || count > static_cast<std::uint32_t>(kMaxWadLumps)) return false;
  if (IsNegative(offset) || offset < kHeaderBytes) return false;
  // The directory is reached by its offset: the bytes before it are never
  // read, however far in it lies.
  if (std::fseek(stream, static_cast<long>(offset), SEEK_SET) != 0) return false;
  const std::uint8_t before = maps.count;
  if (!ReadEntries(stream, count, block, maps, watch)) {
    DropMapsAfter(maps, before);
    return false;
  }
  return true;
}
