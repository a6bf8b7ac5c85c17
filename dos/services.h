// Every DOS and BIOS service the program uses, each behind one small
// function that holds its one interrupt instruction; the register contract
// is beside each. Results that can fail give the value (>= 0) or 0 minus
// DOS's error code.
//
// The program is one .COM segment: CS = DS = ES = SS, so a near pointer is
// an offset that DOS reads through DS.
#pragma once

#include <cstdint>

namespace dos {

// DOS error codes the runtime tells apart.
constexpr std::int32_t kFileNotFound = 2;
constexpr std::int32_t kPathNotFound = 3;
constexpr std::int32_t kTooManyOpenFiles = 4;
constexpr std::int32_t kAccessDenied = 5;
constexpr std::int32_t kInvalidHandle = 6;

// Access of dosOpen.
constexpr std::uint8_t kReadOnly = 0;
constexpr std::uint8_t kWriteOnly = 1;
constexpr std::uint8_t kReadWrite = 2;

// Bits of the word dosDeviceInfo gives.
constexpr std::uint16_t kIsDevice = 0x0080;   // a character device, not a file
constexpr std::uint16_t kIsConsoleInput = 0x0001;
constexpr std::uint16_t kIsNulDevice = 0x0004;

// Files (INT 21h).
std::int32_t dosOpen(const char* name, std::uint8_t access);
std::int32_t dosCreate(const char* name);
std::int32_t dosClose(std::int16_t handle);
std::int32_t dosRead(std::int16_t handle, void* buffer, std::uint16_t count);
std::int32_t dosWrite(std::int16_t handle, const void* buffer, std::uint16_t count);
std::int32_t dosDeviceInfo(std::int16_t handle);
// Moves a handle's read and write position: from the start (0), from where
// it stands (1) or from the end (2). The new position, or 0 minus the error.
std::int32_t dosSeek(std::int16_t handle, std::int32_t offset, std::uint8_t from);
// Creates a file under a new name DOS makes up in the folder given (ending
// in '\'), appended to it in place: 13 bytes must be free after it.
std::int32_t dosCreateUnique(char* folderAndName);
std::int32_t dosDelete(const char* name);
std::int32_t dosRename(const char* from, const char* to);

// A read into memory outside the program's segment: `count` bytes to
// segment:offset, as dosRead.
std::int32_t dosReadFar(std::int16_t handle, std::uint16_t segment, std::uint16_t offset,
                        std::uint16_t count);

// File control blocks (INT 21h AH=0Fh and on): DOS's first file interface,
// which names a file of a drive's current folder and reads it by records
// into the disk transfer area. A block is 37 bytes: the drive (0: the
// current one, 1: A:), the name and extension in blanks, the record's size
// (a word at 0Eh, 128 once opened) and, at 21h, the random record a block
// read starts at (0: the file's first), which DOS moves on past the read.
struct FileControlBlock {
  std::uint8_t bytes[37] = {};
};
constexpr std::uint8_t kFcbRecordBytes = 0x0E;
// What the FCB calls give in AL.
constexpr std::uint8_t kFcbDone = 0;
constexpr std::uint8_t kFcbPartialRecord = 3;    // the last record, padded with zeros
// Fills the block's drive, name and extension from a name ("C:DOOM.WAD"):
// true where DOS took the whole name as a drive, a name and an extension,
// without wildcards, on a drive it has.
bool dosParseFcbName(const char* name, FileControlBlock& fcb);
// 0 (kFcbDone) when the file was opened, 0xFF when not.
std::uint8_t dosOpenFcb(FileControlBlock& fcb);
std::uint8_t dosCloseFcb(FileControlBlock& fcb);
// Reads `records` records from the block's random record on into the
// disk transfer area; `records` becomes the number read and the random
// record moves past them. AL as above.
std::uint8_t dosReadFcbRecords(FileControlBlock& fcb, std::uint16_t& records);
// The disk transfer area: segment << 16 | offset, and setting it.
std::uint32_t dosTransferArea();
void dosSetTransferArea(std::uint32_t area);

// Memory beside the program (INT 21h), in paragraphs of 16 bytes. DOS gives
// a .COM program all the memory it has, so the program's block must shrink
// before DOS can give any more. The first two give 0 or the new block's
// segment, or 0 minus DOS's error code; the last gives a block back.
std::int32_t dosResizeProgram(std::uint16_t paragraphs);
std::int32_t dosAllocate(std::uint16_t paragraphs);
void dosFree(std::uint16_t segment);

// The keyboard through DOS (a redirected standard input feeds them too).
bool dosKeyWaiting();
std::uint8_t dosReadKey();

// The program itself.
void dosSetVector(std::uint8_t number, void (*handler)());
// The handler an interrupt vector points to: segment << 16 | offset.
std::uint32_t dosGetVector(std::uint8_t number);
// Points the vector at a handler outside the program (as dosGetVector gave it).
void dosSetFarVector(std::uint8_t number, std::uint32_t handler);
// Ends the program but keeps its first `paragraphs` (16 bytes each, from
// the PSP on) in memory, for a handler that stays behind.
[[noreturn]] void dosKeepResident(std::uint16_t paragraphs, std::uint8_t code);
[[noreturn]] void dosExit(std::uint8_t code);
// Runs the Ctrl-Break handler as DOS does when it sees Ctrl-C.
void dosRaiseBreak();
// Tells DOSBox or a multitasker that the program is idle (INT 2Fh): true
// where one took the time slice, false where none listens.
bool dosIdle();

// The BIOS clock (INT 1Ah): ticks since midnight, 18.2 a second.
std::uint32_t biosTicks();
// The same count read from the BIOS data area (0040:006Ch), which leaves
// the clock's midnight flag for DOS's date.
std::uint32_t biosTickCount();

// The keys the BIOS keyboard holds typed and not yet read, oldest first,
// from its ring in the data area (head 0040:001Ah, tail 001Ch, the ring's
// bounds 0080h and 0082h): the character in the low byte, the scan code in
// the high byte. Copies at most `room`; gives how many it copied.
int biosQueuedKeys(std::uint16_t* keys, int room);

// Puts a key (scan code << 8 | character) at the end of the BIOS keyboard
// buffer, as if typed (INT 16h); false when the buffer is full.
bool biosStoreKey(std::uint16_t key);

// The keyboard through the BIOS (INT 16h), the key as a word as above:
// whether a key waits, and which, leaving it there; and the next key,
// taken out of the buffer (it waits for one).
bool biosPeekKey(std::uint16_t& key);
std::uint16_t biosReadKey();

// Video (INT 10h): mode, cursor, teletype.
std::uint8_t biosVideoMode();
void biosSetVideoMode(std::uint8_t mode);
// The columns of the text screen.
int biosTextColumns();
// The colour byte of the cell under the cursor on page 0.
std::uint8_t biosAttributeUnderCursor();
// The rows of the text screen, from the BIOS data area (0040:0084 holds
// the last row's number on an EGA or VGA; 25 where a CGA leaves it 0).
int biosTextRows();
// Loads the 8 x 8 font into the current text mode: 50 rows on a VGA.
void biosLoad8x8Font();
void biosSetCursor(std::uint8_t row, std::uint8_t column);
void biosSetCursorShape(std::uint8_t firstLine, std::uint8_t lastLine);
// The cursor's place and shape: row << 8 | column, first << 8 | last line.
void biosCursor(std::uint16_t& place, std::uint16_t& shape);

// Memory outside the program's segment: the colour text page and the
// environment block.
constexpr std::uint16_t kTextPageSegment = 0xB800;
void videoWriteTextPage(const void* cells, std::uint16_t bytes);
// Copies bytes of the program's segment to segment:offset.
void copyToSegment(std::uint16_t segment, std::uint16_t offset, const void* from, std::uint16_t bytes);
void videoReadTextPage(void* cells, std::uint16_t bytes);
// Fills `count` cells of the colour text page, from byte `offset` on, with
// one cell: colour byte << 8 | character.
void videoFillTextPage(std::uint16_t offset, std::uint16_t cell, std::uint16_t count);
std::uint8_t peekFar(std::uint16_t segment, std::uint16_t offset);

// The program's own segment (CS = DS = ES = SS), and FS and GS, which the
// compiler's code never uses: code that reads memory through them loads them.
std::uint16_t programSegment();
void loadFs(std::uint16_t segment);
// GS likewise.
void loadGs(std::uint16_t segment);
// The 65536 bytes of a segment set to 0.
void zeroSegment(std::uint16_t segment);

// Switches the processor into protected mode and straight back, with
// interrupts off, where that is safe: in real mode (PE clear in the machine
// status word), not under a V86 monitor. False where it was not safe and
// nothing was done. Nothing else changes.
bool cpuVisitProtectedMode();

// Halts the processor until the next interrupt (the clock's, 18.2 times a
// second, or a key's), where that is safe: in real mode, not under a V86
// monitor; elsewhere does nothing.
void cpuWaitForInterrupt();

// Set to 1 by the Ctrl-Break handler (INT 23h), which then lets DOS go on,
// and by the keyboard's break handler (INT 1Bh).
extern "C" volatile std::uint8_t BreakPending;

}  // namespace dos
