// The level scan's block reader of the DOS build: the same result as the
// byte-by-byte reading (level_scan.h), with what makes a scan fast on DOS:
//
// - Few reads, and cheap ones. On any DOS a call costs far more than the
//   bytes it moves, so the file is read in blocks of 60 KiB, in memory that
//   DOS gives beside the program's own segment (read through FS), where DOS
//   has that much free; where it has not (LOADFIX, a full machine), in the
//   heap's block of VORLAN_SCAN_BLOCK_BYTES in the program's segment (FS
//   then holds that segment). The code is the same either way. Where it
//   can, the file is read through a file control block, which DOSBox does
//   not charge as it charges a handle's reads (file_blocks_dos.h).
// - Few instructions a byte. Where DOS has room for a table of every pair
//   of bytes too (a segment of its own, read through GS), two bytes of every
//   four are looked at through it (NextLikelyPair), and a digit no longer
//   stops the loop; else one byte of every four through the 256-byte class
//   table of the sampled path (sample_sieve.h).
// - The emulator's full speed. DOSBox at its default `cycles=auto` (and
//   DOSBox-X) runs a real-mode program at about 3000 cycles a millisecond,
//   and one that has once set the processor's protected-mode bit at the
//   host's full speed, until the program ends. So before its first scan
//   the program switches into protected mode and straight back: on a PC,
//   or at fixed cycles, that costs a few instructions and changes nothing.
//
// The last three bytes of a block are carried into the next so that a code
// which straddles two blocks is still found.
#include <cstdint>
#include <new>

#include "dos/services.h"
#include "launcher/file_blocks_dos.h"
#include "launcher/level_scan.h"
#include "launcher/sample_sieve.h"
#include "launcher/sample_sieve_dos.h"

namespace {

// The block's place in its segment: the carried bytes stand in front of
// it, and the inner step reads up to two bytes past its end.
constexpr std::uint16_t kBlockStart = 16;
constexpr std::uint16_t kBlockSlack = 16;
constexpr std::uint16_t kLargeBlockBytes = 60 * 1024;
constexpr std::uint16_t kParagraphBytes = 16;
constexpr std::uint16_t kLargeParagraphs = (kBlockStart + kLargeBlockBytes + kBlockSlack) / kParagraphBytes;
// The pairs' table: one whole segment in front of the block.
constexpr std::uint16_t kTableParagraphs = 0x1000;
// The program keeps its whole 64 KiB segment: code, data, heap and stack.
constexpr std::uint16_t kProgramParagraphs = 0x1000;

// The watch is asked once per 60 KiB read and per 5 BIOS ticks (275 ms,
// the first whole count past a quarter of a second), whichever comes
// later: often enough for Esc and the progress, rare enough to cost nothing.
constexpr std::uint32_t kAskEveryBytes = kLargeBlockBytes;
constexpr std::uint32_t kAskEveryTicks = 5;

// Where the blocks are read: memory of DOS's beside the program, with the
// pairs' table in front of the block where DOS has room for both, or the
// heap's block in the program's own segment.
class ReadBlock {
 public:
  ReadBlock() {
    // DOS gives a .COM program all its memory: it must hand some back first.
    if (dos::dosResizeProgram(kProgramParagraphs) == 0 && (takeFromDos(true) || takeFromDos(false))) return;
    heap_ = new (std::nothrow) std::uint8_t[kBlockStart + kScanBlockBytes + kBlockSlack];
    if (heap_ == nullptr) return;
    segment_ = dos::programSegment();
    start_ = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(heap_) + kBlockStart);
    bytes_ = kScanBlockBytes;
  }
  ~ReadBlock() {
    if (owned_ != 0) dos::dosFree(owned_);
    delete[] heap_;
  }
  ReadBlock(const ReadBlock&) = delete;
  ReadBlock& operator=(const ReadBlock&) = delete;

  bool ready() const { return bytes_ > 0; }
  std::uint16_t segment() const { return segment_; }
  // The block's first byte, as an offset in its segment, and its size.
  std::uint16_t start() const { return start_; }
  std::uint16_t bytes() const { return bytes_; }
  bool hasPairs() const { return table_ != 0; }
  // Loads FS with the block's segment, and GS with the table's.
  void loadSegments() const {
    dos::loadFs(segment_);
    if (table_ != 0) dos::loadGs(table_);
  }

 private:
  bool takeFromDos(bool withTable) {
    const std::uint16_t tableParagraphs = withTable ? kTableParagraphs : 0;
    const std::int32_t segment = dos::dosAllocate(static_cast<std::uint16_t>(tableParagraphs + kLargeParagraphs));
    if (segment <= 0) return false;
    owned_ = static_cast<std::uint16_t>(segment);
    segment_ = static_cast<std::uint16_t>(owned_ + tableParagraphs);
    start_ = kBlockStart;
    bytes_ = kLargeBlockBytes;
    if (withTable) {
      table_ = owned_;
      FillPairTable(table_);
    }
    return true;
  }

