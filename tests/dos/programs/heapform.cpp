// HEAPFORM [WAD...]: VORLAN.COM's run with one addition for the benchmarks:
// when the first form asks for its first key (the form built and on the
// screen) it writes the heap's free bytes, in all and in the largest piece, into HEAP.TXT. The
// program's layout differs from VORLAN.COM's only by this file's code, so
// VORLAN.COM's figure follows from the two link maps.
#include <cstdio>

#include "console/backend.h"
#include "console/console.h"
#include "console/platform.h"
#include "dos/runtime.h"
#include "launcher/run.h"
#include "launcher/vorlan.h"

namespace {

// Passes everything to the DOS console; notes the heap at the first look
// for a key.
class HeapAtFirstForm : public con::Backend {
 public:
  explicit HeapAtFirstForm(con::Backend* inner) : inner_(inner) {}

  void present(const std::uint8_t* cells, int column, int row, int shape) override {
    inner_->present(cells, column, row, shape);
  }
  std::int16_t pollKey() override {
    if (!noted_) note();
    return inner_->pollKey();
  }
  void waitKey() override { inner_->waitKey(); }
  bool escapeWaiting() override { return inner_->escapeWaiting(); }

 private:
  void note() {
    noted_ = true;
    std::FILE* out = std::fopen("HEAP.TXT", "w");
    if (out == nullptr) return;
    std::fprintf(out, "%lu %lu\n", static_cast<unsigned long>(vrt::HeapFreeBytes()),
                 static_cast<unsigned long>(vrt::HeapLargestFree()));
    std::fclose(out);
  }

  con::Backend* inner_;
  bool noted_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  const char* reason = nullptr;
  if (!con::OpenHomeConsole(reason)) {
    std::fprintf(stderr, "vorlan: %s\n", reason);
    return 3;
  }
  HeapAtFirstForm measuring(con::installedBackend());
  con::installBackend(&measuring);
  const int code = RunLauncher(argc, argv);
  con::CloseHomeConsole();
  return code;
}
