// The console of the machine the program runs on: the terminal on Unix, the
// PC's screen and keyboard on DOS. The launcher's entry opens it, runs and
// closes it, the same on both.
#pragma once

#include <cstdint>

namespace con {

// Opens this machine's console and makes it the console's backend. False,
// with a one-line reason and nothing drawn, when it cannot be had.
bool OpenHomeConsole(const char*& reason);
// Shows what was written last and leaves the screen to the shell, with its
// last picture on it.
void CloseHomeConsole();

// A clock that only goes forward, in milliseconds from some start of its
// own (the BIOS clock's 55 ms ticks on DOS); it wraps after 49 days.
std::uint32_t HomeMilliseconds();

// How a user of this home asks a program for its usage besides "--help":
// "/?" on DOS; on Unix "--help" itself.
extern const char* const kHomeHelpOption;
// What starts an option besides '-': '/' on DOS, where switches are
// written so; on Unix '-' itself.
extern const char kHomeSwitchCharacter;

}  // namespace con
