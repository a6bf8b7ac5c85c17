#include "launcher/message.h"

#include <cstdarg>
#include <cstdio>

#include "console/console.h"

namespace {

constexpr int kMessageRow = 21;

void selectMessageLine() {
  con::textcolor(15);
  con::textbackground(4);
  con::gotoxy(1, kMessageRow);
}

}  // namespace

void ShowMessage(const char* format, ...) {
  char text[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  selectMessageLine();
  con::clreol();
  con::cprintf("%s", text);
}

void ClearMessage() {
  selectMessageLine();
  con::normvideo();
  con::clreol();
}
