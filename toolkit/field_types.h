// What a field does with each type of bound variable, in one table: the
// room its text needs, what typing may add to it, and the conversions from
// the variable to its text and back. The field's own modules read it; adding
// a type is one row there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/field.h"

// What typing may add to a text beyond the digits. The marks of the field
// keep '-', '.' and 'e' or 'E' to one each and '/' to two.
enum : std::uint8_t {
  kTypedSlashes = 1,    // up to two '/', counted in slashCount
  kTypedMinus = 2,      // one '-', marked in hasMinus
  kTypedPoint = 4,      // one '.', marked in hasPoint
  kTypedExponent = 8,   // one 'e' or 'E', marked in hasExponent
  kTypedAnything = 16,  // every character, unmarked: free text
};

// A type that takes any of these is a number, whose text is read for all
// three marks when it is shown.
constexpr std::uint8_t kNumberMarks = kTypedMinus | kTypedPoint | kTypedExponent;

struct FieldTypeRules {
  // The longest text of any value of the type, so that a value wider than
  // the field is shown and kept whole; 0 where maxLength bounds the text.
  std::int16_t longestText;
  // The kTyped bits of what typing may add.
  std::uint8_t typed;
  // The variable's value as text, written whole into room bytes (a bound
  // text is read no further than room - 1 characters).
  void (*format)(const void* variable, char* text, std::size_t room);
  // The text read back as a value of the type, tested with UD_CHECK and
  // stored with UD_WRITE: 0, or the code that refuses the text (a date's
  // form is read whatever the flags).
  std::int16_t (*writeBack)(void* variable, const char* text, std::uint8_t flags);
};

// The rules of a type; a value outside FieldType gets rules that show an
// empty text, take digits alone and store nothing.
const FieldTypeRules& RulesOfType(FieldType type);