  std::uint16_t segment_ = 0;
  std::uint16_t start_ = 0;
  std::uint16_t bytes_ = 0;
  std::uint16_t table_ = 0;  // the pairs' table's segment; 0: none
  std::uint16_t owned_ = 0;  // DOS's memory, given back at the end
  std::uint8_t* heap_ = nullptr;
};

FarBytes FarAt(std::uintptr_t offset) { return reinterpret_cast<FarBytes>(offset); }

// The first place in [at, end) where a code starts, or end, where the
// three bytes after `end` are in the block: every code there has an 'E' or
// an 'M' in one of the pairs at at + 2, at + 6, ..., which run to the last
// pair that a code starting before `end` can have.
std::size_t FindCodeByPairs(FarBytes bytes, std::size_t at, std::size_t end) {
  if (at >= end) return end;
  const std::size_t stop = end + 2;
  for (std::size_t pair = at + 2;; pair += 4) {
    pair = NextLikelyPair(bytes, pair, stop);
    if (pair >= stop) return end;
    // The codes whose 'E' or 'M' is in the pair, in file order.
    for (std::size_t start = pair - 2; start <= pair + 1 && start < end; ++start) {
      if (IsCodeAt(bytes + start)) return start;
    }
  }
}

// The first code in bytes [0, count), or count, where the first `carried`
// bytes came from the block before.
std::size_t FindCode(FarBytes bytes, std::size_t count, std::size_t carried, bool byPairs,
                     std::size_t& undecided) {
  return FindCodeAfterCarry(bytes, count, carried, undecided, [byPairs](FarBytes block, std::size_t at, std::size_t end) {
    return byPairs ? FindCodeByPairs(block, at, end) : FindCodeBySamples(block, at, end, NextLikelyFarSample);
  });
}

// Moves the undecided bytes at the block's end to just before its start.
void CarryTail(const ReadBlock& block, FarBytes bytes, std::size_t undecided, std::size_t carried) {
  auto* to = reinterpret_cast<__seg_fs std::uint8_t*>(std::uintptr_t{block.start()} - carried);
  for (std::size_t i = 0; i < carried; ++i) to[i] = bytes[undecided + i];
}

void VisitProtectedModeOnce() {
  static bool visited = false;
  if (visited) return;
  dos::cpuVisitProtectedMode();
  visited = true;
}

}  // namespace

bool ScanPathRuns(ScanPath path) { return path == ScanPath::kSampled; }

ScanPath FastestScanPath() { return ScanPath::kSampled; }

std::int16_t ScanLevelCode(std::FILE* stream, char& episode, char& level, ReadWatch* watch) {
  return ScanLevelCodeOn(ScanPath::kSampled, stream, episode, level, watch);
}

std::int16_t ScanLevelCodeOn(ScanPath, std::FILE* stream, char& episode, char& level, ReadWatch* watch) {
  VisitProtectedModeOnce();
  ReadBlock block;
  if (!block.ready()) return kScanCannotOpen;
  FileBlocks file(stream, block.bytes());
  std::size_t carried = 0;
  std::int16_t result = kScanNoCode;
  std::uint64_t done = 0;
  std::uint64_t askedAtBytes = 0;
  std::uint32_t askedAtTicks = dos::biosTickCount();
  for (;;) {
    const std::size_t got = file.read(block.segment(), block.start());
    // Anything the read called may have used FS or GS: they are set again
    // for every block.
    block.loadSegments();
    const FarBytes bytes = FarAt(block.start() - carried);
    const std::size_t count = carried + got;
    std::size_t undecided = 0;
    const std::size_t code = FindCode(bytes, count, carried, block.hasPairs(), undecided);
    if (code < count) {
      episode = static_cast<char>(bytes[code + 1]);
      level = static_cast<char>(bytes[code + 3]);
      result = kScanFound;
      break;
    }
    // Fewer bytes than asked for come only at the end of the file or after
    // a read error: nothing more can follow.
    if (got < block.bytes()) break;
    done += got;
    const std::uint32_t ticks = dos::biosTickCount();
    if (watch != nullptr && done - askedAtBytes >= kAskEveryBytes && ticks - askedAtTicks >= kAskEveryTicks) {
      askedAtBytes = done;
      askedAtTicks = ticks;
      if (!watch->goOn(done)) {
        result = kScanStopped;
        break;
      }
      block.loadSegments();
    }
    carried = count - undecided;
    CarryTail(block, bytes, undecided, carried);
  }
  if (result == kScanNoCode && std::ferror(stream) != 0) result = kScanCannotOpen;
  return result;
}
