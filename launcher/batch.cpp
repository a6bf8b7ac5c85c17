#include "launcher/batch.h"

#include <cstring>

bool IsSafeBatchText(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte <= ' ' || byte == 127) return false;
    if (std::strchr("|<>,;=?*\"", byte) != nullptr) return false;
  }
  return true;
}

namespace {

// The devices DOS finds in every folder, under any extension.
constexpr const char* kDosDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                       "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether a colon is a device's own, as DOS takes one after a device's
// name: at the end ("NUL:") or before an extension ("CON:.WAD").
bool EndsDeviceName(const char* colon) { return colon[1] == '\0' || colon[1] == '.'; }

// The part of a path after its last folder separator or drive colon. A
// device's own colon is part of the part.
const char* LastPart(const char* name) {
  const char* part = name;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/' || (*p == ':' && !EndsDeviceName(p))) part = p + 1;
  }
  return part;
}

// Whether the part, up to its first '.' or a device's colon, is the
// device's name in any case.
bool NamesDevice(const char* part, const char* device) {
  std::size_t k = 0;
  for (; device[k] != '\0'; ++k) {
    if (UpperCase(part[k]) != device[k]) return false;
  }
  return part[k] == '\0' || part[k] == '.' || (part[k] == ':' && EndsDeviceName(part + k));
}

bool NamesAnyDevice(const char* name) {
  const char* part = LastPart(name);
  for (const char* device : kDosDevices) {
    if (NamesDevice(part, device)) return true;
  }
  return false;
}

}  // namespace

WadNameFault FindWadNameFault(const char* name) {
  if (!IsSafeBatchText(name)) return WadNameFault::kCharacter;
  if (name[0] == '-' || NamesAnyDevice(name)) return WadNameFault::kDeviceOrOption;
  return WadNameFault::kNone;
}

namespace {

// Counts what goes into the stream and remembers whether any write failed.
struct LineWriter {
  std::FILE* stream;
  long written = 0;
  long words = 0;  // how far the line reaches without its trailing blanks
  bool failed = false;

  void format(const char* format, int value) {
    const int count = std::fprintf(stream, format, value);
    if (count < 0) {
      failed = true;
      return;
    }
    written += count;
    words = written - 1;  // every formatted piece ends with its one blank
  }

  void byte(char character) {
    if (std::fputc(character, stream) == EOF) {
      failed = true;
      return;
    }
    ++written;
    if (character != ' ') words = written;
  }

  // A text of the line with its '%' doubled, then one blank.
  void text(const char* value) {
    for (const char* p = value; *p != '\0'; ++p) {
      if (*p == '%') byte('%');
      byte(*p);
    }
    byte(' ');
  }

  void plain(const char* value) {
    for (const char* p = value; *p != '\0'; ++p) byte(*p);
  }
};

}  // namespace

BatchLineLength WriteBatchLine(std::FILE* stream, const WadStuff& wad) {
  LineWriter line{stream};
  if (wad.useIpx != 0) {
    line.format("IPXsetup -NODES %d ", wad.ipxPlayers);
  } else {
    line.format("SERsetup -COM%d ", wad.comPort);
  }
  line.format("-SKILL %d ", wad.skill);
  if (wad.deathMatch != 0) line.plain("-DEATHMATCH ");
  line.plain("-WARP ");
  line.text(wad.episode);
  line.text(wad.level);
  line.plain("-FILE ");
  for (const char* name : wad.wadNames) line.text(name);
  if (line.failed) return {-1, -1};
  return {line.written, line.words};
}
