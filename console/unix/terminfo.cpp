#include "console/unix/terminfo.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <cstring>

namespace con {

namespace {

// tigetstr gives null for "absent" and (char*)-1 for "not a string".
bool HasString(const char* name) {
  char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

// Copies the description's string into `into` when it is there, fits and
// asks for no padding (the frame writer sends bytes as they are).
bool CopyString(const char* name, char (&into)[kCursorControlBytes]) {
  if (!HasString(name)) return false;
  const char* value = tigetstr(name);
  const std::size_t length = std::strlen(value);
  if (length >= sizeof into || std::strstr(value, "$<") != nullptr) return false;
  std::memcpy(into, value, length + 1);
  return true;
}

// Without DECSCUSR the overwrite cursor can still stand out as the very
// visible one, where the description has it and the normal one to go back to.
void LoadCursorControls(TerminalTraits& traits) {
  if (traits.cursorStyle) return;
  if (!CopyString("cvvis", traits.veryVisibleCursor) || !CopyString("cnorm", traits.normalCursor)) {
    traits.veryVisibleCursor[0] = '\0';
    traits.normalCursor[0] = '\0';
  }
}

}  // namespace

bool LoadTerminalDescription(int outputFd, TerminalTraits& traits, std::string& error) {
  const char* name = std::getenv("TERM");
  if (name == nullptr || *name == '\0') {
    error = "TERM is not set, so the terminal's kind is not known";
    return false;
  }
  int status = 0;
  if (setupterm(nullptr, outputFd, &status) != OK) {
    error = std::string("no usable description of the terminal \"") + name + "\" (TERM)";
    return false;
  }
  if (!HasString("cup") || tigetflag("hc") > 0) {
    ReleaseTerminalDescription();
    error = std::string("the terminal \"") + name + "\" cannot place the cursor";
    return false;
  }
  int colours = tigetnum("colors");
  traits.colours = colours > 0 ? colours : 0;
  traits.cursorStyle = HasString("Ss");
  LoadCursorControls(traits);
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
  if (cur_term != nullptr) del_curterm(cur_term);
  cur_term = nullptr;
}

}  // namespace con
