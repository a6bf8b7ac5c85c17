#include "dos/services.h"

namespace dos {

extern "C" volatile std::uint8_t BreakPending = 0;

namespace {

// AX as the result, or 0 minus AX (DOS's error code) when the carry is set.
std::int32_t ResultOf(bool failed, std::uint16_t ax) {
  return failed ? -static_cast<std::int32_t>(ax) : static_cast<std::int32_t>(ax);
}

// AH=3Fh read and AH=40h write: BX handle, CX count, DS:DX the bytes. CF
// clear: AX bytes moved (0 at the end of a read, fewer than asked on a full
// disk); set: AX error.
std::int32_t Transfer(std::uint16_t function, std::int16_t handle, const void* buffer,
                      std::uint16_t count) {
  std::uint16_t ax = function;
  bool failed = false;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "b"(handle), "c"(count), "d"(buffer)
               : "memory");
  return ResultOf(failed, ax);
}

}  // namespace

// AH=3Dh open: AL access, DS:DX name. CF clear: AX handle; set: AX error.
std::int32_t dosOpen(const char* name, std::uint8_t access) {
  std::uint16_t ax = static_cast<std::uint16_t>(0x3D00 | access);
  bool failed = false;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "d"(name) : "memory");
  return ResultOf(failed, ax);
}

// AH=3Ch create or empty: CX attributes (0, a plain file), DS:DX name.
// CF clear: AX handle, open for reading and writing; set: AX error.
std::int32_t dosCreate(const char* name) {
  std::uint16_t ax = 0x3C00;
  bool failed = false;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "c"(0), "d"(name) : "memory");
  return ResultOf(failed, ax);
}

// AH=3Eh close: BX handle. CF set: AX error.
std::int32_t dosClose(std::int16_t handle) {
  std::uint16_t ax = 0x3E00;
  bool failed = false;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "b"(handle) : "memory");
  return failed ? ResultOf(true, ax) : 0;
}

std::int32_t dosRead(std::int16_t handle, void* buffer, std::uint16_t count) {
  return Transfer(0x3F00, handle, buffer, count);
}

std::int32_t dosWrite(std::int16_t handle, const void* buffer, std::uint16_t count) {
  return Transfer(0x4000, handle, buffer, count);
}

// AH=3Fh with DS set to the segment for the call alone.
std::int32_t dosReadFar(std::int16_t handle, std::uint16_t segment, std::uint16_t offset,
                        std::uint16_t count) {
  std::uint16_t ax = 0x3F00;
  bool failed = false;
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w[segment], %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "+a"(ax), "=@ccc"(failed)
      : "b"(handle), "c"(count), "d"(offset), [segment] "r"(segment)
      : "memory");
  return ResultOf(failed, ax);
}

// AH=29h parse a name into an FCB: AL 0 (set the drive, name and
// extension, blank where the name has none), DS:SI the name, ES:DI the
// block. AL the result; SI past what was parsed.
bool dosParseFcbName(const char* name, FileControlBlock& fcb) {
  std::uint16_t ax = 0x2900;
  const char* rest = name;
  asm volatile("int $0x21" : "+a"(ax), "+S"(rest) : "D"(fcb.bytes) : "cc", "memory");
  return *rest == '\0' && (ax & 0xFF) == 0;
}

namespace {

// AH=0Fh open, AH=10h close, AH=27h random block read: DS:DX the block, CX
// the records (for AH=27h). AL the result; CX the records read.
std::uint8_t FcbCall(std::uint16_t function, FileControlBlock& fcb, std::uint16_t& records) {
  std::uint16_t ax = function;
  asm volatile("int $0x21" : "+a"(ax), "+c"(records) : "d"(fcb.bytes) : "cc", "memory");
  return static_cast<std::uint8_t>(ax & 0xFF);
}

}  // namespace

std::uint8_t dosOpenFcb(FileControlBlock& fcb) {
  std::uint16_t none = 0;
  return FcbCall(0x0F00, fcb, none);
}

std::uint8_t dosCloseFcb(FileControlBlock& fcb) {
  std::uint16_t none = 0;
  return FcbCall(0x1000, fcb, none);
}

std::uint8_t dosReadFcbRecords(FileControlBlock& fcb, std::uint16_t& records) {
  return FcbCall(0x2700, fcb, records);
}

// AH=2Fh get the disk transfer area: ES:BX.
std::uint32_t dosTransferArea() {
  std::uint16_t ax = 0x2F00;
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %w[segment]\n\t"
      "popw %%es"
      : "+a"(ax), "=b"(offset), [segment] "=r"(segment)
      :
      : "cc", "memory");
  return static_cast<std::uint32_t>(segment) << 16 | offset;
}

