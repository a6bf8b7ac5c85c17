// A test switch that makes one chosen nothrow allocation fail, so that every
// "no memory" path of the code can be reached on purpose.
//
// Linking this object replaces the nothrow forms of operator new and
// operator new[] for the whole test program; the replacements count every
// call and give null for the one planned to fail. A test program gets them
// as soon as it calls any of the functions below (they live in the same
// object file). Programs that never call them keep the ordinary operators.
#pragma once

#include <cstddef>

namespace AllocFailure {

// The nth nothrow allocation from now (1-based) gives null; the others
// succeed. The count starts again from 0. n below 1 plans no failure.
void failAt(long n);
// Plans no failure and starts the count again from 0.
void reset();
// The nothrow allocations made since the last failAt or reset, the failed
// one included.
long count();
// Whether the planned failure has happened since the last failAt.
bool failed();
// The byte count asked for by the latest nothrow allocation, failed or not.
std::size_t lastSize();

}  // namespace AllocFailure

// Plans a failure for as long as it lives and resets the switch at its end.
class ScopedAllocFailure {
 public:
  explicit ScopedAllocFailure(long n) { AllocFailure::failAt(n); }
  ~ScopedAllocFailure() { AllocFailure::reset(); }
  ScopedAllocFailure(const ScopedAllocFailure&) = delete;
  ScopedAllocFailure& operator=(const ScopedAllocFailure&) = delete;
};
