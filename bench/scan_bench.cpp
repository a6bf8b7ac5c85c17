// The level scan in one process, on the WAD files named on the command line
// (read from the page cache): the launcher's block scan, the byte-by-byte
// reference beside it, and the whole SearchLevel with its notice.
//
//   scan_bench [GOOGLE BENCHMARK FLAGS] FILE...
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "console/console.h"
#include "console/memory/memory.h"
#include "launcher/level_scan.h"
#include "launcher/record.h"
#include "launcher/scan.h"
#include "tests/support/reference_scan.h"

namespace {

// Gives -1 where stat fails; both timing functions multiply the result by the iteration count.
long FileSize(const char* name) {
  struct stat info {};
  return stat(name, &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// Scan is any callable that takes the open file and two char references and whose result fits an
// int16_t, so a lambda and a plain function both serve. Opening and closing happen inside the
// timed loop, so each pass starts at the first byte and its time includes both calls.
template <typename Scan>
void ScanFile(benchmark::State& state, const std::string& name, Scan scan) {
  std::int16_t result = 0;
  for (auto _ : state) {
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) {
      state.SkipWithError("the WAD file cannot be opened");
      // SkipWithError does not leave the loop by itself, hence the return.
      return;
    }
    char episode = 0;
    char level = 0;
    result = scan(file, episode, level);
    benchmark::DoNotOptimize(episode);
    benchmark::DoNotOptimize(level);
    std::fclose(file);
  }
  state.counters["result"] = result;
  // Counts the whole file for each pass, so the rate holds for a file whose first code is at its
  // end.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * FileSize(name.c_str()));
}

void TimeSearchLevel(benchmark::State& state, const std::string& name) {
  con::MemoryConsole console;
  con::installBackend(&console);
  std::int16_t result = 0;
  for (auto _ : state) {
    WadStuff wad{};
    char empty[] = "";
    wad.wadNames[0] = const_cast<char*>(name.c_str());
    for (int i = 1; i < 4; ++i) wad.wadNames[i] = empty;
    result = SearchLevel(wad);
    // The string `name` owns these characters, so the pointer is taken out before cleanUp sees the
    // record.
    wad.wadNames[0] = empty;
    cleanUp(wad);
  }
  // Must come before `console` goes out of scope, as the console state holds a plain pointer to
  // it.
  con::installBackend(nullptr);
  state.counters["result"] = result;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * FileSize(name.c_str()));
}

}  // namespace

int main(int argc, char* argv[]) {
  // Takes the flags it knows out of argv, which leaves the file names for the loop.
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    // Without a slash, npos + 1 wraps to 0 and the whole name is kept.
    const std::string base = name.substr(name.find_last_of('/') + 1);
    // Captured by value, because the benchmarks run after this loop's `name` is gone.
    benchmark::RegisterBenchmark(("ScanLevelCode/" + base).c_str(), [name](benchmark::State& state) {
      ScanFile(state, name, [](std::FILE* file, char& episode, char& level) {
        return ScanLevelCode(file, episode, level);
      });
    })->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("SearchLevel/" + base).c_str(), [name](benchmark::State& state) {
      TimeSearchLevel(state, name);
    })->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Reference/" + base).c_str(), [name](benchmark::State& state) {
      ScanFile(state, name, ReferenceScanLevelCode);
    })->UseRealTime()->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
