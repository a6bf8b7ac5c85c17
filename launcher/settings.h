// The settings file "Pelvorn.CFG": five 16-bit little-endian values, 10
// bytes and nothing else, read and written byte by byte so the file is the
// same whatever the machine's byte order and struct layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "launcher/vorlan.h"

constexpr std::size_t kConfigBytes = 10;

// The file's bytes for the record.
void EncodeConfig(const ConfigSave& config, std::uint8_t (&bytes)[kConfigBytes]);
// The record the file's bytes stand for.
ConfigSave DecodeConfig(const std::uint8_t (&bytes)[kConfigBytes]);
