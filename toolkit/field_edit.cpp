// The field's editing keys: reading keys, filtering typed characters by the
// field's type with the once-only marks, and the text and cursor steps of
// manipulateField, which scroll the text inside the field's window.
#include <cstring>

#include "console/console.h"
#include "toolkit/field.h"
#include "toolkit/field_types.h"

namespace {

// The keys that end the editing of a field, each with what it asks of the
// form.
struct LeavingKey {
  FieldKeys key;
  FieldExit exit;
};

constexpr LeavingKey kLeavingKeys[] = {
    {FK_TAB, FieldExit::kNext},     {FK_DOWN, FieldExit::kNext},
    {FK_UP, FieldExit::kPrevious},  {FK_SHIFT_TAB, FieldExit::kPrevious},
    {FK_ENTER, FieldExit::kCommit}, {FK_ESC, FieldExit::kCancel},
};

bool IsLeavingKey(std::int16_t key) { return FieldExitOf(key) != FieldExit::kStay; }

// The character a key code puts: the low 8 bits of the code.
char CharacterOf(std::int16_t code) { return static_cast<char>(static_cast<std::uint8_t>(code & 0xFF)); }

// A text character as a key code (ordinary keys are 1-255).
std::int16_t CodeOf(char character) {
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(character));
}

// What manipulateField gives for a step it made and for one it refused.
constexpr std::int16_t kDone = -1;
constexpr std::int16_t kRefused = 0;

std::int16_t TextLength(const Field& field) {
  return static_cast<std::int16_t>(std::strlen(field.editBuffer));
}

// The console cursor to the field's cursor cell; its shape stays.
void MoveCursor(const Field& field) { con::gotoxy(field.xPos + field.cursorCol, field.yPos + 1); }

// The window again, from the text under its first cell.
void Redraw(Field& field) {
  field.redrawString(static_cast<std::int16_t>(field.editPos - field.cursorCol));
}

// One place on after a put: at the window's right edge the cursor stays in
// the last cell and the text scrolls one place left.
std::int16_t StepOnAfterPut(Field& field) {
  if (field.cursorCol < field.displayWidth) ++field.cursorCol;
  ++field.editPos;
  MoveCursor(field);
  Redraw(field);
  return kDone;
}

// Puts a character at the cursor. Neither mode makes a text longer than
// maxLength: an insert needs a shorter text, an overwrite a cursor no
// further than position maxLength. A shown text that is already longer
// takes no more characters but is kept whole.
std::int16_t PutCharacter(Field& field, char character) {
  // A terminator in the middle would cut the text behind the cursor.
  if (character == '\0') return kRefused;
  const std::int16_t length = TextLength(field);
  char* text = field.editBuffer;
  const int here = field.editPos - 1;  // index of the character under the cursor
  if (field.insertMode != 0) {
    if (length >= field.maxLength) return kRefused;
    std::memmove(text + here + 1, text + here, static_cast<std::size_t>(length - here) + 1);
    text[here] = character;
    return StepOnAfterPut(field);
  }
  if (field.editPos > field.maxLength) return kRefused;
  field.checkOnOverwrite(CodeOf(text[here]));
  text[here] = character;
  // A character put behind the end lengthens the text by one.
  if (field.editPos >= length) text[field.editPos] = '\0';
  return StepOnAfterPut(field);
}

// Removes the character before the cursor; at the window's left edge the
// cursor stays in the first cell and the text scrolls one place right.
std::int16_t DeleteBack(Field& field) {
  const std::int16_t length = TextLength(field);
  if (length == 0 || field.editPos < 2) return kRefused;
  char* text = field.editBuffer;
  const int here = field.editPos - 1;
  std::memmove(text + here - 1, text + here, static_cast<std::size_t>(length - here) + 1);
  if (field.cursorCol > 1) --field.cursorCol;
  --field.editPos;
  MoveCursor(field);
  Redraw(field);
  return kDone;
}

// Removes the character under the cursor; the cursor stays.
std::int16_t DeleteHere(Field& field) {
  const std::int16_t length = TextLength(field);
  const int here = field.editPos - 1;
  if (length == 0 || here >= length) return kRefused;
  char* text = field.editBuffer;
  std::memmove(text + here, text + here + 1, static_cast<std::size_t>(length - here));
  Redraw(field);
  return kDone;
}

// One place left: inside the window only the cursor moves; at its left
// edge the text scrolls one place right.
std::int16_t StepLeft(Field& field) {
  if (field.cursorCol == 1 && field.editPos > 1) {
    --field.editPos;
    field.redrawString(static_cast<std::int16_t>(field.editPos - 1));
    return kDone;
  }
  if (field.cursorCol <= 1) return kRefused;
  --field.cursorCol;
  --field.editPos;
  MoveCursor(field);
  return kDone;
}

// One place right, as far as one place behind the last character; at the
// window's right edge the text scrolls one place left.
std::int16_t StepRight(Field& field) {
  if (field.editPos > TextLength(field)) return kRefused;
  if (field.cursorCol == field.displayWidth) {
    ++field.editPos;
    Redraw(field);
    return kDone;
  }
  if (field.cursorCol > field.displayWidth) return kRefused;
  ++field.cursorCol;
  ++field.editPos;
  MoveCursor(field);
  return kDone;
}

}  // namespace

