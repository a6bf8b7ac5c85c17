// The wait between the two forms beside the scan alone, in one process so
// that neither pays for starting one: what the launcher does from Enter on
// the first form to the second form, without the forms (the scan of FILE
// behind its notice, then the maps row's reads of its directory, on the
// memory console), and ScanLevelCode alone on the same file, in turns of
// order, round after round. Prints the median scan and wait in seconds,
// then the median and the smallest of the per-round ratios wait / scan.
//
//   wait_file ROUNDS FILE
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/median.h"
#include "console/backend.h"
#include "console/memory/memory.h"
#include "launcher/map_hint.h"
#include "launcher/record.h"
#include "launcher/scan.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The scan alone, as scan_file times it.
double TimeScan(const char* name) {
  const Clock::time_point start = Clock::now();
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) std::exit(1);
  char episode = 0;
  char level = 0;
  ScanLevelCode(file, episode, level);
  std::fclose(file);
  return SecondsSince(start);
}

// The wait, as the launcher runs it after the first form.
double TimeWait(const char* name) {
  WadStuff wad = NewWadStuff(kDefaultConfig);
  wad.wadNames[0] = name;
  const Clock::time_point start = Clock::now();
  WaitNotice notice;
  SearchLevel(wad, &notice);
  WadMapSurvey maps;
  notice.startFile(0);
  SurveyWadMaps(wad, maps, &notice);
  notice.erase();
  const double seconds = SecondsSince(start);
  wad.wadNames[0] = nullptr;
  cleanUp(wad);
  return seconds;
}

}  // namespace

int main(int argc, char* argv[]) {
  const int rounds = argc == 3 ? std::atoi(argv[1]) : 0;
  if (rounds < 1) {
    std::fprintf(stderr, "usage: wait_file ROUNDS FILE\n");
    return 2;
  }
  con::MemoryConsole console;
  con::installBackend(&console);
  std::vector<double> scans;
  std::vector<double> waits;
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    double scan = 0;
    double wait = 0;
    if (round % 2 == 0) {
      scan = TimeScan(argv[2]);
      wait = TimeWait(argv[2]);
    } else {
      wait = TimeWait(argv[2]);
      scan = TimeScan(argv[2]);
    }
    scans.push_back(scan);
    waits.push_back(wait);
    ratios.push_back(wait / scan);
  }
  con::installBackend(nullptr);
  std::printf("%.6f %.6f %.2f %.2f\n", Median(scans), Median(waits), Median(ratios),
              *std::min_element(ratios.begin(), ratios.end()));
  return 0;
}
