// The terminal database as the reference: for common terminals, the strings
// their descriptions give for the keys the forms use decode to those keys.
#include "console/keydecoder.h"

#include <curses.h>
#include <term.h>
#undef timeout  // curses' macro, not the decoder's timeout()

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/decode_keys.h"

namespace {

// Pairs a terminfo string capability, named as tigetstr() takes it, with the one key code its
// bytes must decode to.
struct Capability {
  const char* name;
  std::int16_t key;
};

const Capability kCapabilities[] = {
    {"kcuu1", con::key::kUp},      {"kcud1", con::key::kDown},    {"kcub1", con::key::kLeft},
    {"kcuf1", con::key::kRight},   {"khome", con::key::kHome},    {"kend", con::key::kEnd},
    {"kich1", con::key::kInsert},  {"kdch1", con::key::kDelete},  {"kpp", con::key::kPageUp},
    {"knp", con::key::kPageDown},  {"kcbt", con::key::kShiftTab}, {"kf1", con::key::kF1},
    {"kf2", con::key::kF2},        {"kf3", con::key::kF3},        {"kf4", con::key::kF4},
    {"kf5", con::key::kF5},        {"kf6", con::key::kF6},        {"kf7", con::key::kF7},
    {"kf8", con::key::kF8},        {"kf9", con::key::kF9},        {"kf10", con::key::kF10},
    {"kf11", con::key::kF11},      {"kf12", con::key::kF12},
};

// Descriptions from ncurses-base and ncurses-term.
const char* const kTerminals[] = {
    "xterm",   "xterm-256color", "tmux-256color", "screen-256color", "linux",
    "rxvt",    "rxvt-unicode-256color", "konsole", "vte-256color", "alacritty",
    "st-256color", "putty-256color", "mintty", "Eterm", "gnome-256color",
};

TEST(TerminfoKeys, EveryCommonTerminalsKeyStringsDecodeToTheirKeys) {
  for (const char* terminal : kTerminals) {
    SCOPED_TRACE(terminal);
    int status = 0;
    // With a non-null third argument, setupterm() returns an error for an unknown terminal instead
    // of printing a message and ending the process, so the assertion can name the package to
    // install.
    ASSERT_EQ(setupterm(terminal, -1, &status), OK)
        << "no description of " << terminal << ": install the Debian package ncurses-term";
    int found = 0;
    for (const Capability& capability : kCapabilities) {
      const char* bytes = tigetstr(capability.name);
      // Null means the description has no such string, and -1 that the name is no string
      // capability; neither points at bytes to decode, so both are skipped uncounted.
      if (bytes == nullptr || bytes == reinterpret_cast<char*>(-1)) continue;
      ++found;
      // The whole result is compared, so the right key followed by a stray one fails too.
      EXPECT_EQ(Decode(bytes), std::vector<std::int16_t>{capability.key}) << capability.name;
    }
    // Skipping would let a nearly empty description pass unnoticed: at least 10 of the 23
    // capabilities must be there.
    EXPECT_GE(found, 10) << "the description names too few keys to be a real test";
    // tigetstr() reads from the description behind cur_term, so it is freed only after the last
    // lookup for this terminal.
    del_curterm(cur_term);
    cur_term = nullptr;
  }
}

}  // namespace
