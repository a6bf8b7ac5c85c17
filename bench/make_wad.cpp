// Writes a generated WAD file for the scan benchmarks, MEBIBYTES long, whose
// only level code is "E3M7" in its last four bytes, so that every scan reads
// it whole (and a scan that prints E3M7 read it right). The bytes before:
//
//   random    random bytes
//   nearmiss  random bytes of which one in 32 is an 'E', a quarter of those
//             followed by a digit and half of those by an 'M': near misses
//             that a scan must look at closely
//   E         'E' bytes only
//   E1M       "E1M" again and again: every third place an 'E' with its digit
//             and 'M', never the second digit
//   EM        "EM" again and again
//   digits    "0123456789" again and again
//
//   iwad      random bytes made into a WAD like a game's own: an IWAD header,
//             the first level code ("E1M1") 10 MiB in, and after the
//             MEBIBYTES a directory of 2048 lumps naming E1M1 to E3M9
//   iwadnocode the same with no code anywhere (lumps named L0 to L2047 and
//             no E3M7 at the end), so that a scan reads it to its end
//
// Codes that the random contents form by chance are broken (their second
// digit becomes an 'x').
//
//   make_wad MEBIBYTES CONTENT FILE
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// xorshift64*: fast, and the same bytes on every machine.
struct Random {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  std::uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1Dull;
  }
};

bool IsDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

using Fill = void (*)(std::uint8_t* bytes, std::size_t count, std::uint64_t offset, Random& random);

void FillRandom(std::uint8_t* bytes, std::size_t count, std::uint64_t, Random& random) {
  for (std::size_t i = 0; i < count; i += 8) {
    const std::uint64_t r = random.next();
    std::memcpy(bytes + i, &r, count - i < 8 ? count - i : 8);
  }
}

void FillNearMisses(std::uint8_t* bytes, std::size_t count, std::uint64_t, Random& random) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t r = random.next();
    if ((r & 31) != 0) {
      bytes[i] = static_cast<std::uint8_t>(r >> 40);
      continue;
    }
    bytes[i] = 'E';
    if (((r >> 5) & 3) == 0 && i + 2 < count) {
      bytes[++i] = static_cast<std::uint8_t>('0' + (r >> 8) % 10);
      if (((r >> 7) & 1) == 0) bytes[++i] = 'M';
    }
  }
}

// The pattern again and again, as if it began at the start of the file.
void FillPattern(std::uint8_t* bytes, std::size_t count, std::uint64_t offset, const char* pattern) {
  const std::size_t length = std::strlen(pattern);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(pattern[(offset + i) % length]);
}

void FillE(std::uint8_t* b, std::size_t n, std::uint64_t o, Random&) { FillPattern(b, n, o, "E"); }
void FillE1M(std::uint8_t* b, std::size_t n, std::uint64_t o, Random&) { FillPattern(b, n, o, "E1M"); }
void FillEM(std::uint8_t* b, std::size_t n, std::uint64_t o, Random&) { FillPattern(b, n, o, "EM"); }
void FillDigits(std::uint8_t* b, std::size_t n, std::uint64_t o, Random&) { FillPattern(b, n, o, "0123456789"); }

struct Content {
  const char* name;
  Fill fill;
};

constexpr Content kContents[] = {{"random", FillRandom}, {"nearmiss", FillNearMisses}, {"E", FillE},
                                 {"E1M", FillE1M},       {"EM", FillEM},               {"digits", FillDigits},
                                 {"iwad", FillRandom},   {"iwadnocode", FillRandom}};

void PutLe32(std::uint8_t* at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) at[k] = static_cast<std::uint8_t>(value >> (8 * k));
}

// Makes the random file of `size` bytes an IWAD: its header, the first
// code 10 MiB in (where `withCodes`), its directory after the lumps.
bool MakeIwad(std::FILE* file, std::uint64_t size, bool withCodes) {
  constexpr std::uint32_t kLumps = 2048;
  constexpr std::uint64_t kFirstCodeAt = 10u << 20;
  std::uint8_t header[12] = {'I', 'W', 'A', 'D'};
  PutLe32(header + 4, kLumps);
  PutLe32(header + 8, static_cast<std::uint32_t>(size));
  std::vector<std::uint8_t> directory(16 * kLumps, 0);
  const std::uint32_t lumpBytes = static_cast<std::uint32_t>((size - 12) / kLumps);
  for (std::uint32_t k = 0; k < kLumps; ++k) {
    std::uint8_t* entry = directory.data() + 16 * k;
    PutLe32(entry, 12 + k * lumpBytes);
    PutLe32(entry + 4, lumpBytes);
    if (withCodes && k % 64 == 0 && k / 64 < 27) {
      std::snprintf(reinterpret_cast<char*>(entry + 8), 8, "E%uM%u", (1 + k / 64 / 9) % 10, 1 + k / 64 % 9);
    } else {
      std::snprintf(reinterpret_cast<char*>(entry + 8), 8, "L%u", k);
    }
  }
  const bool placed = size > kFirstCodeAt + 4 && std::fseek(file, 0, SEEK_SET) == 0 &&
                      std::fwrite(header, 1, 12, file) == 12 &&
                      (!withCodes || (std::fseek(file, static_cast<long>(kFirstCodeAt), SEEK_SET) == 0 &&
                                      std::fwrite("E1M1", 1, 4, file) == 4)) &&
                      std::fseek(file, static_cast<long>(size), SEEK_SET) == 0;
  return placed && std::fwrite(directory.data(), 1, directory.size(), file) == directory.size();
}

}  // namespace

int main(int argc, char* argv[]) {
  const Content* content = nullptr;
  for (const Content& candidate : kContents) {
    if (argc == 4 && std::strcmp(argv[2], candidate.name) == 0) content = &candidate;
  }
  const std::uint64_t size = argc == 4 ? std::strtoull(argv[1], nullptr, 10) << 20 : 0;
  if (content == nullptr || size < 4) {
    std::fprintf(stderr, "usage: make_wad MEBIBYTES random|nearmiss|E|E1M|EM|digits|iwad|iwadnocode FILE\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[3], "w+b");
  if (file == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  // Written a chunk at a time; the three bytes before each chunk stay in
  // front of it, so that a code across two chunks is broken too.
  constexpr std::size_t kChunk = 64u << 20;
  constexpr std::size_t kBefore = 3;
  const bool iwad = std::strncmp(content->name, "iwad", 4) == 0;
  const bool codeAtEnd = std::strcmp(content->name, "iwadnocode") != 0;
  std::vector<std::uint8_t> buffer(kBefore + kChunk, 'x');
  Random random;
  bool written = true;
  for (std::uint64_t offset = 0; offset < size && written; offset += kChunk) {
    const std::size_t count = size - offset < kChunk ? static_cast<std::size_t>(size - offset) : kChunk;
    std::uint8_t* chunk = buffer.data() + kBefore;
    content->fill(chunk, count, offset, random);
    const bool last = codeAtEnd && offset + count == size;
    if (last) std::memcpy(chunk + count - 4, "E3M7", 4);
    const std::size_t checked = kBefore + count - (last ? 4 : 0);
    for (std::size_t i = 0; i + 3 < checked; ++i) {
      std::uint8_t* at = buffer.data() + i;
      if (at[0] == 'E' && IsDigit(at[1]) && at[2] == 'M' && IsDigit(at[3])) at[3] = 'x';
    }
    written = std::fwrite(chunk, 1, count, file) == count;
    std::memcpy(buffer.data(), chunk + count - kBefore, kBefore);
  }
  if (written && iwad) written = MakeIwad(file, size, codeAtEnd);
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
