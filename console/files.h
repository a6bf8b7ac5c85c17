// The files of the machine the program runs on, as the launcher uses them:
// opening a regular file to read, replacing one whole, and the spelling of
// names between the forms and the host.
// Each home supplies it: console/unix/ (files.cpp, host_names.cpp) over the
// POSIX calls, console/dos/files.cpp over DOS's own.
//
// Only regular files are used: a directory, a FIFO or a device (a name the
// user may give by mistake, or a file someone placed there) counts as a
// file that cannot be opened, and no open ever waits for a reader or a
// writer on the other side. A symbolic link is followed, as editors follow
// one, where the host's own rules would follow it. Names are given in code page 437, as the forms show them, and opened
// as the host spells them.
#pragma once

#include <cstddef>
#include <cstdio>

namespace con {

// Opens an existing regular file for reading ("rb"); null when it cannot.
// Where the host tells letter case apart, a name that is no regular file
// as written opens the regular file whose name differs from it only in
// case (the first of several in byte order): a folder shared with DOS
// holds the names DOS made, in upper case ("PELVORN.CFG"). DOS itself
// finds a name in any case.
std::FILE* OpenRegularFile(const char* name, const char* mode);

// A whole new file that is to replace the file of a name (or to be made
// where there is none), written through a stream of its own. Nothing the
// old file holds changes until commit() puts the new contents in its place
// whole; a file that is not committed (its owner gave up, the run ends in
// between) leaves the old file as it was and no new file behind.
//
// The object keeps its own copy of every name it needs, in the Work of its
// home that start() makes in the object's own room (the build sets the
// room each home's Work needs): writing a file asks nothing of the
// program's own heap (the C library's stream may).
class ReplacementFile {
 public:
  ReplacementFile() = default;
  // Removes the new file unless it was committed.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Starts the new file for `name` ("w" or "wb"); false when it cannot be
  // written: the old file is a directory, a device, a FIFO or read-only, a
  // link the host would not follow there, or nothing can be written there.
  bool start(const char* name, const char* mode);
  // The stream to write the new contents into; null unless started.
  std::FILE* stream() const;
  // Whether both are started and would replace one file under two names
  // (one a link to the other, both links to one file, a hard link).
  bool isSameFileAs(const ReplacementFile& other) const;
  // Gives the new file up: the old one stays as it was.
  void abandon();
  // Writes out every byte and puts the new contents in place. True when
  // they are there whole; else the old file stays as it was.
  bool commit();

  // What each home keeps of a write, defined in its own files.cpp.
  struct Work;
  static constexpr std::size_t kWorkBytes = VORLAN_REPLACEMENT_WORK_BYTES;

 private:
  alignas(std::max_align_t) unsigned char room_[kWorkBytes];
  Work* work_ = nullptr;  // in room_ while started
};

// Whether DOS takes the name for a character device (a driver's name such
// as EMMXXXX0, in any folder and with any extension), which the program
// must never name in the batch line. A host without such names has none.
bool NamesDevice(const char* name);

// How many bytes of `text` (at least one, unless it is empty) make one
// character as the host's terminal reads it, and whether it is a control
// character (C0, DEL, and on a host that reads them C1) that must not reach
// the terminal as it stands.
std::size_t HostCharacterAt(const char* text, bool& control);

// The most bytes the host spelling of a 50-character name needs, with its
// terminator.
constexpr std::size_t kHostNameBytes = 50 * 4 + 1;

// Takes up the host's spelling of names (on a Unix host the locale's
// character set), so that names can be converted before the console is
// opened; opening the console takes it up as well.
void UseHostSpelling();

// Rewrites, in place, a name given in the host's encoding (a command-line
// argument) as code page 437, where that is exact both ways: every
// character of the name has its glyph in the code page and spelling those
// glyphs again gives the name's own bytes. Any other name (bytes that are
// no character of the locale, a character without a glyph) keeps its bytes
// as they are, shown as their code page glyphs. The name never grows.
void NameFromHost(char* name);

// The host's spelling of a code page 437 name, into `out` of `size` bytes.
// False when a glyph has no spelling in the host's encoding or the spelling
// does not fit (a cut name would name another file).
bool NameForHost(const char* name, char* out, std::size_t size);

}  // namespace con