// AH=1Ah set the disk transfer area: DS:DX.
void dosSetTransferArea(std::uint32_t area) {
  const auto segment = static_cast<std::uint16_t>(area >> 16);
  const auto offset = static_cast<std::uint16_t>(area & 0xFFFF);
  std::uint16_t ax = 0x1A00;
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w[segment], %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "+a"(ax)
      : "d"(offset), [segment] "r"(segment)
      : "cc", "memory");
}

// AH=4Ah resize: ES the block (a .COM's is its PSP, its own segment), BX
// the paragraphs it keeps. CF set: AX error, BX the most it could have.
std::int32_t dosResizeProgram(std::uint16_t paragraphs) {
  std::uint16_t ax = 0x4A00;
  bool failed = false;
  asm volatile("int $0x21" : "+a"(ax), "+b"(paragraphs), "=@ccc"(failed) : : "memory");
  return failed ? ResultOf(true, ax) : 0;
}

// AH=48h allocate: BX paragraphs. CF clear: AX the block's segment; set:
// AX error, BX the largest block free.
std::int32_t dosAllocate(std::uint16_t paragraphs) {
  std::uint16_t ax = 0x4800;
  bool failed = false;
  asm volatile("int $0x21" : "+a"(ax), "+b"(paragraphs), "=@ccc"(failed) : : "memory");
  return ResultOf(failed, ax);
}

// AH=49h free: ES the block. AX holds an error code after a failure.
void dosFree(std::uint16_t segment) {
  std::uint16_t ax = 0x4900;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w[segment], %%es\n\t"
      "int $0x21\n\t"
      "popw %%es"
      : "+a"(ax)
      : [segment] "r"(segment)
      : "cc", "memory");
}

std::uint16_t programSegment() {
  std::uint16_t segment = 0;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

void loadFs(std::uint16_t segment) { asm volatile("movw %w0, %%fs" : : "r"(segment) : "memory"); }

void loadGs(std::uint16_t segment) { asm volatile("movw %w0, %%gs" : : "r"(segment) : "memory"); }

// 16384 double words from ES:0, ES set to the segment for the fill alone.
void zeroSegment(std::uint16_t segment) {
  std::uint32_t words = 0x4000;
  std::uint32_t to = 0;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w[segment], %%es\n\t"
      "cld\n\t"
      "rep stosl %%eax, %%es:(%%edi)\n\t"
      "popw %%es"
      : "+D"(to), "+c"(words)
      : [segment] "r"(segment), "a"(0)
      : "memory");
}

// SMSW is not privileged: in a V86 task it gives PE set, and a V86 monitor
// (EMM386, QEMM, a multitasker's DOS box) would trap the moves to CR0, so
// there nothing is done. In real mode the program runs at privilege 0 and
// may write CR0. Between the two moves no segment register is loaded and
// no maskable interrupt can come, so nothing runs in protected mode but the
// jump that flushes the queue of prefetched instructions (the segment
// registers keep their real-mode bases and limits throughout); the flags,
// and with them the interrupt flag, are put back as they were.
namespace {

// The machine status word's PE bit: set in protected mode, and in real
// mode's stand-in under a V86 monitor (EMM386, QEMM, a Windows DOS box),
// which traps privileged instructions.
bool InRealMode() {
  std::uint16_t status = 0;
  asm volatile("smsw %0" : "=r"(status));
  return (status & 1) == 0;
}

}  // namespace

// STI then HLT: the interrupt that ends the halt runs, and the caller goes
// on after it.
void cpuWaitForInterrupt() {
  if (InRealMode()) asm volatile("sti\n\thlt" : : : "memory");
}

bool cpuVisitProtectedMode() {
  if (!InRealMode()) return false;
  asm volatile(
      "pushfl\n\t"
      "cli\n\t"
      "movl %%cr0, %%eax\n\t"
      "orb $1, %%al\n\t"
      "movl %%eax, %%cr0\n\t"
      "jmp 1f\n"
      "1:\n\t"
      "andb $0xFE, %%al\n\t"
      "movl %%eax, %%cr0\n\t"
      "jmp 2f\n"
      "2:\n\t"
      "popfl"
      :
      :
      : "eax", "cc", "memory");
  return true;
}

