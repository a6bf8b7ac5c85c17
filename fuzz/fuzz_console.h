// The memory console of one fuzz run, the console's backend while it lives.
// Arbitrary inputs may leave a form waiting for keys the script does not
// have: a dry script then hands out Esc, so every key loop ends, and that
// is no finding.
#pragma once

#include "console/backend.h"
#include "console/memory/memory.h"

class FuzzConsole : public con::MemoryConsole {
 public:
  FuzzConsole() {
    setDryHandler([] {});
    con::installBackend(this);
  }
  // The memory console's own destructor takes it off the console.
};
