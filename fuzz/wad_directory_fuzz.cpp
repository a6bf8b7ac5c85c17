// The directory reader against the plain reference reading on arbitrary
// bytes: the same verdict and the same maps in the same order, always. The
// input is one file, or (when its first byte is not 0) two: a WAD of 4
// times that byte's value bytes and an add-on of the rest, read one after
// the other into the same list of maps.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/wad_directory.h"
#include "tests/support/reference_wad_maps.h"

namespace {

bool ReadWithReader(std::string& bytes, WadMaps& maps) {
  std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
  if (stream == nullptr) {
    std::perror("fmemopen");
    std::abort();
  }
  const bool found = ReadWadMaps(stream, maps);
  std::fclose(stream);
  return found;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + " ";
  return text;
}

// Reads one more file both ways and stops the fuzzer on any difference.
void Compare(std::string bytes, WadMaps& maps, std::vector<std::string>& reference) {
  const bool found = ReadWithReader(bytes, maps);
  const bool referenceFound = ReferenceWadMaps(bytes, reference);
  const std::vector<std::string> names = MapNames(maps);
  if (found == referenceFound && names == reference && HeldMatchesCodes(maps)) return;
  std::fprintf(stderr,
               "directory reader differs from the reference on %zu bytes:\n"
               "  reader %d: %s\n  reference %d: %s\n  held marks %s\n",
               bytes.size(), found, Joined(names).c_str(), referenceFound,
               Joined(reference).c_str(), HeldMatchesCodes(maps) ? "agree" : "disagree");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  WadMaps maps{};
  std::vector<std::string> reference;
  if (data[0] == 0) {
    Compare(rest, maps, reference);
    return 0;
  }
  const std::size_t first = std::min<std::size_t>(rest.size(), std::size_t{data[0]} * 4);
  Compare(rest.substr(0, first), maps, reference);
  Compare(rest.substr(first), maps, reference);
  return 0;
}
