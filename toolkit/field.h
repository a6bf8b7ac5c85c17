// One editable field of a form, bound to a program variable of one of six
// types. The field edits a text copy of the variable; the variable is read
// when the field is shown and written only by upDate.
#pragma once

#include <cstdint>

#include "console/keys.h"
#include "containers/anyobj.h"

// The type of the bound variable.
enum FieldType : std::int16_t {
  FT_DATE = 0,    // a date record, shown as day/month/year
  FT_INT = 1,     // 16-bit signed integer
  FT_LONG = 2,    // 32-bit signed integer
  FT_FLOAT = 3,   // 32-bit floating point, shown as with "%G"
  FT_DOUBLE = 4,  // 64-bit floating point, shown as with "%G"
  FT_STRING = 5,  // NUL-terminated text with room for maxLength + 1 bytes
};

// The key codes that a field reads and handles, named as its callers name
// them: the console's codes and their width (console/keys.h), where an
// ordinary key is its character code, an extended key 0 minus its scan code
// and 0 no key. Any other code is a valid key too.
enum FieldKeys : con::key::Code {
  FK_NONE = con::key::kNone,
  FK_BACKSPACE = con::key::kBackspace,
  FK_TAB = con::key::kTab,
  FK_ENTER = con::key::kEnter,
  FK_ESC = con::key::kEscape,
  FK_SHIFT_TAB = con::key::kShiftTab,
  FK_HOME = con::key::kHome,
  FK_UP = con::key::kUp,
  FK_LEFT = con::key::kLeft,
  FK_RIGHT = con::key::kRight,
  FK_END = con::key::kEnd,
  FK_DOWN = con::key::kDown,
  FK_INSERT = con::key::kInsert,
  FK_DELETE = con::key::kDelete,
};

// What a key asks of the form when it ends the editing of a field.
enum class FieldExit : std::uint8_t {
  kStay,      // not a leaving key: the field goes on editing
  kNext,      // the next field, the first after the last
  kPrevious,  // the previous field, the last before the first
  kCommit,    // check every field, then write every field back
  kCancel,    // abandon the form
};

// What the key asks when it leaves a field, from the one list of leaving
// keys that the field's key loop and the form's both read; kStay for every
// other key.
FieldExit FieldExitOf(std::int16_t key);

// The record a date field binds to.
struct date {
  std::int16_t year;
  std::int8_t day;    // day of the month
  std::int8_t month;  // 1 to 12
};

// Actions of manipulateField.
enum : std::int16_t {
  MF_PUT = 1,          // put a character at the cursor
  MF_DELETE_BACK = 2,  // delete the character before the cursor
  MF_DELETE_HERE = 3,  // delete the character under the cursor
  MF_LEFT = 4,         // cursor one character left
  MF_RIGHT = 5,        // cursor one character right
};

// Flags of upDate and dateFormatCheck.
enum : std::uint8_t {
  UD_CHECK = 1,  // run the validator and the type's tests
  UD_WRITE = 2,  // store the converted value in the bound variable
};

// An extra check of the edit text: 0 accepts, anything else refuses.
using FieldValidator = std::int16_t (*)(char* text);

class Field : public ANYOBJECT {
 public:
  Field();
  Field(void* variable, std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t maxLen,
        std::uint8_t foreground, std::uint8_t background, FieldType type,
        FieldValidator validator);
  ~Field() override;
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  // The virtual operations, in their fixed slot order.
  virtual std::int16_t manipulateField(std::int16_t value, std::int16_t action);
  virtual void show();
  virtual void showActive();
  virtual std::int16_t upDate(std::uint8_t flags);
  virtual std::int16_t getFieldAction();

  // 0 done; 1 null variable (nothing changes); 2 no edit buffer could be had
  // (or width or maximum length below 1, or a maximum length above 32766,
  // where the cursor behind a full text would not fit editPos), and the
  // field is then inert: the old buffer is released first.
  std::int16_t setUp(void* variable, std::int16_t x, std::int16_t y, std::int16_t width,
                     std::int16_t maxLen, std::uint8_t foreground, std::uint8_t background,
                     FieldType type, FieldValidator validator);
  void blank();
  // Fills the edit text with the variable's whole text; a cursor that the
  // new text no longer reaches is pulled back to its end.
  void typeConvertToBuffer();
  // -1 when text holds a character of the kind (0 '-', 1 '.', 2 'e' or 'E').
  std::int16_t checkSpecialChars(const char* text, std::int16_t kind);
  void redrawString(std::int16_t start);
  void returnPos(std::int16_t& x, std::int16_t& y);
  char* returnEditBuffer();
  FieldType returnType();
  std::uint8_t returnColBits(std::int16_t selector);
  // The most characters the edit buffer holds: maxLength, or the longest
  // text of the bound type where that is longer, so a value that is wider
  // than the field is shown and kept whole.
  std::int16_t returnBufferLength();
  // Keeps the cursor where it is while the text still reaches it, and
  // otherwise pulls it back to the end of the text.
  void keepCursorInText();

  // Editing: the next key without waiting, the next key resting until one
  // arrives, one key applied, and the rest.
  std::int16_t userInput();
  std::int16_t waitForInput();
  std::int16_t editField(std::int16_t key);
  void checkOnOverwrite(std::int16_t character);
  void moveHome();
  void moveEnd();
  std::int16_t dateFormatCheck(date& record, std::uint8_t flags);

  // The field's state, in its fixed order. A form reads cursorCol and
  // displayWidth and sets insertMode directly.
  void* variable;            // the bound variable, not owned
  FieldType fieldType;       // how the variable is read and written
  std::uint8_t colour;       // colour byte of every cell, never blinking
  std::int16_t xPos;         // 0-based column of the first cell
  std::int16_t yPos;         // 0-based row
  std::int16_t displayWidth; // cells shown
  std::int16_t maxLength;    // most characters typing makes of the edit text
  std::int16_t cursorCol;    // 1-based cell of the cursor in the window
  std::int16_t editPos;      // 1-based place of the cursor in the text
  char* editBuffer;          // owned, returnBufferLength() + 1 bytes; null when inert
  std::int16_t hasPoint;     // -1: the text holds a '.'
  std::int16_t hasMinus;     // -1: the text holds a '-'
  std::int16_t hasExponent;  // -1: the text holds an 'e' or 'E'
  std::int16_t slashCount;   // number of '/' in a date text
  std::int16_t insertMode;   // -1 insert, 0 overwrite
  FieldValidator validator;  // extra check run by upDate, may be null
};
