#include "dos/lib/format.h"

#include <climits>
#include <cstdint>

#include "dos/lib/decimal.h"
#include "dos/lib/double_bits.h"

namespace vrt {

namespace {

// One directive of a format: its flags, width, precision, length and conversion.
struct Directive {
  bool left = false;       // '-': pad on the right
  bool plus = false;       // '+': a sign always
  bool space = false;      // ' ': a blank where the sign of a positive value goes
  bool alternate = false;  // '#'
  bool zero = false;       // '0': pad with zeros after the sign
  int width = 0;
  int precision = -1;      // -1: none given
  char length = 0;         // 'H' (hh), 'h', 'l' or 0
  char conversion = 0;
};

void Put(Sink& sink, char character) {
  sink.put(sink, character);
  ++sink.count;
}

void PutText(Sink& sink, const char* text, int length) {
  for (int i = 0; i < length; ++i) Put(sink, text[i]);
}

void PutRepeated(Sink& sink, char character, int count) {
  for (int i = 0; i < count; ++i) Put(sink, character);
}

bool IsDigit(char character) { return character >= '0' && character <= '9'; }

bool IsUpper(char character) { return character >= 'A' && character <= 'Z'; }

int TextLength(const char* text, int most) {
  int length = 0;
  while ((most < 0 || length < most) && text[length] != '\0') ++length;
  return length;
}

// Reads "[flags][width][.precision][length]conversion" after a '%'; gives
// the place after it.
const char* ParseDirective(const char* p, Directive& directive, va_list* args) {
  for (;; ++p) {
    if (*p == '-') {
      directive.left = true;
    } else if (*p == '+') {
      directive.plus = true;
    } else if (*p == ' ') {
      directive.space = true;
    } else if (*p == '#') {
      directive.alternate = true;
    } else if (*p == '0') {
      directive.zero = true;
    } else {
      break;
    }
  }
  if (*p == '*') {
    directive.width = va_arg(*args, int);
    if (directive.width < 0) {
      directive.left = true;
      directive.width = directive.width == INT_MIN ? INT_MAX : -directive.width;
    }
    ++p;
  }
  for (; IsDigit(*p); ++p) {
    if (directive.width < INT_MAX / 10) directive.width = directive.width * 10 + (*p - '0');
  }
  if (*p == '.') {
    ++p;
    directive.precision = 0;
    if (*p == '*') {
      directive.precision = va_arg(*args, int);
      if (directive.precision < 0) directive.precision = -1;
      ++p;
    }
    for (; IsDigit(*p); ++p) {
      if (directive.precision < INT_MAX / 10) {
        directive.precision = directive.precision * 10 + (*p - '0');
      }
    }
  }
  if (*p == 'h' && p[1] == 'h') {
    directive.length = 'H';
    p += 2;
  } else if (*p == 'h' || *p == 'l') {
    directive.length = *p++;
  }
  directive.conversion = *p;
  return *p != '\0' ? p + 1 : p;
}

// Blanks before, then the prefix (sign, "0x"), zeros, the body, blanks after.
struct Layout {
  char prefix[3] = {};
  int prefixLength = 0;
  int zeros = 0;
  int bodyLength = 0;
};

int LeadingBlanks(const Directive& directive, Layout& layout) {
  int used = layout.prefixLength + layout.zeros + layout.bodyLength;
  if (directive.zero && !directive.left && used < directive.width) {
    layout.zeros += directive.width - used;
    used = directive.width;
  }
  return directive.width > used ? directive.width - used : 0;
}

void AddSign(const Directive& directive, bool negative, Layout& layout) {
  if (negative) {
    layout.prefix[layout.prefixLength++] = '-';
  } else if (directive.plus) {
    layout.prefix[layout.prefixLength++] = '+';
  } else if (directive.space) {
    layout.prefix[layout.prefixLength++] = ' ';
  }
}

void FormatInteger(Sink& sink, Directive directive, unsigned long magnitude, bool negative) {
  const char conversion = directive.conversion;
  const unsigned base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
  const char* symbols = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  const bool nonZero = magnitude != 0;
  char digits[24];
  int count = 0;
  for (; magnitude != 0; magnitude /= base) digits[count++] = symbols[magnitude % base];

  Layout layout;
  if (conversion == 'd' || conversion == 'i') AddSign(directive, negative, layout);
  if (directive.alternate && base == 16 && nonZero) {
    layout.prefix[layout.prefixLength++] = '0';
    layout.prefix[layout.prefixLength++] = conversion;
  }
  const int precision = directive.precision < 0 ? 1 : directive.precision;
  if (precision > count) layout.zeros = precision - count;
  // '#' with 'o': the first digit shown is a 0.
  const bool endsInZero = count > 0 && digits[count - 1] == '0';
  if (directive.alternate && base == 8 && layout.zeros == 0 && !endsInZero) {
    layout.zeros = 1;
  }
  layout.bodyLength = count;
  if (directive.precision >= 0) directive.zero = false;
  const int blanks = LeadingBlanks(directive, layout);
  if (!directive.left) PutRepeated(sink, ' ', blanks);
  PutText(sink, layout.prefix, layout.prefixLength);
  PutRepeated(sink, '0', layout.zeros);
  while (count > 0) Put(sink, digits[--count]);
  if (directive.left) PutRepeated(sink, ' ', blanks);
}

void FormatSigned(Sink& sink, const Directive& directive, long value) {
  const bool negative = value < 0;
  // The magnitude in unsigned arithmetic, so the most negative value works.
  const unsigned long magnitude =
      negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  FormatInteger(sink, directive, magnitude, negative);
}

void FormatBody(Sink& sink, const Directive& directive, const char* body, int length) {
  const int blanks = directive.width > length ? directive.width - length : 0;
  if (!directive.left) PutRepeated(sink, ' ', blanks);
  PutText(sink, body, length);
  if (directive.left) PutRepeated(sink, ' ', blanks);
}

// The digit of 10^position of the rounded value.
char DigitAt(const DecimalDigits& decimal, int position) {
  const int index = decimal.exponent - position;
  return index >= 0 && index < decimal.count ? decimal.digits[index] : '0';
}

// The lowest place (a power of ten) that holds a digit other than 0.
int LowestDigitPlace(const DecimalDigits& decimal) {
  int last = decimal.count - 1;
  while (last > 0 && decimal.digits[last] == '0') --last;
  return decimal.exponent - last;
}

int ExponentDigits(int exponent) {
  if (exponent < 0) exponent = -exponent;
  return exponent >= 100 ? 3 : 2;
}

// The digits rounded for the conversion, and the style and precision to
// print them in ('e' or 'f').
void RoundForConversion(double magnitude, const Directive& directive, DecimalDigits& decimal,
                        char& style, int& precision) {
  precision = directive.precision < 0 ? 6 : directive.precision;
  style = static_cast<char>(directive.conversion | 0x20);
  if (style == 'f') {
    ToDecimal(magnitude, RoundAt::kFractionDigits, precision, decimal);
    return;
  }
  if (style == 'e') {
    ToDecimal(magnitude, RoundAt::kSignificantDigits, precision + 1, decimal);
    return;
  }
  const int significant = precision == 0 ? 1 : precision;
  ToDecimal(magnitude, RoundAt::kSignificantDigits, significant, decimal);
  const int exponent = decimal.count == 0 ? 0 : decimal.exponent;
  if (significant > exponent && exponent >= -4) {
    style = 'f';
    precision = significant - 1 - exponent;
  } else {
    style = 'e';
    precision = significant - 1;
  }
  if (directive.alternate) return;
  // Without '#' the zeros at the end of the fraction go.
  if (decimal.count == 0) {
    precision = 0;
    return;
  }
  const int lowest = LowestDigitPlace(decimal);
  const int lowestShown = style == 'f' ? -lowest : exponent - lowest;
  if (lowestShown < precision) precision = lowestShown > 0 ? lowestShown : 0;
}

void FormatFloat(Sink& sink, const Directive& directive, double value) {
  const bool upper = IsUpper(directive.conversion);
  Layout layout;
  AddSign(directive, IsNegative(value), layout);
  if (!IsFinite(value)) {
    // Infinity and NaN are words, padded with blanks even under '0'.
    const char* word = IsNan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    char text[6];
    int length = 0;
    for (int i = 0; i < layout.prefixLength; ++i) text[length++] = layout.prefix[i];
    for (int i = 0; i < 3; ++i) text[length++] = word[i];
    FormatBody(sink, directive, text, length);
    return;
  }
  DecimalDigits decimal;
  char style = 'f';
  int precision = 0;
  RoundForConversion(IsNegative(value) ? -value : value, directive, decimal, style, precision);
  const bool point = precision > 0 || directive.alternate;
  const int exponent = decimal.count == 0 ? 0 : decimal.exponent;
  if (style == 'f') {
    const int integerDigits = exponent >= 0 ? exponent + 1 : 1;
    layout.bodyLength = integerDigits + (point ? 1 : 0) + precision;
  } else {
    layout.bodyLength = 1 + (point ? 1 : 0) + precision + 2 + ExponentDigits(exponent);
  }
  const int blanks = LeadingBlanks(directive, layout);
  if (!directive.left) PutRepeated(sink, ' ', blanks);
  PutText(sink, layout.prefix, layout.prefixLength);
  PutRepeated(sink, '0', layout.zeros);
  if (style == 'f') {
    for (int place = exponent >= 0 ? exponent : 0; place >= 0; --place) {
      Put(sink, DigitAt(decimal, place));
    }
    if (point) Put(sink, '.');
    for (int place = -1; place >= -precision; --place) Put(sink, DigitAt(decimal, place));
  } else {
    Put(sink, DigitAt(decimal, exponent));
    if (point) Put(sink, '.');
    for (int place = exponent - 1; place >= exponent - precision; --place) {
      Put(sink, DigitAt(decimal, place));
    }
    Put(sink, upper ? 'E' : 'e');
    Put(sink, exponent < 0 ? '-' : '+');
    const int size = exponent < 0 ? -exponent : exponent;
    if (size >= 100) Put(sink, static_cast<char>('0' + size / 100));
    Put(sink, static_cast<char>('0' + size / 10 % 10));
    Put(sink, static_cast<char>('0' + size % 10));
  }
  if (directive.left) PutRepeated(sink, ' ', blanks);
}

void FormatText(Sink& sink, const Directive& directive, const char* text) {
  if (text == nullptr) text = "(null)";
  FormatBody(sink, directive, text, TextLength(text, directive.precision));
}

long SignedArgument(const Directive& directive, va_list* args) {
  if (directive.length == 'l') return va_arg(*args, long);
  const int value = va_arg(*args, int);
  if (directive.length == 'h') return static_cast<short>(value);
  if (directive.length == 'H') return static_cast<signed char>(value);
  return value;
}

unsigned long UnsignedArgument(const Directive& directive, va_list* args) {
  if (directive.length == 'l') return va_arg(*args, unsigned long);
  const unsigned value = va_arg(*args, unsigned);
  if (directive.length == 'h') return static_cast<unsigned short>(value);
  if (directive.length == 'H') return static_cast<unsigned char>(value);
  return value;
}

// Acts on one directive; false for one this library does not know.
bool Convert(Sink& sink, const Directive& directive, va_list* args) {
  switch (directive.conversion) {
    case 'd':
    case 'i':
      FormatSigned(sink, directive, SignedArgument(directive, args));
      return true;
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      FormatInteger(sink, directive, UnsignedArgument(directive, args), false);
      return true;
    case 'c': {
      const char character = static_cast<char>(va_arg(*args, int));
      FormatBody(sink, directive, &character, 1);
      return true;
    }
    case 's':
      FormatText(sink, directive, va_arg(*args, const char*));
      return true;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
      if (directive.length != 0) return false;
      FormatFloat(sink, directive, va_arg(*args, double));
      return true;
    case '%':
      Put(sink, '%');
      return true;
    default:
      return false;
  }
}

void PutIntoText(Sink& sink, char character) {
  // The last byte of the room is kept for the terminator.
  if (sink.room > 0 && sink.count < sink.room - 1) sink.text[sink.count] = character;
}

}  // namespace

int FormatInto(Sink& sink, const char* format, va_list args) {
  va_list list;
  va_copy(list, args);
  for (const char* p = format; *p != '\0';) {
    if (*p != '%') {
      Put(sink, *p++);
      continue;
    }
    const char* start = p;
    Directive directive;
    p = ParseDirective(p + 1, directive, &list);
    if (!Convert(sink, directive, &list)) PutText(sink, start, static_cast<int>(p - start));
  }
  va_end(list);
  return sink.count > static_cast<std::size_t>(INT_MAX) ? -1 : static_cast<int>(sink.count);
}

int vsnprintf(char* text, std::size_t room, const char* format, va_list args) {
  Sink sink{PutIntoText, text, room, nullptr, 0};
  const int length = FormatInto(sink, format, args);
  if (room > 0) text[sink.count < room ? sink.count : room - 1] = '\0';
  return length;
}

int snprintf(char* text, std::size_t room, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = vsnprintf(text, room, format, args);
  va_end(args);
  return length;
}

}  // namespace vrt
