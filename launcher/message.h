// The launcher's message line: console row 21, white on red.
#pragma once

// Clears the message line in white on red and writes the formatted text at
// its left end; the console attribute stays white on red.
void ShowMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A message that says why a form refused a field; it stays only until the
// form is accepted.
void ShowRefusal(const char* text);
// Erases the message line in the normal attribute.
void ClearMessage();
// Erases the line when it still shows a refusal.
void ClearRefusal();
