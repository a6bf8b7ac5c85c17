// Writes a generated WAD file for the scan benchmarks: random bytes in which
// one byte in 32 is an 'E', a quarter of those followed by a digit and half
// of those by an 'M' (near misses that the scan must look at closely), and
// no level code anywhere except, when asked for, in the last four bytes.
//
//   make_wad MEBIBYTES code|none FILE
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

bool isDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

void fillWithNearMisses(std::vector<std::uint8_t>& bytes) {
  Random random;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint64_t r = random.next();
    if ((r & 31) != 0) {
      bytes[i] = static_cast<std::uint8_t>(r >> 40);
      continue;
    }
    bytes[i] = 'E';
    if (((r >> 5) & 3) == 0 && i + 2 < bytes.size()) {
      bytes[++i] = static_cast<std::uint8_t>('0' + (r >> 8) % 10);
      if (((r >> 7) & 1) == 0) bytes[++i] = 'M';
    }
  }
  // Break every code that the random bytes formed: an 'N' for its 'M'.
  for (std::size_t i = 0; i + 3 < bytes.size(); ++i) {
    if (bytes[i] == 'E' && isDigit(bytes[i + 1]) && bytes[i + 2] == 'M' && isDigit(bytes[i + 3]))
      bytes[i + 2] = 'N';
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4 || (std::strcmp(argv[2], "code") != 0 && std::strcmp(argv[2], "none") != 0)) {
    std::fprintf(stderr, "usage: make_wad MEBIBYTES code|none FILE\n");
    return 2;
  }
  const std::size_t size = std::strtoul(argv[1], nullptr, 10) << 20;
  if (size < 4) return 2;
  std::vector<std::uint8_t> bytes(size);
  fillWithNearMisses(bytes);
  // None of the bytes before can complete a code with these four.
  if (std::strcmp(argv[2], "code") == 0) std::memcpy(&bytes[size - 4], "E3M7", 4);
  std::FILE* file = std::fopen(argv[3], "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, size, file) != size || std::fclose(file) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
