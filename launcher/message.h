// The launcher's message line: console row 21, white on red.
#pragma once

// Clears the message line in white on red and writes the formatted text at
// its left end; the console attribute stays white on red.
void ShowMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Erases the message line in the normal attribute.
void ClearMessage();
