// The field's editing keys: reading keys, filtering typed characters by the
// field's type with the once-only marks, and the text and cursor steps of
// manipulateField, which scroll the text inside the field's window.
#include <cstring>

#include "console/console.h"
#include "toolkit/field.h"

namespace {

bool isLeavingKey(std::int16_t key) {
  return key == FK_TAB || key == FK_ENTER || key == FK_ESC || key == FK_UP || key == FK_DOWN ||
         key == FK_SHIFT_TAB;
}

bool isNumberType(FieldType type) {
  return type == FT_INT || type == FT_LONG || type == FT_FLOAT || type == FT_DOUBLE;
}

bool isFloatingType(FieldType type) { return type == FT_FLOAT || type == FT_DOUBLE; }

// The character a key code puts: the low 8 bits of the code.
char characterOf(std::int16_t code) { return static_cast<char>(static_cast<std::uint8_t>(code & 0xFF)); }

// A text character as a key code (ordinary keys are 1-255).
std::int16_t codeOf(char character) {
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(character));
}

}  // namespace

std::int16_t Field::userInput() {
  if (con::kbhit() == 0) return FK_NONE;
  const int first = con::getch();
  if (first != 0) return static_cast<std::int16_t>(first);
  return static_cast<std::int16_t>(-con::getch());
}

std::int16_t Field::getFieldAction() {
  if (editBuffer == nullptr) return -1;
  for (;;) {
    const std::int16_t key = userInput();
    const std::int16_t result = editField(key);
    if (isLeavingKey(result)) return result;
    // Rest until the next keystroke instead of asking the console again.
    if (key == FK_NONE) con::waitForKey();
  }
}

std::int16_t Field::editField(std::int16_t key) {
  if (editBuffer == nullptr) return key;
  const bool floating = isFloatingType(fieldType);
  switch (key) {
    case FK_NONE:
    case FK_TAB:
    case FK_ENTER:
    case FK_ESC:
    case FK_UP:
    case FK_DOWN:
    case FK_SHIFT_TAB:
      return key;
    case FK_BACKSPACE:
    case FK_DELETE: {
      // The character that the deletion would remove; its mark goes with it.
      // (none before the first position; the terminator behind the end).
      const bool back = key == FK_BACKSPACE;
      const char removed = back ? (editPos >= 2 ? editBuffer[editPos - 2] : '\0')
                                : editBuffer[editPos - 1];
      if (manipulateField(0, back ? MF_DELETE_BACK : MF_DELETE_HERE) == 0) return key;
      if (floating && removed == '.') {
        hasPoint = 0;
      } else if (isNumberType(fieldType) && removed == '-') {
        hasMinus = 0;
      } else if (floating && (removed == 'e' || removed == 'E')) {
        hasExponent = 0;
      } else if (fieldType == FT_DATE && removed == '/') {
        --slashCount;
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

  if (fieldType == FT_STRING || (key >= '0' && key <= '9')) {
    manipulateField(key, MF_PUT);
    return key;
  }
  // Number and date fields: only the characters of their text form, and the
  // marked ones only as often as the marks allow.
  if (key == '/' && fieldType == FT_DATE) {
    if (slashCount < 2 && manipulateField(key, MF_PUT) != 0) ++slashCount;
  } else if (key == '-' && isNumberType(fieldType)) {
    if (hasMinus == 0 && manipulateField(key, MF_PUT) != 0) hasMinus = -1;
  } else if (key == '.' && floating) {
    if (hasPoint == 0 && manipulateField(key, MF_PUT) != 0) hasPoint = -1;
  } else if ((key == 'e' || key == 'E') && floating) {
    if (hasExponent == 0 && manipulateField(key, MF_PUT) != 0) hasExponent = -1;
  }
  return key;
}

std::int16_t Field::manipulateField(std::int16_t value, std::int16_t action) {
  if (editBuffer == nullptr) return 0;
  const int length = static_cast<int>(std::strlen(editBuffer));
  const int here = editPos - 1;  // index of the character under the cursor
  auto moveCursor = [this] { con::gotoxy(xPos + cursorCol, yPos + 1); };
  auto redraw = [this] { redrawString(static_cast<std::int16_t>(editPos - cursorCol)); };

  switch (action) {
    case MF_PUT: {
      const char character = characterOf(value);
      // A terminator in the middle would cut the text behind the cursor.
      if (character == '\0') return 0;
      if (insertMode != 0 && length < maxLength) {
        std::memmove(editBuffer + here + 1, editBuffer + here,
                     static_cast<std::size_t>(length - here) + 1);
        editBuffer[here] = character;
      } else if (insertMode == 0 && editPos <= maxLength) {
        checkOnOverwrite(codeOf(editBuffer[here]));
        editBuffer[here] = character;
        if (editPos >= length) editBuffer[editPos] = '\0';
      } else {
        return 0;
      }
      if (cursorCol < displayWidth) ++cursorCol;
      ++editPos;
      moveCursor();
      redraw();
      return -1;
    }
    case MF_DELETE_BACK:
      if (length == 0 || editPos < 2) return 0;
      std::memmove(editBuffer + here - 1, editBuffer + here,
                   static_cast<std::size_t>(length - here) + 1);
      if (cursorCol > 1) --cursorCol;
      --editPos;
      moveCursor();
      redraw();
      return -1;
    case MF_DELETE_HERE:
      if (length == 0 || here >= length) return 0;
      std::memmove(editBuffer + here, editBuffer + here + 1,
                   static_cast<std::size_t>(length - here));
      redraw();
      return -1;
    case MF_LEFT:
      if (cursorCol == 1 && editPos > 1) {
        --editPos;
        redrawString(static_cast<std::int16_t>(editPos - 1));
        return -1;
      }
      if (cursorCol > 1) {
        --cursorCol;
        --editPos;
        moveCursor();
        return -1;
      }
      return 0;
    case MF_RIGHT:
      if (editPos > length) return 0;
      if (cursorCol == displayWidth) {
        ++editPos;
        redraw();
        return -1;
      }
      if (cursorCol < displayWidth) {
        ++cursorCol;
        ++editPos;
        moveCursor();
        return -1;
      }
      return 0;
    default:
      redraw();
      return -1;
  }
}

void Field::checkOnOverwrite(std::int16_t character) {
  if (fieldType == FT_DATE && character == '/') {
    --slashCount;
  } else if (isNumberType(fieldType) && character == '-') {
    hasMinus = 0;
  } else if (isFloatingType(fieldType) && character == '.') {
    hasPoint = 0;
  } else if (isFloatingType(fieldType) && (character == 'e' || character == 'E')) {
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
