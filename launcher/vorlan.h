// The launcher's chief types: the launch request record and the remembered
// settings. Each launcher function is declared in the header of its file.
#pragma once

#include <cstdint>

// The launch request record that the forms and the scan fill in.
struct WadStuff {
  // [0] the WAD file, [1]-[3] the add-ons; [0] is null only after the first
  // form was cancelled, the others are never null. A name is the shared
  // empty text, a command-line argument or a buffer the record owns.
  const char* wadNames[4];
  char* episode;  // digit text the second form edits in place (>= 3 bytes)
  char* level;
  std::int16_t comPort;     // COM port of the serial setup program
  std::int16_t deathMatch;  // non-zero requests deathmatch
  std::int16_t skill;       // skill level
  std::int16_t useIpx;      // non-zero: IPX network; 0: serial link
  std::int16_t ipxPlayers;  // players on the IPX network
  // Whether wadNames[k] is a buffer the record owns and must release.
  // episode and level, when present, are always owned.
  bool ownsName[4];
};

// The five settings remembered in the settings file, in its order.
struct ConfigSave {
  std::int16_t comPort;
  std::int16_t deathMatch;
  std::int16_t skill;
  std::int16_t useIpx;
  std::int16_t ipxPlayers;
};

// The settings of a run without a usable settings file.
constexpr ConfigSave kDefaultConfig{2, 0, 1, 0, 2};
