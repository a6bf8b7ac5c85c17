// The level scan's block reader: the first level code in a stream, with
// the result of reading it one byte at a time: the first 'E' (upper case)
// followed by a digit, 'M' and a digit wins, candidates may overlap, and a
// code cut by the end of the file is a miss. The file is read in large
// blocks instead, and each block is handed to the sieves of the processor
// (level_sieves.cpp), which test many places at once. The last three bytes
// of a block are carried into the next so that a code which straddles two
// blocks is still found.
#include "launcher/level_scan.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "launcher/level_sieves.h"
#include "launcher/sample_sieve.h"

namespace {

// The first code in bytes [0, count), or null, where the first `carried`
// bytes came from the block before and the rest start on a cache line.
const std::uint8_t* FindCode(FindCodeStart finder, const std::uint8_t* bytes, std::size_t count,
                             std::size_t carried, std::size_t& undecided, std::size_t& sifted) {
  const std::size_t at = FindCodeAfterCarry(bytes, count, carried, undecided,
                                            [&](const std::uint8_t* block, std::size_t from, std::size_t end) {
                                              return finder(block, from, end, sifted);
                                            });
  return at < count ? bytes + at : nullptr;
}

}  // namespace

std::int16_t ScanLevelCode(std::FILE* stream, char& episode, char& level, ReadWatch* watch) {
  return ScanLevelCodeOn(FastestScanPath(), stream, episode, level, watch);
}

std::int16_t ScanLevelCodeOn(ScanPath path, std::FILE* stream, char& episode, char& level,
                             ReadWatch* watch) {
  const Finders& finders = FindersFor(path);
  // Each block is read to a cache-line boundary, which the kernel copies
  // into fastest; the bytes carried from the block before stand just in
  // front of it.
  constexpr std::size_t kLine = 64;
  auto* storage = new (std::nothrow) std::uint8_t[2 * kLine + kScanBlockBytes];
  if (storage == nullptr) return kScanCannotOpen;
  const auto misalignment = reinterpret_cast<std::uintptr_t>(storage) % kLine;
  std::uint8_t* block = storage + 2 * kLine - misalignment;
  std::size_t carried = 0;
  SieveChoice sieves;
  std::int16_t result = kScanNoCode;
  std::uint64_t done = 0;
  for (;;) {
    const std::size_t got = std::fread(block, 1, kScanBlockBytes, stream);
    const std::uint8_t* bytes = block - carried;
    const std::size_t count = carried + got;
    std::size_t undecided = 0;
    std::size_t sifted = 0;
    const FindCodeStart finder = finders.bySieve[static_cast<int>(sieves.next())];
    const std::uint8_t* code = FindCode(finder, bytes, count, carried, undecided, sifted);
    if (code != nullptr) {
      episode = static_cast<char>(code[1]);
      level = static_cast<char>(code[3]);
      result = kScanFound;
      break;
    }
    // fread gives less than it was asked for only at the end of the stream
    // or after a read error, whatever the stream: nothing more can follow,
    // and asking again would cost the system another read.
    if (got < kScanBlockBytes) break;
    done += got;
    if (watch != nullptr && !watch->goOn(done)) {
      result = kScanStopped;
      break;
    }
    sieves.afterBlock(got, sifted);
    carried = count - undecided;
    std::memmove(block - carried, bytes + undecided, carried);
  }
  if (result == kScanNoCode && std::ferror(stream) != 0) result = kScanCannotOpen;
  delete[] storage;
  return result;
}
