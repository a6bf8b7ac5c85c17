/*
 * Reads the terminal's abilities and size from its terminfo entry, chosen by TERM. A successful
 * load leaves the entry in the curses global cur_term, which DescribedSize then queries, so the
 * release must come after the last query.
 */
#include "console/terminfo.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>

namespace con {

namespace {

// tigetstr gives null for "absent" and (char*)-1 for "not a string".
bool HasString(const char* name) {
  char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

}  // namespace

bool LoadTerminalDescription(int outputFd, TerminalTraits& traits, std::string& error) {
  const char* name = std::getenv("TERM");
  if (name == nullptr || *name == '\0') {
    error = "TERM is not set, so the terminal's kind is not known";
    return false;
  }
  int status = 0;
  // Given a status pointer, setupterm returns its failure; given null it would print a message and
  // exit the program.
  if (setupterm(nullptr, outputFd, &status) != OK) {
    error = std::string("no usable description of the terminal \"") + name + "\" (TERM)";
    return false;
  }
  if (!HasString("cup") || tigetflag("hc") > 0) {
    ReleaseTerminalDescription();
    error = std::string("the terminal \"") + name + "\" cannot place the cursor";
    return false;
  }
  // An absent number comes back negative and counts as 0 colours.
  int colours = tigetnum("colors");
  traits.colours = colours > 0 ? colours : 0;
  traits.cursorStyle = HasString("Ss");
  traits.backColourErase = tigetflag("bce") > 0;
  return true;
}

// (term.h makes "columns" and "lines" macros, hence the names here.)
void DescribedSize(int& width, int& height) {
  int describedWidth = tigetnum("cols");
  int describedHeight = tigetnum("lines");
  if (describedWidth > 0) width = describedWidth;
  if (describedHeight > 0) height = describedHeight;
}

void ReleaseTerminalDescription() {
  // del_curterm frees the entry; the null afterwards makes a repeated release do nothing.
  if (cur_term != nullptr) del_curterm(cur_term);
  cur_term = nullptr;
}

}  // namespace con
