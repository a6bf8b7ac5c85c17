// Loading and saving the five launch settings.
#include "launcher/settings.h"

#include <cstdio>

#include "console/console.h"
#include "console/files.h"

const char* PConfigName = "Pelvorn.CFG";

namespace {

// Console row of the settings file's messages, below the launcher's own
// message line.
constexpr int kSettingsMessageRow = 24;

void PutValue(std::int16_t value, std::uint8_t* at) {
  const auto bits = static_cast<std::uint16_t>(value);
  at[0] = static_cast<std::uint8_t>(bits & 0xFF);
  at[1] = static_cast<std::uint8_t>(bits >> 8);
}

std::int16_t GetValue(const std::uint8_t* at) {
  const auto bits = static_cast<std::uint16_t>(at[0] | (at[1] << 8));
  return static_cast<std::int16_t>(bits);
}

// The message goes to the console's standard output at the left end of its
// row, keeping the colours already there.
void ShowMessage(const char* text) {
  con::gotoxy(1, kSettingsMessageRow);
  con::printKeepingColours("%s", text);
}

}  // namespace

void EncodeConfig(const ConfigSave& config, std::uint8_t (&bytes)[kConfigBytes]) {
  PutValue(config.comPort, &bytes[0]);
  PutValue(config.deathMatch, &bytes[2]);
  PutValue(config.skill, &bytes[4]);
  PutValue(config.useIpx, &bytes[6]);
  PutValue(config.ipxPlayers, &bytes[8]);
}

ConfigSave DecodeConfig(const std::uint8_t (&bytes)[kConfigBytes]) {
  return ConfigSave{GetValue(&bytes[0]), GetValue(&bytes[2]), GetValue(&bytes[4]),
                    GetValue(&bytes[6]), GetValue(&bytes[8])};
}

std::int16_t LoadConfiguration(ConfigSave& config) {
  std::FILE* file = con::OpenRegularFile(PConfigName, "rb");
  if (file == nullptr) {
    ShowMessage("Couldn't Load Config File !");
    return -1;
  }
  // A short file replaces only the leading bytes: start from the record's
  // own bytes and lay what was read over them.
  std::uint8_t bytes[kConfigBytes];
  EncodeConfig(config, bytes);
  std::fread(bytes, 1, kConfigBytes, file);
  std::fclose(file);
  config = DecodeConfig(bytes);
  return 0;
}

std::int16_t SaveConfiguration(ConfigSave config) {
  con::ReplacementFile file;
  file.start(PConfigName, "wb");
  return SaveConfigurationInto(file, config);
}

std::int16_t SaveConfigurationInto(con::ReplacementFile& file, ConfigSave config) {
  std::FILE* stream = file.stream();
  if (stream == nullptr) {
    ShowMessage("Couldn't Save Config File !");
    return -1;
  }
  std::uint8_t bytes[kConfigBytes];
  EncodeConfig(config, bytes);
  const bool written = std::fwrite(bytes, 1, kConfigBytes, stream) == kConfigBytes;
  // A file that opened but did not take its 10 bytes (a full disk) is not
  // saved either; the user is told the same way.
  // A commit that fails gives the new file up itself.
  if (!written) file.abandon();
  if (!written || !file.commit()) {
    ShowMessage("Couldn't Save Config File !");
    return -1;
  }
  return 0;
}
