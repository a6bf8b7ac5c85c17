// DOS spells names in code page 437 itself: the forms' names are the names
// of its files as they stand.
#include "console/host_names.h"

#include <cstring>

namespace con {

void UseHostSpelling() {}

void NameFromHost(char*) {}

bool NameForHost(const char* name, char* out, std::size_t size) {
  const std::size_t length = std::strlen(name);
  if (length >= size) return false;
  std::memcpy(out, name, length + 1);
  return true;
}

}  // namespace con
