/*
 * Feeds scripted keys to code that reads the keyboard. Each look for an Esc moves one busy key to
 * the typed ones, which pollKey hands out before the script. A wait that finds neither calls the
 * dry handler.
 */
#include "console/memory/memory.h"

#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/keys.h"

namespace con {

namespace {

void AbortOnDryScript() {
  std::fputs("memory console: the key script ran dry while the code waited for a key\n", stderr);
  std::abort();
}

}  // namespace

MemoryConsole::MemoryConsole() : onDry_(AbortOnDryScript) {}

MemoryConsole::~MemoryConsole() {
  // Another backend may have been installed since, and that one must stay.
  if (installedBackend() == this) installBackend(nullptr);
}

void MemoryConsole::pushKeys(std::initializer_list<std::int16_t> keys) {
  for (std::int16_t key : keys) pushKey(key);
}

void MemoryConsole::pushKey(std::int16_t key) { keys_.push_back(key); }

void MemoryConsole::pushText(const char* text) {
  // The cast keeps a byte such as 0x80 at 128; as a negative char it would read as an extended
  // key.
  for (const char* p = text; *p != '\0'; ++p) pushKey(static_cast<std::uint8_t>(*p));
}

void MemoryConsole::typeWhileBusy(std::initializer_list<std::int16_t> keys) {
  busy_.insert(busy_.end(), keys.begin(), keys.end());
}

char MemoryConsole::charAt(int x, int y) {
  return static_cast<char>(TextBuffer[y * kColumns * 2 + x * 2]);
}

std::uint8_t MemoryConsole::colourAt(int x, int y) {
  return TextBuffer[y * kColumns * 2 + x * 2 + 1];
}

void MemoryConsole::present(const std::uint8_t*, int, int, int) { ++presents_; }

std::int16_t MemoryConsole::pollKey() {
  if (!typed_.empty()) {
    const std::int16_t key = typed_.front();
    typed_.pop_front();
    return key;
  }
  if (keys_.empty()) return 0;
  std::int16_t key = keys_.front();
  keys_.pop_front();
  return key;
}

void MemoryConsole::waitKey() {
  if (!keys_.empty() || !typed_.empty()) return;
  ranDry_ = true;
  onDry_();
  // Reached only when the handler returns; the default one aborts.
  keys_.push_back(key::kEscape);
}

bool MemoryConsole::escapeWaiting() {
  ++escapeLooks_;
  if (!busy_.empty()) {
    typed_.push_back(busy_.front());
    busy_.pop_front();
  }
  // An Esc found here stays queued for pollKey, and one still in the script does not count.
  for (std::int16_t key : typed_) {
    if (key == key::kEscape) return true;
  }
  return false;
}

}  // namespace con