// AH=42h move the position: AL whence (0 start, 1 current, 2 end), BX
// handle, CX:DX the signed offset. CF clear: DX:AX the new position; set:
// AX error.
std::int32_t dosSeek(std::int16_t handle, std::int32_t offset, std::uint8_t from) {
  std::uint16_t ax = static_cast<std::uint16_t>(0x4200 | from);
  std::uint16_t dx = static_cast<std::uint16_t>(offset & 0xFFFF);
  const auto cx = static_cast<std::uint16_t>((static_cast<std::uint32_t>(offset) >> 16) & 0xFFFF);
  bool failed = false;
  asm volatile("int $0x21"
               : "+a"(ax), "+d"(dx), "=@ccc"(failed)
               : "b"(handle), "c"(cx)
               : "memory");
  if (failed) return ResultOf(true, ax);
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(dx) << 16) | ax);
}

// AX=4400h IOCTL get device information: BX handle. CF clear: DX the
// information word (bit 7 set for a character device); set: AX error.
std::int32_t dosDeviceInfo(std::int16_t handle) {
  std::uint16_t ax = 0x4400;
  std::uint16_t dx = 0;
  bool failed = false;
  asm volatile("int $0x21" : "+a"(ax), "=d"(dx), "=@ccc"(failed) : "b"(handle) : "memory");
  return failed ? ResultOf(true, ax) : static_cast<std::int32_t>(dx);
}

// AH=5Ah create a new file of a name DOS makes up, no file's yet: CX
// attributes (0, a plain file), DS:DX the folder ending in '\' with 13
// bytes free after it, where DOS appends the name. CF clear: AX handle,
// open for reading and writing; set: AX error.
std::int32_t dosCreateUnique(char* folderAndName) {
  std::uint16_t ax = 0x5A00;
  bool failed = false;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "c"(0), "d"(folderAndName) : "memory");
  return ResultOf(failed, ax);
}

// AH=41h delete: DS:DX name. CF set: AX error.
std::int32_t dosDelete(const char* name) {
  std::uint16_t ax = 0x4100;
  bool failed = false;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "d"(name) : "memory");
  return failed ? ResultOf(true, ax) : 0;
}

// AH=56h rename: DS:DX the old name, ES:DI the new one (ES is DS in the
// one segment). CF set: AX error.
std::int32_t dosRename(const char* from, const char* to) {
  std::uint16_t ax = 0x5600;
  bool failed = false;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "d"(from), "D"(to) : "memory");
  return failed ? ResultOf(true, ax) : 0;
}

// AH=0Bh input status: AL FFh when a character waits, 00h when not. DOS
// looks for Ctrl-C here and runs INT 23h when it sees one.
bool dosKeyWaiting() {
  std::uint16_t ax = 0x0B00;
  asm volatile("int $0x21" : "+a"(ax) : : "memory");
  return (ax & 0xFF) != 0;
}

// AH=07h direct input without echo: waits; AL the character (0, then the
// scan code on the next call, for an extended key). No Ctrl-C check.
std::uint8_t dosReadKey() {
  std::uint16_t ax = 0x0700;
  asm volatile("int $0x21" : "+a"(ax) : : "memory");
  return static_cast<std::uint8_t>(ax & 0xFF);
}

// AH=25h set interrupt vector: AL number, DS:DX handler.
void dosSetVector(std::uint8_t number, void (*handler)()) {
  asm volatile("int $0x21" : : "a"(0x2500 | number), "d"(handler) : "memory");
}

// AH=35h get interrupt vector: AL number. ES:BX the handler.
std::uint32_t dosGetVector(std::uint8_t number) {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %[segment]\n\t"
      "popw %%es"
      : [segment] "=r"(segment), "=b"(offset)
      : "a"(0x3500 | number)
      : "memory");
  return static_cast<std::uint32_t>(segment) << 16 | offset;
}

// AH=25h with DS the handler's segment, CX carrying it in.
void dosSetFarVector(std::uint8_t number, std::uint32_t handler) {
  const auto segment = static_cast<std::uint16_t>(handler >> 16);
  const auto offset = static_cast<std::uint16_t>(handler & 0xFFFF);
  asm volatile(
      "pushw %%ds\n\t"
      "movw %%cx, %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      :
      : "a"(0x2500 | number), "c"(segment), "d"(offset)
      : "memory");
}

// AH=31h terminate and stay resident: AL the exit code, DX the paragraphs
// to keep.
void dosKeepResident(std::uint16_t paragraphs, std::uint8_t code) {
  asm volatile("int $0x21" : : "a"(0x3100 | code), "d"(paragraphs) : "memory");
  __builtin_unreachable();
}

