// The terminal description (terminfo), read through ncurses. Kept apart so
// that the curses headers and their macros stay out of the console's code.
#pragma once

#include <string>

#include "console/unix/frame.h"

namespace con {

// Loads the description of the terminal named by TERM for the terminal on
// outputFd. False, with a one-line reason, when there is none or it cannot
// place the cursor.
bool LoadTerminalDescription(int outputFd, TerminalTraits& traits, std::string& error);
// The size the description gives, for when the terminal cannot tell it.
void DescribedSize(int& width, int& height);
void ReleaseTerminalDescription();

}  // namespace con
