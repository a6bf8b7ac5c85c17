// A test fixture that runs the code under test on a fresh memory console.
#pragma once

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/memory/memory.h"

class MemoryConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The text of row y (0-based) from column x, count cells long.
  static std::string rowText(int x, int y, int count);

  con::MemoryConsole console;
};
