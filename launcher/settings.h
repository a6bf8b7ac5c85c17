// The settings file "Pelvorn.CFG": five 16-bit little-endian values, 10
// bytes and nothing else, read and written byte by byte so the file is the
// same whatever the machine's byte order and struct layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/files.h"
#include "launcher/vorlan.h"

constexpr std::size_t kConfigBytes = 10;

// The settings file's name, in the current directory.
extern const char* PConfigName;

// Replaces the record with the file's values (a short file only its leading
// ones): 0; -1, the record unchanged and the load message on row 24, when
// the file cannot be opened.
std::int16_t LoadConfiguration(ConfigSave& config);
// Writes the record as the whole file: 0; -1 and the save message on row 24
// when it cannot be written whole.
std::int16_t SaveConfiguration(ConfigSave config);
// The same into the settings file's replacement, started by the caller
// (which may have found it could not be, or given it up): the save message
// when it is not started or not written whole.
std::int16_t SaveConfigurationInto(con::ReplacementFile& file, ConfigSave config);

// The file's bytes for the record.
void EncodeConfig(const ConfigSave& config, std::uint8_t (&bytes)[kConfigBytes]);
// The record the file's bytes stand for.
ConfigSave DecodeConfig(const std::uint8_t (&bytes)[kConfigBytes]);
