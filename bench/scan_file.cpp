// Scans one file for its first level code and prints the result, with the
// launcher's block scan or the byte-by-byte reference.
//
//   scan_file fast|reference FILE
#include <cstdio>
#include <cstring>

#include "launcher/level_scan.h"
#include "tests/support/reference_scan.h"

int main(int argc, char* argv[]) {
  if (argc != 3 || (std::strcmp(argv[1], "fast") != 0 && std::strcmp(argv[1], "reference") != 0)) {
    std::fprintf(stderr, "usage: scan_file fast|reference FILE\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[2], "rb");
  if (file == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  char episode = '-';
  char level = '-';
  const bool fast = std::strcmp(argv[1], "fast") == 0;
  const int result = fast ? ScanLevelCode(file, episode, level)
                          : ReferenceScanLevelCode(file, episode, level);
  std::fclose(file);
  std::printf("%d E%cM%c\n", result, episode, level);
  return 0;
}
