#include "console/cp437.h"

namespace con {

// Row n holds the bytes 0xn0-0xnF. The control-code range 0x00-0x1F and
// 0x7F show the PC's pictures, not controls; 0xFF is a no-break space.
const char* const kCp437Glyphs[256] = {
    /* 0x */ " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    /* 1x */ "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    /* 2x */ " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    /* 3x */ "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    /* 4x */ "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    /* 5x */ "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    /* 6x */ "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    /* 7x */ "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    /* 8x */ "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    /* 9x */ "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    /* Ax */ "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    /* Bx */ "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    /* Cx */ "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    /* Dx */ "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    /* Ex */ "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    /* Fx */ "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " ",
};

// One character per byte, in the rows of the table above.
const char kCp437AsciiStandIns[257] =
    /* 0x */ " oo***+*oooMFdd*"
    /* 1x */ "><|!PS_|^v><L-^v"
    /* 2x */ " !\"#$%&'()*+,-./"
    /* 3x */ "0123456789:;<=>?"
    /* 4x */ "@ABCDEFGHIJKLMNO"
    /* 5x */ "PQRSTUVWXYZ[\\]^_"
    /* 6x */ "`abcdefghijklmno"
    /* 7x */ "pqrstuvwxyz{|}~^"
    /* 8x */ "CueaaaaceeeiiiAA"
    /* 9x */ "EaAooouuyOUcLYPf"
    /* Ax */ "aiounNao?--?\?!<>"
    /* Bx */ "###|++++++|+++++"
    /* Cx */ "++++-++++++++-++"
    /* Dx */ "+++++++++++#####"
    /* Ex */ "aBGpSsutFOOd8fen"
    /* Fx */ "=+><()/~o..vn2# ";

namespace {

// Decodes the first UTF-8 character of a glyph text.
std::uint32_t DecodeGlyph(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  if (p[0] < 0x80) return p[0];
  if (p[0] < 0xE0) return ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
  return ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
}

}  // namespace

std::uint32_t UnicodeOfCp437(std::uint8_t byte) { return DecodeGlyph(kCp437Glyphs[byte]); }

int Cp437FromUnicode(std::uint32_t codePoint) {
  for (int byte = 1; byte < 256; ++byte) {
    if (DecodeGlyph(kCp437Glyphs[byte]) == codePoint) return byte;
  }
  return -1;
}

}  // namespace con
