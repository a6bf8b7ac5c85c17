// The DOS scan's reads of its file (level_scan_dos.cpp): block after block
// from the file's start, into memory at segment:offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "dos/services.h"

// DOSBox charges a read through a handle (INT 21h AH=3Fh) four emulated
// cycles a byte, or the rest of the millisecond it falls in when that is
// less: whatever its speed, a 28 MiB file costs about half a second in
// reads alone. A read through a file control block costs it nothing, and
// any DOS reads the same bytes either way. So a file that an FCB can name
// (one of a drive's current folder, read from its start) is read through
// one; any other through its stream.
class FileBlocks {
 public:
  FileBlocks(std::FILE* stream, std::uint16_t blockBytes);
  ~FileBlocks();
  FileBlocks(const FileBlocks&) = delete;
  FileBlocks& operator=(const FileBlocks&) = delete;

  // The next block into segment:offset: its bytes, fewer than the block
  // only at the end of the file or after a read error (ferror on the
  // stream tells).
  std::size_t read(std::uint16_t segment, std::uint16_t offset);

 private:
  std::FILE* stream_;
  std::uint16_t blockBytes_;
  bool byRecords_ = false;
  std::uint32_t fileBytes_ = 0;
  std::uint32_t done_ = 0;
  dos::FileControlBlock control_;
};
