/*
 * Keeps the strings of a launch request and frees them by ownership. A flag per name tells whether
 * its text came from the heap, and ReleaseName acts on that flag before a slot is refilled.
 * Episode and level have no flag: they start null and SetDigitTexts gives them heap buffers.
 */
#include "launcher/record.h"

#include <cstring>
#include <new>

#include "console/files.h"

const char kEmptyText[] = "";

namespace {

char* NewDigitText(const char* text) {
  char* buffer = new (std::nothrow) char[kDigitBufferBytes];
  if (buffer == nullptr) return nullptr;
  // Copies at most 3 characters and adds no terminator when the text fills them: "1234" leaves
  // "123", which the next line ends.
  std::strncpy(buffer, text, kDigitBufferBytes - 1);
  buffer[kDigitBufferBytes - 1] = '\0';
  return buffer;
}

// Leaves the old pointer in the slot, so the caller must replace it or set it to null.
void ReleaseName(WadStuff& wad, int k) {
  if (wad.ownsName[k]) delete[] wad.wadNames[k];
  wad.ownsName[k] = false;
}

}  // namespace

WadStuff NewWadStuff(const ConfigSave& settings) {
  WadStuff wad{};
  for (const char*& name : wad.wadNames) name = kEmptyText;
  wad.episode = nullptr;
  wad.level = nullptr;
  wad.comPort = settings.comPort;
  wad.deathMatch = settings.deathMatch;
  wad.skill = settings.skill;
  wad.useIpx = settings.useIpx;
  wad.ipxPlayers = settings.ipxPlayers;
  return wad;
}

void TakeArguments(WadStuff& wad, int argc, char* argv[]) {
  for (int k = 0; k < 4 && k + 1 < argc; ++k) {
    ReleaseName(wad, k);
    con::NameFromHost(argv[k + 1]);
    wad.wadNames[k] = argv[k + 1];
  }
}

void HandOverName(WadStuff& wad, int k, char* buffer) {
  // The buffer must come from new[] and not be the one already held, which is freed here.
  ReleaseName(wad, k);
  wad.wadNames[k] = buffer;
  wad.ownsName[k] = true;
}

void DropWadName(WadStuff& wad) {
  ReleaseName(wad, 0);
  wad.wadNames[0] = nullptr;
}

bool SetDigitTexts(WadStuff& wad, const char* episode, const char* level) {
  // Both copies are made before the old buffers go, so the texts passed may be the record's own.
  char* newEpisode = NewDigitText(episode);
  char* newLevel = NewDigitText(level);
  if (newEpisode == nullptr || newLevel == nullptr) {
    delete[] newEpisode;
    delete[] newLevel;
    return false;
  }
  delete[] wad.episode;
  delete[] wad.level;
  wad.episode = newEpisode;
  wad.level = newLevel;
  return true;
}

void cleanUp(WadStuff& wad) {
  for (int k = 0; k < 4; ++k) {
    // Read first, because ReleaseName clears the flag.
    const bool owned = wad.ownsName[k];
    ReleaseName(wad, k);
    if (owned) wad.wadNames[k] = nullptr;
  }
  delete[] wad.episode;
  delete[] wad.level;
  wad.episode = nullptr;
  wad.level = nullptr;
}
