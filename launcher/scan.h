// SearchLevel: the level scan of the WAD file behind the "please wait"
// notice, and what it finds put into the launch request record.
#pragma once

#include <cstdint>

#include "launcher/level_scan.h"
#include "launcher/vorlan.h"
#include "launcher/wait_notice.h"

// Scans wadNames[0]: kScanFound with episode and level set to new owned
// digit texts; kScanCannotOpen (nothing drawn) or kScanNoCode with the
// record unchanged; kScanStopped when an Esc typed during the scan ended
// it. The notice is up for as long as the file is read: taken down at the
// end, or left up in `notice` for the reads that follow.
std::int16_t SearchLevel(WadStuff& wad, WaitNotice* notice = nullptr);
