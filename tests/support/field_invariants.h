// The checks every field test makes after a step: the cursor invariants and
// the window, read from the memory console's text buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/memory/memory.h"
#include "toolkit/field.h"

// A text no longer than longest, 1 <= editPos <= length + 1, 1 <= cursorCol
// <= displayWidth and cursorCol <= editPos; the window shows the text from
// editPos - cursorCol on, blanks behind it, every cell in the field's colour.
inline void ExpectFieldInvariants(const Field& field, int longest) {
  const int length = static_cast<int>(std::strlen(field.editBuffer));
  EXPECT_LE(length, longest);
  EXPECT_GE(field.editPos, 1);
  EXPECT_LE(field.editPos, length + 1);
  EXPECT_GE(field.cursorCol, 1);
  EXPECT_LE(field.cursorCol, field.displayWidth);
  EXPECT_LE(field.cursorCol, field.editPos);

  const int start = field.editPos - field.cursorCol;
  std::string window;
  std::string shown;
  for (int cell = 0; cell < field.displayWidth; ++cell) {
    const int index = start + cell;
    window += con::MemoryConsole::charAt(field.xPos + cell, field.yPos);
    shown += index >= 0 && index < length ? field.editBuffer[index] : ' ';
    EXPECT_EQ(con::MemoryConsole::colourAt(field.xPos + cell, field.yPos), field.colour)
        << "cell " << cell;
  }
  EXPECT_EQ(window, shown);
}
