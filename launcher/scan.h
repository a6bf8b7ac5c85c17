// SearchLevel: the level scan of the WAD file behind the "please wait"
// notice, and what it finds put into the launch request record.
#pragma once

#include <cstdint>

#include "launcher/level_scan.h"
#include "launcher/vorlan.h"

// Scans wadNames[0]: kScanFound with episode and level set to new owned
// digit texts; kScanCannotOpen (nothing drawn) or kScanNoCode with the
// record unchanged. The notice is up for as long as the file is read.
std::int16_t SearchLevel(WadStuff& wad);