// AH=4Ch terminate: AL the exit code (errorlevel). DOS closes the files
// and puts back the INT 22h-24h vectors kept in the PSP.
void dosExit(std::uint8_t code) {
  asm volatile("int $0x21" : : "a"(0x4C00 | code) : "memory");
  __builtin_unreachable();
}

// INT 23h, the Ctrl-Break handler, as DOS calls it.
void dosRaiseBreak() { asm volatile("int $0x23" : : : "memory"); }

// INT 2Fh AX=1680h release the time slice; AL 00h when it was taken, 80h
// unchanged where nothing supports the call.
bool dosIdle() {
  std::uint16_t ax = 0x1680;
  asm volatile("int $0x2F" : "+a"(ax) : : "memory");
  return (ax & 0xFF) == 0;
}

// INT 1Ah AH=00h read the clock: CX:DX ticks since midnight (AL set when
// midnight passed since the last read).
std::uint32_t biosTicks() {
  std::uint16_t ax = 0x0000;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  asm volatile("int $0x1A" : "+a"(ax), "=c"(cx), "=d"(dx) : : "memory");
  return static_cast<std::uint32_t>(cx) << 16 | dx;
}

// INT 16h AH=05h store a keystroke: CH scan code, CL character. AL 00h
// stored, 01h the buffer was full.
bool biosStoreKey(std::uint16_t key) {
  std::uint16_t ax = 0x0500;
  asm volatile("int $0x16" : "+a"(ax) : "c"(key) : "memory");
  return (ax & 0xFF) == 0;
}

// INT 16h AH=01h keystroke status: ZF clear when a key waits, AX the key
// (left in the buffer).
bool biosPeekKey(std::uint16_t& key) {
  std::uint16_t ax = 0x0100;
  bool none = false;
  asm volatile("int $0x16" : "+a"(ax), "=@ccz"(none) : : "memory");
  key = ax;
  return !none;
}

// INT 16h AH=00h read a keystroke: waits; AX the key, taken out of the buffer.
std::uint16_t biosReadKey() {
  std::uint16_t ax = 0x0000;
  asm volatile("int $0x16" : "+a"(ax) : : "memory");
  return ax;
}

// INT 10h AH=0Fh: AL the video mode, AH the columns, BH the page.
std::uint8_t biosVideoMode() {
  std::uint16_t ax = 0x0F00;
  std::uint16_t bx = 0;
  asm volatile("int $0x10" : "+a"(ax), "=b"(bx) : : "memory");
  return static_cast<std::uint8_t>(ax & 0xFF);
}

int biosTextColumns() {
  std::uint16_t ax = 0x0F00;
  std::uint16_t bx = 0;
  asm volatile("int $0x10" : "+a"(ax), "=b"(bx) : : "memory");
  return ax >> 8;
}

// INT 10h AH=08h read the character and its colour byte at the cursor: BH
// the page. AL the character, AH the colour byte.
std::uint8_t biosAttributeUnderCursor() {
  std::uint16_t ax = 0x0800;
  asm volatile("int $0x10" : "+a"(ax) : "b"(0) : "memory");
  return static_cast<std::uint8_t>(ax >> 8);
}

// INT 10h AH=00h set the video mode: AL the mode (3: 80 x 25 colour text).
void biosSetVideoMode(std::uint8_t mode) {
  const std::uint16_t ax = mode;  // AH=00h
  asm volatile("int $0x10" : : "a"(ax) : "memory");
}

// EGA and VGA BIOSes keep the last row's number at 0040:0084. A CGA BIOS,
// like every BIOS before the EGA, leaves that byte at 0: its colour text
// modes always have 25 rows.
int biosTextRows() {
  constexpr int kCgaRows = 25;
  const std::uint8_t lastRow = peekFar(0x0040, 0x0084);
  return lastRow == 0 ? kCgaRows : lastRow + 1;
}

// INT 10h AX=1112h load the ROM's 8 x 8 font: BL block 0; the BIOS sets
// the rows that fit.
void biosLoad8x8Font() {
  asm volatile("int $0x10" : : "a"(0x1112), "b"(0) : "memory");
}

// INT 10h AH=02h place the cursor: BH page 0, DH row, DL column (from 0).
void biosSetCursor(std::uint8_t row, std::uint8_t column) {
  const std::uint16_t place = static_cast<std::uint16_t>(row << 8 | column);
  asm volatile("int $0x10" : : "a"(0x0200), "b"(0), "d"(place) : "memory");
}

