// The level scan's test alone: a WAD file is read into memory once, and each
// round times, in turns of order, a copy of it block by block (the work a
// read from the page cache does) and the scan on every path that runs here,
// each reading the same bytes through a stream over that memory. A scan less
// the copy is its test; a scan over the copy is what its ratio to a read
// from the page cache comes to, without the system calls.
//
//   scan_memory ROUNDS FILE
//
// Prints one tab-separated line for the copy and one for each path: its name,
// the median seconds, the median and the minimum of its per-round ratios to
// the copy, and the bytes per second of its test alone (from the medians).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/median.h"
#include "launcher/level_scan.h"

namespace {

constexpr ScanPath kPaths[] = {ScanPath::kAvx2, ScanPath::kSse2, ScanPath::kPortable, ScanPath::kSampled};

std::vector<unsigned char> ReadWhole(const char* name) {
  std::vector<unsigned char> bytes;
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return bytes;
  unsigned char block[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + got);
  std::fclose(file);
  return bytes;
}

// A read-only stream over the bytes; fread copies from it as a read does.
std::FILE* OpenMemory(std::vector<unsigned char>& bytes) { return fmemopen(bytes.data(), bytes.size(), "rb"); }

double SecondsOf(auto&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The copy alone: the whole stream into one block of the scan's size, as the scan reads it.
double TimeCopy(std::vector<unsigned char>& bytes, unsigned char* block) {
  std::FILE* stream = OpenMemory(bytes);
  const double seconds = SecondsOf([&] {
    while (std::fread(block, 1, kScanBlockBytes, stream) == kScanBlockBytes) {
    }
  });
  std::fclose(stream);
  return seconds;
}

double TimeScan(std::vector<unsigned char>& bytes, ScanPath path) {
  std::FILE* stream = OpenMemory(bytes);
  char episode = 0;
  char level = 0;
  const double seconds = SecondsOf([&] { ScanLevelCodeOn(path, stream, episode, level); });
  std::fclose(stream);
  return seconds;
}

}  // namespace

int main(int argc, char* argv[]) {
  const int rounds = argc == 3 ? std::atoi(argv[1]) : 0;
  if (rounds < 1) {
    std::fprintf(stderr, "usage: scan_memory ROUNDS FILE\n");
    return 2;
  }
  std::vector<unsigned char> bytes = ReadWhole(argv[2]);
  if (bytes.empty()) {
    std::perror(argv[2]);
    return 1;
  }
  std::vector<ScanPath> paths;
  for (ScanPath path : kPaths) {
    if (ScanPathRuns(path)) paths.push_back(path);
  }
  std::vector<unsigned char> block(kScanBlockBytes);

  // times[0] is the copy's, times[1 + i] the path's; each round starts one further on.
  const std::size_t kinds = paths.size() + 1;
  std::vector<std::vector<double>> times(kinds);
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t turn = 0; turn < kinds; ++turn) {
      const std::size_t kind = (turn + static_cast<std::size_t>(round)) % kinds;
      times[kind].push_back(kind == 0 ? TimeCopy(bytes, block.data()) : TimeScan(bytes, paths[kind - 1]));
    }
  }

  const double copy = Median(times[0]);
  std::printf("copy\t%.6f\t1.00\t1.00\t-\n", copy);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) ratios.push_back(times[1 + i][round] / times[0][round]);
    const double scan = Median(times[1 + i]);
    const double testAlone = scan > copy ? static_cast<double>(bytes.size()) / (scan - copy) : 0;
    std::printf("%s\t%.6f\t%.2f\t%.2f\t%.0f\n", ScanPathName(paths[i]), scan, Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), testAlone);
  }
  return 0;
}
