// The level scan's path table with the sampled path alone, for the DOS
// build: there its inner step is the build's own machine code, the fastest
// the 386 has, and the code of the paths it would never take is left out
// of the one segment.
#include "launcher/level_sieves.h"

const Finders& FindersFor(ScanPath) { return kSampledFinders; }

bool ScanPathRuns(ScanPath path) { return path == ScanPath::kSampled; }

ScanPath FastestScanPath() { return ScanPath::kSampled; }
