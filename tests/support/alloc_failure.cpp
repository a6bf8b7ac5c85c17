#include "tests/support/alloc_failure.h"

#include <cstddef>
#include <new>

namespace {

long allocations = 0;  // nothrow allocations since the last failAt or reset
long failingCall = 0;  // the call number that gives null; 0 for none
bool failureSeen = false;
std::size_t latestSize = 0;

// Counts the call and says whether it is the one planned to fail.
bool NextCallFails(std::size_t size) {
  ++allocations;
  latestSize = size;
  if (failingCall == 0 || allocations != failingCall) return false;
  failureSeen = true;
  return true;
}

}  // namespace

namespace AllocFailure {

void failAt(long n) {
  allocations = 0;
  failingCall = n > 0 ? n : 0;
  failureSeen = false;
}

void reset() { failAt(0); }

long count() { return allocations; }

bool failed() { return failureSeen; }

std::size_t lastSize() { return latestSize; }

}  // namespace AllocFailure

// The replacements forward to the throwing operators rather than to malloc,
// so that a sanitizer still pairs each block with the delete that frees it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (NextCallFails(size)) return nullptr;
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (NextCallFails(size)) return nullptr;
  try {
    return ::operator new[](size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