// INT 10h AH=01h cursor shape: CH first scan line (bit 5 hides the
// cursor), CL last scan line.
void biosSetCursorShape(std::uint8_t firstLine, std::uint8_t lastLine) {
  const std::uint16_t shape = static_cast<std::uint16_t>(firstLine << 8 | lastLine);
  asm volatile("int $0x10" : : "a"(0x0100), "c"(shape) : "memory");
}

// INT 10h AH=03h read the cursor: BH page 0. DH row, DL column; CH first
// and CL last scan line.
void biosCursor(std::uint16_t& place, std::uint16_t& shape) {
  std::uint16_t ax = 0x0300;
  asm volatile("int $0x10" : "+a"(ax), "=c"(shape), "=d"(place) : "b"(0) : "memory");
}

// The text page through ES: copies words from DS:SI to B800h:DI.
void videoWriteTextPage(const void* cells, std::uint16_t bytes) {
  std::uint16_t words = bytes / 2;
  const void* from = cells;
  std::uint16_t to = 0;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w[segment], %%es\n\t"
      "cld\n\t"
      "rep movsw\n\t"
      "popw %%es"
      : "+S"(from), "+D"(to), "+c"(words)
      : [segment] "r"(kTextPageSegment)
      : "memory");
}

// DS:SI to ES:DI, ES set to the segment for the copy alone.
void copyToSegment(std::uint16_t segment, std::uint16_t offset, const void* from, std::uint16_t bytes) {
  asm volatile(
      "pushw %%es\n\t"
      "movw %w[segment], %%es\n\t"
      "cld\n\t"
      "rep movsb\n\t"
      "popw %%es"
      : "+S"(from), "+D"(offset), "+c"(bytes)
      : [segment] "r"(segment)
      : "memory");
}

// The text page through DS: copies words from B800h:SI to ES:DI.
void videoReadTextPage(void* cells, std::uint16_t bytes) {
  std::uint16_t words = bytes / 2;
  std::uint16_t from = 0;
  void* to = cells;
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w[segment], %%ds\n\t"
      "cld\n\t"
      "rep movsw\n\t"
      "popw %%ds"
      : "+S"(from), "+D"(to), "+c"(words)
      : [segment] "r"(kTextPageSegment)
      : "memory");
}

// The text page through ES: stores the cell in AX at B800h:DI, count times.
void videoFillTextPage(std::uint16_t offset, std::uint16_t cell, std::uint16_t count) {
  std::uint16_t to = offset;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w[segment], %%es\n\t"
      "cld\n\t"
      "rep stosw\n\t"
      "popw %%es"
      : "+D"(to), "+c"(count)
      : "a"(cell), [segment] "r"(kTextPageSegment)
      : "memory");
}

namespace {

constexpr std::uint16_t kBiosData = 0x0040;

std::uint16_t PeekFarWord(std::uint16_t segment, std::uint16_t offset) {
  return static_cast<std::uint16_t>(peekFar(segment, offset) |
                                    peekFar(segment, static_cast<std::uint16_t>(offset + 1)) << 8);
}

std::uint32_t TickCountOnce() {
  return static_cast<std::uint32_t>(PeekFarWord(kBiosData, 0x6C)) |
         static_cast<std::uint32_t>(PeekFarWord(kBiosData, 0x6E)) << 16;
}

}  // namespace

// The timer interrupt may change the count between its bytes: read until
// two readings agree.
std::uint32_t biosTickCount() {
  std::uint32_t before = TickCountOnce();
  for (;;) {
    const std::uint32_t after = TickCountOnce();
    if (after == before) return after;
    before = after;
  }
}

int biosQueuedKeys(std::uint16_t* keys, int room) {
  const std::uint16_t first = PeekFarWord(kBiosData, 0x80);
  const std::uint16_t end = PeekFarWord(kBiosData, 0x82);
  std::uint16_t at = PeekFarWord(kBiosData, 0x1A);
  const std::uint16_t tail = PeekFarWord(kBiosData, 0x1C);
  int count = 0;
  while (at != tail && count < room) {
    if (at < first || at >= end) break;  // a ring the BIOS does not keep
    keys[count++] = PeekFarWord(kBiosData, at);
    at = static_cast<std::uint16_t>(at + 2);
    if (at >= end) at = first;
  }
  return count;
}

// One byte at segment:offset, read through ES.
std::uint8_t peekFar(std::uint16_t segment, std::uint16_t offset) {
  std::uint8_t value = 0;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w[segment], %%es\n\t"
      "movb %%es:(%%bx), %[value]\n\t"
      "popw %%es"
      : [value] "=q"(value)
      : [segment] "r"(segment), "b"(offset)
      : "memory");
  return value;
}

}  // namespace dos
