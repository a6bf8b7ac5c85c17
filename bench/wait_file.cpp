// The wait between the two forms as a process, to be timed beside the scan
// alone (scan_file): what the launcher does from Enter on the first form
// to the second form, without the forms: the scan of FILE behind its
// notice, then the maps row's reads of its directory, on the memory
// console. Prints the scan's result and the maps found.
//
//   wait_file FILE
#include <cstdio>

#include "console/backend.h"
#include "console/memory/memory.h"
#include "launcher/map_hint.h"
#include "launcher/record.h"
#include "launcher/scan.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wait_file FILE\n");
    return 2;
  }
  con::MemoryConsole console;
  con::installBackend(&console);
  WadStuff wad = NewWadStuff(kDefaultConfig);
  wad.wadNames[0] = argv[1];
  WaitNotice notice;
  const int result = SearchLevel(wad, &notice);
  WadMapSurvey maps;
  notice.startFile(0);
  SurveyWadMaps(wad, maps, &notice);
  notice.erase();
  std::printf("%d %d maps\n", result, static_cast<int>(maps.maps.count));
  wad.wadNames[0] = nullptr;
  cleanUp(wad);
  con::installBackend(nullptr);
  return 0;
}
