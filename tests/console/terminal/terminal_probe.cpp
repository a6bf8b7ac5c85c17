// A small program on the terminal backend for the real-terminal tests: it
// shows every code page 437 glyph, every colour combination, a text full of
// escape sequences (which must show as glyphs, not act), and the code of
// each key it reads. 'q' ends it with exit code 0; 'A' calls abort(), 'E'
// calls exit(7) and 'S' raises SIGSEGV, all without closing the terminal
// first.
//
//   terminal_probe [--pid-file PATH] [--key-file PATH]
//
// --key-file appends the code of each key read to the file, one a line.
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/unix/terminal.h"

namespace {

// Where the probe draws what; the tmux test reads the same places.
constexpr int kGlyphTop = 1;       // rows 1-8: 32 glyphs a row, two columns apart
constexpr int kColourTop = 10;     // rows 10-17: background 0-7, foreground 0-15
constexpr int kBlinkRow = 18;      // the colour bytes 0x8F-0xFF with bit 7 set
constexpr int kEscapeRow = 19;     // a text of escape sequences
constexpr int kKeyRow = 20;        // "key N: CODE" for the last key read
constexpr int kHistoryRow = 21;    // the codes of the last keys
constexpr int kCursorColumn = 60;  // where the cursor stands, 1-based
constexpr int kCursorRow = 23;

void Put(int x, int y, std::uint8_t character, std::uint8_t colour) {
  con::TextBuffer[(y * con::kColumns + x) * 2] = character;
  con::TextBuffer[(y * con::kColumns + x) * 2 + 1] = colour;
}

void PutText(int x, int y, const char* text, std::uint8_t colour) {
  for (; *text != '\0' && x < con::kColumns; ++text, ++x) {
    Put(x, y, static_cast<std::uint8_t>(*text), colour);
  }
}

void DrawGlyphs() {
  for (int byte = 0; byte < 256; ++byte) {
    int row = kGlyphTop + byte / 32;
    if (byte % 32 == 0) {
      char label[8];
      std::snprintf(label, sizeof label, "%02X:", byte);
      PutText(0, row, label, 0x0F);
    }
    Put(4 + (byte % 32) * 2, row, static_cast<std::uint8_t>(byte), 0x07);
  }
}

// Each colour byte as its two hex digits, drawn in that colour.
void PutColourSample(int x, int y, int colour) {
  char digits[4];
  std::snprintf(digits, sizeof digits, "%02X", colour);
  PutText(x, y, digits, static_cast<std::uint8_t>(colour));
}

void DrawColours() {
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      PutColourSample(4 + foreground * 3, kColourTop + background, background << 4 | foreground);
    }
  }
  for (int background = 0; background < 8; ++background) {
    PutColourSample(4 + background * 3, kBlinkRow, 0x80 | background << 4 | 0x0F);
  }
}

void DrawEscapes() {
  PutText(0, kEscapeRow, "\x1b[31mRED\x1b[2J\x1b[H\r\n\t\x07!", 0x07);
}

// "key N: CODE" in yellow on blue, through the console's cursor output.
void ShowKey(int count, const std::string& code, const std::string& history) {
  con::gotoxy(1, kKeyRow + 1);
  con::textcolor(14);
  con::textbackground(1);
  con::cprintf("key %d: %s", count, code.c_str());
  con::normvideo();
  con::clreol();
  con::gotoxy(1, kHistoryRow + 1);
  con::clreol();
  con::cprintf("keys: %s", history.c_str());
}

// The key code as the system sees it: 0 minus the scan code for an
// extended key, which getch gives as 0 and then the scan code.
int ReadKey() {
  int code = con::getch();
  if (code == 0) code = -con::getch();
  return code;
}

void WritePidFile(const char* path) {
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) return;
  std::fprintf(file, "%d\n", static_cast<int>(getpid()));
  std::fclose(file);
}

void AppendKey(const char* path, int code) {
  if (path == nullptr) return;
  std::FILE* file = std::fopen(path, "a");
  if (file == nullptr) return;
  std::fprintf(file, "%d\n", code);
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  con::TerminalSignals signals;
  con::TerminalConsole terminal(signals);
  std::string error;
  if (!terminal.open(error)) {
    std::fprintf(stderr, "terminal_probe: %s\n", error.c_str());
    return 3;
  }
  const char* keyFile = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--pid-file") == 0) WritePidFile(argv[i + 1]);
    if (std::strcmp(argv[i], "--key-file") == 0) keyFile = argv[i + 1];
  }
  con::installBackend(&terminal);
  PutText(0, 0, "Terminal probe: glyphs, colours, keys. q ends.", 0x0F);
  DrawGlyphs();
  DrawColours();
  DrawEscapes();
  std::string history;
  ShowKey(0, "none", history);
  for (int count = 1;; ++count) {
    con::gotoxy(kCursorColumn, kCursorRow);
    int code = ReadKey();
    if (code == 'q') break;
    if (code == 'A') std::abort();
    if (code == 'E') std::exit(7);
    if (code == 'S') std::raise(SIGSEGV);
    AppendKey(keyFile, code);
    history += std::to_string(code) + " ";
    if (history.size() > 70) history.erase(0, history.find(' ', history.size() - 70) + 1);
    ShowKey(count, std::to_string(code), history);
  }
  terminal.close();
  return 0;
}