FieldExit FieldExitOf(std::int16_t key) {
  for (const LeavingKey& leaving : kLeavingKeys) {
    if (leaving.key == key) return leaving.exit;
  }
  return FieldExit::kStay;
}

std::int16_t Field::userInput() {
  if (con::kbhit() == 0) return FK_NONE;
  const int first = con::getch();
  if (first != 0) return static_cast<std::int16_t>(first);
  return con::key::extended(con::getch());
}

std::int16_t Field::waitForInput() {
  for (;;) {
    const std::int16_t key = userInput();
    if (key != FK_NONE) return key;
    // Rest until the next keystroke instead of asking the console again.
    con::waitForKey();
  }
}

std::int16_t Field::getFieldAction() {
  if (editBuffer == nullptr) return -1;
  for (;;) {
    const std::int16_t result = editField(waitForInput());
    if (IsLeavingKey(result)) return result;
  }
}

std::int16_t Field::editField(std::int16_t key) {
  if (editBuffer == nullptr) return key;
  // No key, and a key that leaves the field, change nothing in it.
  if (key == FK_NONE || IsLeavingKey(key)) return key;
  switch (key) {
    case FK_BACKSPACE:
    case FK_DELETE: {
      // The character that the deletion would remove (none before the
      // first position; the terminator behind the end); its mark goes with
      // it just as with a character overwritten.
      const bool back = key == FK_BACKSPACE;
      const char removed = back ? (editPos >= 2 ? editBuffer[editPos - 2] : '\0')
                                : editBuffer[editPos - 1];
      if (manipulateField(0, back ? MF_DELETE_BACK : MF_DELETE_HERE) != 0) {
        checkOnOverwrite(CodeOf(removed));
      }
      return key;
    }
    case FK_LEFT:
      manipulateField(0, MF_LEFT);
      return key;
    case FK_RIGHT:
      manipulateField(0, MF_RIGHT);
      return key;
    case FK_HOME:
      moveHome();
      return key;
    case FK_END:
      moveEnd();
      return key;
    case FK_INSERT:
      insertMode = insertMode != 0 ? std::int16_t{0} : std::int16_t{-1};
      showActive();
      return key;
    default:
      break;
  }

  const std::uint8_t typed = RulesOfType(fieldType).typed;
  if ((typed & kTypedAnything) != 0 || (key >= '0' && key <= '9')) {
    manipulateField(key, MF_PUT);
    return key;
  }
  // Number and date fields: only the characters of their text form, and the
  // marked ones only as often as the marks allow.
  if (key == '/' && (typed & kTypedSlashes) != 0) {
    if (slashCount < 2 && manipulateField(key, MF_PUT) != 0) ++slashCount;
  } else if (key == '-' && (typed & kTypedMinus) != 0) {
    if (hasMinus == 0 && manipulateField(key, MF_PUT) != 0) hasMinus = -1;
  } else if (key == '.' && (typed & kTypedPoint) != 0) {
    if (hasPoint == 0 && manipulateField(key, MF_PUT) != 0) hasPoint = -1;
  } else if ((key == 'e' || key == 'E') && (typed & kTypedExponent) != 0) {
    if (hasExponent == 0 && manipulateField(key, MF_PUT) != 0) hasExponent = -1;
  }
  return key;
}

std::int16_t Field::manipulateField(std::int16_t value, std::int16_t action) {
  if (editBuffer == nullptr) return kRefused;
  switch (action) {
    case MF_PUT:
      return PutCharacter(*this, CharacterOf(value));
    case MF_DELETE_BACK:
      return DeleteBack(*this);
    case MF_DELETE_HERE:
      return DeleteHere(*this);
    case MF_LEFT:
      return StepLeft(*this);
    case MF_RIGHT:
      return StepRight(*this);
    default:
      Redraw(*this);
      return kDone;
  }
}

void Field::checkOnOverwrite(std::int16_t character) {
  const std::uint8_t typed = RulesOfType(fieldType).typed;
  if (character == '/' && (typed & kTypedSlashes) != 0) {
    --slashCount;
  } else if (character == '-' && (typed & kTypedMinus) != 0) {
    hasMinus = 0;
  } else if (character == '.' && (typed & kTypedPoint) != 0) {
    hasPoint = 0;
  } else if ((character == 'e' || character == 'E') && (typed & kTypedExponent) != 0) {
    hasExponent = 0;
  }
}

void Field::moveHome() {
  if (editBuffer == nullptr) return;
  cursorCol = 1;
  editPos = 1;
  redrawString(0);
  showActive();
}

void Field::moveEnd() {
  if (editBuffer == nullptr) return;
  editPos = static_cast<std::int16_t>(std::strlen(editBuffer) + 1);
  cursorCol = editPos <= displayWidth ? editPos : displayWidth;
  redrawString(static_cast<std::int16_t>(editPos - cursorCol));
  showActive();
}
