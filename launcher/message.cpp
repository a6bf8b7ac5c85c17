#include "launcher/message.h"

#include <cstdarg>
#include <cstdio>

#include "console/console.h"

namespace {

// Console row of the message line.
constexpr int kMessageLineRow = 21;

// Whether the line shows a form's refusal rather than a message of the run.
// The line has no owner to keep this in: the forms' validators, which show
// the refusals, are plain functions given only the field's text.
bool refusalShown = false;

void SelectMessageLine() {
  con::textcolor(15);
  con::textbackground(4);
  con::gotoxy(1, kMessageLineRow);
}

}  // namespace

void ShowMessage(const char* format, ...) {
  char text[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  SelectMessageLine();
  con::clreol();
  con::cprintf("%s", text);
  refusalShown = false;
}

void ShowRefusal(const char* text) {
  ShowMessage("%s", text);
  refusalShown = true;
}

void ClearMessage() {
  SelectMessageLine();
  con::normvideo();
  con::clreol();
  refusalShown = false;
}

void ClearRefusal() {
  if (refusalShown) ClearMessage();
}
