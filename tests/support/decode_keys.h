// The keys a key decoder makes of bytes from the terminal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/keydecoder.h"

using Codes = std::vector<std::int16_t>;

// Feeds the bytes in order; then, if asked, reports that the terminal
// stayed silent for the Esc delay.
inline Codes Decode(con::KeyDecoder& decoder, const std::string& bytes, bool thenSilence) {
  Codes codes;
  auto take = [&codes](std::int16_t key) {
    if (key != con::key::kNone) codes.push_back(key);
  };
  for (char byte : bytes) take(decoder.feed(static_cast<std::uint8_t>(byte)));
  if (thenSilence) take(decoder.timeout());
  return codes;
}

// The same with a decoder of its own, the Esc delay passing at the end
// unless asked otherwise.
inline Codes Decode(const std::string& bytes, bool thenSilence = true) {
  con::KeyDecoder decoder;
  return Decode(decoder, bytes, thenSilence);
}
