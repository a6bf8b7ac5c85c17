#include "launcher/file_blocks_dos.h"

#include <cstring>

#include "dos/runtime.h"

// A stream that has read from its file, and an empty file, are read
// through the stream: the FCB is closed only after a read (see below).
FileBlocks::FileBlocks(std::FILE* stream, std::uint16_t blockBytes) : stream_(stream), blockBytes_(blockBytes) {
  const char* name = vrt::PlainName(stream_);
  if (*name == '\0') return;
  const std::int16_t handle = vrt::StreamHandle(stream_);
  if (dos::dosSeek(handle, 0, 1) != 0) return;
  const std::int32_t bytes = vrt::FileSize(handle);
  if (bytes <= 0) return;
  fileBytes_ = static_cast<std::uint32_t>(bytes);
  if (!dos::dosParseFcbName(name, control_) || dos::dosOpenFcb(control_) != dos::kFcbDone) return;
  // One record is one block; the random record, 0, is the file's first.
  std::memcpy(control_.bytes + dos::kFcbRecordBytes, &blockBytes_, sizeof blockBytes_);
  byRecords_ = true;
}

// DOSBox gives an FCB the handle already open on its file, the stream's,
// and closing the FCB would close that: it moved that handle as it read,
// where any other DOS reads through a place of its own.
FileBlocks::~FileBlocks() {
  if (byRecords_ && dos::dosSeek(vrt::StreamHandle(stream_), 0, 1) == 0) dos::dosCloseFcb(control_);
}

// A record is read into segment:offset as DOS's transfer area, which is
// put back at once. The last record comes padded with zeros: its bytes are
// what the file holds past the records before.
std::size_t FileBlocks::read(std::uint16_t segment, std::uint16_t offset) {
  if (!byRecords_) return vrt::ReadFar(stream_, segment, offset, blockBytes_);
  if (done_ >= fileBytes_) return 0;
  const std::uint32_t left = fileBytes_ - done_;
  const std::uint32_t expected = left < blockBytes_ ? left : blockBytes_;
  const std::uint32_t area = dos::dosTransferArea();
  dos::dosSetTransferArea(static_cast<std::uint32_t>(segment) << 16 | offset);
  std::uint16_t records = 1;
  const std::uint8_t result = dos::dosReadFcbRecords(control_, records);
  dos::dosSetTransferArea(area);
  // Nothing read where the file holds more: a read error, which an FCB
  // tells as its end, and which the stream's error flag then tells.
  if (result != dos::kFcbDone && result != dos::kFcbPartialRecord) {
    vrt::SetStreamError(stream_);
    return 0;
  }
  done_ += expected;
  return expected;
}
