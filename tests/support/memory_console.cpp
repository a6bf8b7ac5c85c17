/*
 * Installs the fixture's own console before each test and removes it afterwards; a wait for a key
 * after the script is used up fails the test.
 */
#include "tests/support/memory_console.h"

namespace {

void FailOnDryScript() { ADD_FAILURE() << "the key script ran dry while the code waited for a key"; }

}  // namespace

void MemoryConsoleTest::SetUp() {
  console.setDryHandler(FailOnDryScript);
  con::installBackend(&console);
}

void MemoryConsoleTest::TearDown() { con::installBackend(nullptr); }

std::string MemoryConsoleTest::rowText(int x, int y, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += con::MemoryConsole::charAt(x + i, y);
  return text;
}
