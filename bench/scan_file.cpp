// Scans one file for its first level code and prints the result, on one
// path of the launcher's block scan (or the fastest one here), or with the
// byte-by-byte reference.
//
//   scan_file fast|avx2|sse2|portable|reference FILE
//
// Exits 3 when the path does not run on this processor.
#include <cstdio>
#include <cstring>

#include "launcher/level_scan.h"
#include "tests/support/reference_scan.h"

namespace {

constexpr ScanPath kPaths[] = {ScanPath::kAvx2, ScanPath::kSse2, ScanPath::kPortable, ScanPath::kSampled};

// Which scan the name asks for: sets `path` for a path of the block scan.
bool BlockScanNamed(const char* name, ScanPath& path) {
  if (std::strcmp(name, "fast") == 0) {
    path = FastestScanPath();
    return true;
  }
  for (ScanPath candidate : kPaths) {
    if (std::strcmp(name, ScanPathName(candidate)) == 0) {
      path = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  ScanPath path = ScanPath::kPortable;
  const bool reference = argc == 3 && std::strcmp(argv[1], "reference") == 0;
  if (argc != 3 || (!reference && !BlockScanNamed(argv[1], path))) {
    std::fprintf(stderr, "usage: scan_file fast|avx2|sse2|portable|reference FILE\n");
    return 2;
  }
  if (!reference && !ScanPathRuns(path)) {
    std::fprintf(stderr, "scan_file: the %s path does not run here\n", ScanPathName(path));
    return 3;
  }
  std::FILE* file = std::fopen(argv[2], "rb");
  if (file == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  char episode = '-';
  char level = '-';
  const int result = reference ? ReferenceScanLevelCode(file, episode, level)
                               : ScanLevelCodeOn(path, file, episode, level);
  std::fclose(file);
  std::printf("%d E%cM%c\n", result, episode, level);
  return 0;
}
