// Allocation over the heap, and the few pieces of the C++ ABI that the
// compiler's code calls: pure virtual calls, guards of static locals and
// the destructors of static objects run at exit.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "common/exit_codes.h"
#include "dos/lib/heap.h"
#include "dos/runtime.h"
#include "dos/services.h"

namespace {

vrt::Heap heap;

// The destructors of static objects, run in reverse order at exit.
constexpr int kMostExitCalls = 16;
struct ExitCall {
  void (*function)(void*);
  void* object;
};
ExitCall exitCalls[kMostExitCalls];
int exitCallCount = 0;

}  // namespace

namespace std {
const nothrow_t nothrow{};
}  // namespace std

namespace vrt {

void StartHeap(void* start, std::size_t bytes) { heap.reset(start, bytes); }
std::size_t HeapFreeBytes() { return heap.freeBytes(); }
std::size_t HeapLargestFree() { return heap.largestFree(); }
std::size_t HeapHighWater() { return heap.highWater(); }

}  // namespace vrt

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return heap.allocate(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return heap.allocate(bytes);
}
void operator delete(void* block) noexcept { heap.release(block); }
void operator delete[](void* block) noexcept { heap.release(block); }
void operator delete(void* block, std::size_t) noexcept { heap.release(block); }
void operator delete[](void* block, std::size_t) noexcept { heap.release(block); }

extern "C" {

void* __dso_handle = nullptr;

int __cxa_atexit(void (*function)(void*), void* object, void*) {
  if (exitCallCount == kMostExitCalls) return -1;
  exitCalls[exitCallCount++] = ExitCall{function, object};
  return 0;
}

[[noreturn]] void __cxa_pure_virtual() {
  static const char kMessage[] = "pure virtual function called\r\n";
  dos::dosWrite(2, kMessage, sizeof kMessage - 1);
  dos::dosExit(exitcode::kRuntimeFault);
}

// One thread: a guard byte of 0 means the local is not built yet.
int __cxa_guard_acquire(std::uint64_t* guard) { return *reinterpret_cast<std::uint8_t*>(guard) == 0; }
void __cxa_guard_release(std::uint64_t* guard) { *reinterpret_cast<std::uint8_t*>(guard) = 1; }
void __cxa_guard_abort(std::uint64_t*) {}

void exit(int status) {
  while (exitCallCount > 0) {
    const ExitCall call = exitCalls[--exitCallCount];
    call.function(call.object);
  }
  vrt::CloseAllStreams();
  dos::dosExit(static_cast<std::uint8_t>(status));
}

}  // extern "C"
