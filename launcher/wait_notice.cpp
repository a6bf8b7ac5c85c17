#include "launcher/wait_notice.h"

#include <cstdio>

#include "console/console.h"
#include "console/platform.h"
#include "toolkit/dtext.h"

namespace {

constexpr int kNoticeColumn = 25;
constexpr int kNoticeRow = 9;
constexpr const char* kNotice = "Please Wait Scanning WAD!";
constexpr const char* kNoticeBlank = "                         ";
// The progress: "  7%" to "100%", one blank after the notice.
constexpr int kProgressColumn = 51;
constexpr const char* kProgressBlank = "    ";
// A read shows its progress once it has taken this long, and draws it
// again no sooner than this after the last time.
constexpr std::uint32_t kProgressAfterMs = 1000;
constexpr std::uint32_t kProgressEveryMs = 250;

// done as a percent of size, at most 100, in 32-bit arithmetic (a 16-bit
// build has no 64-bit division): both are halved until size fits 24 bits.
std::uint32_t PercentOf(std::uint64_t done, std::uint64_t size) {
  if (done >= size) return 100;
  while (size > 0xFFFFFF) {
    size >>= 1;
    done >>= 1;
  }
  return static_cast<std::uint32_t>(done) * 100 / static_cast<std::uint32_t>(size);
}

}  // namespace

WaitNotice::WaitNotice() : clock_(con::HomeMilliseconds) {}

void WaitNotice::show() {
  OutString(kNoticeColumn, kNoticeRow, kNotice, ColBitsToByte(14, 1, 255));
  shown_ = true;
  // The notice must be on the display before a long read begins.
  con::flush();
}

void WaitNotice::erase() {
  if (!shown_) return;
  OutString(kNoticeColumn, kNoticeRow, kNoticeBlank, ColBitsToByte(0, 0, 0));
  if (progressShown_) OutString(kProgressColumn, kNoticeRow, kProgressBlank, ColBitsToByte(0, 0, 0));
  shown_ = false;
  progressShown_ = false;
}

void WaitNotice::startFile(std::uint64_t size) {
  size_ = size;
  start_ = clock_();
  drawnOnce_ = false;
}

bool WaitNotice::goOn(std::uint64_t done) {
  if (cancelled_ || con::escapeWaiting()) {
    cancelled_ = true;
    return false;
  }
  if (size_ > 0) showProgress(done);
  return true;
}

void WaitNotice::showProgress(std::uint64_t done) {
  const std::uint32_t now = clock_();
  if (now - start_ < kProgressAfterMs) return;
  if (drawnOnce_ && now - drawn_ < kProgressEveryMs) return;
  char text[8];
  std::snprintf(text, sizeof text, "%3u%%", static_cast<unsigned>(PercentOf(done, size_)));
  OutString(kProgressColumn, kNoticeRow, text, ColBitsToByte(14, 1, 0));
  con::flush();
  progressShown_ = true;
  drawnOnce_ = true;
  drawn_ = now;
}
