// The field's record, set-up, the conversion of the bound variable into edit
// text, drawing and the accessors. Editing keys are in field_edit.cpp, the
// check and write-back in field_update.cpp, what differs between the types
// in field_types.cpp.
#include "toolkit/field.h"

#include <cstring>
#include <new>

#include "console/console.h"
#include "toolkit/dtext.h"
#include "toolkit/field_types.h"

namespace {

// The cursor may stand one place behind a full text, so editPos reaches the
// buffer's length + 1; it must still fit its 16-bit member.
constexpr std::int16_t kLargestMaxLength = 32766;

constexpr std::uint8_t kDefaultColour = 0x0F;  // white on black, not blinking

// The characters an edit buffer of the type and maximum length holds.
std::int16_t BufferLengthFor(FieldType type, std::int16_t maxLen) {
  const std::int16_t longest = RulesOfType(type).longestText;
  return longest > maxLen ? longest : maxLen;
}

}  // namespace

Field::Field()
    : variable(nullptr),
      fieldType(FT_INT),
      colour(kDefaultColour),
      xPos(0),
      yPos(0),
      displayWidth(1),
      maxLength(6),
      cursorCol(1),
      editPos(1),
      editBuffer(nullptr),
      hasPoint(0),
      hasMinus(0),
      hasExponent(0),
      slashCount(0),
      insertMode(-1),
      validator(nullptr) {}

Field::Field(void* variable, std::int16_t x, std::int16_t y, std::int16_t width,
             std::int16_t maxLen, std::uint8_t foreground, std::uint8_t background,
             FieldType type, FieldValidator validator)
    : Field() {
  // A failure leaves the field without a buffer, which makes it inert.
  setUp(variable, x, y, width, maxLen, foreground, background, type, validator);
}

Field::~Field() { delete[] editBuffer; }

std::int16_t Field::setUp(void* variable, std::int16_t x, std::int16_t y, std::int16_t width,
                          std::int16_t maxLen, std::uint8_t foreground, std::uint8_t background,
                          FieldType type, FieldValidator validator) {
  if (variable == nullptr) return 1;
  this->variable = variable;
  delete[] editBuffer;
  editBuffer = nullptr;

  // A window or a text without room for one character cannot keep the
  // cursor invariants: such a field gets no buffer, like a failed allocation.
  if (width < 1 || maxLen < 1 || maxLen > kLargestMaxLength) return 2;
  const std::int16_t length = BufferLengthFor(type, maxLen);
  editBuffer = new (std::nothrow) char[static_cast<std::size_t>(length) + 1];
  if (editBuffer == nullptr) return 2;
  editBuffer[0] = '\0';

  maxLength = maxLen;
  xPos = x < 0 ? std::int16_t{0} : x;
  yPos = y < 0 ? std::int16_t{0} : y;
  fieldType = type;
  colour = ColBitsToByte(foreground, background, 0);
  displayWidth = width;

  cursorCol = 1;
  editPos = 1;
  hasMinus = 0;
  hasPoint = 0;
  hasExponent = 0;
  insertMode = -1;
  slashCount = 0;
  this->validator = validator;
  return 0;
}

void Field::show() {
  if (editBuffer == nullptr) return;
  typeConvertToBuffer();
  redrawString(static_cast<std::int16_t>(editPos - cursorCol));
}

void Field::blank() {
  if (editBuffer == nullptr) return;
  editBuffer[0] = '\0';
  hasExponent = 0;
  hasPoint = 0;
  hasMinus = 0;
  slashCount = 0;
  cursorCol = 1;
  editPos = 1;
  redrawString(0);
}

void Field::showActive() {
  if (editBuffer == nullptr) return;
  con::_setcursortype(insertMode != 0 ? con::kNormalCursor : con::kSolidCursor);
  con::gotoxy(xPos + cursorCol, yPos + 1);
}

void Field::typeConvertToBuffer() {
  if (editBuffer == nullptr) return;
  const FieldTypeRules& rules = RulesOfType(fieldType);
  rules.format(variable, editBuffer, static_cast<std::size_t>(returnBufferLength()) + 1);
  // The whole text is kept, so a date's text holds both its slashes.
  if ((rules.typed & kTypedSlashes) != 0) slashCount = 2;
  if ((rules.typed & kNumberMarks) != 0) {
    hasMinus = checkSpecialChars(editBuffer, 0);
    hasPoint = checkSpecialChars(editBuffer, 1);
    hasExponent = checkSpecialChars(editBuffer, 2);
  }
  // A shown text may be shorter than the one the cursor was left in.
  keepCursorInText();
}

void Field::keepCursorInText() {
  if (editBuffer == nullptr) return;
  const auto end = static_cast<std::int16_t>(std::strlen(editBuffer) + 1);
  if (editPos > end) editPos = end;
  if (cursorCol > editPos) cursorCol = editPos;
}

std::int16_t Field::returnBufferLength() { return BufferLengthFor(fieldType, maxLength); }

std::int16_t Field::checkSpecialChars(const char* text, std::int16_t kind) {
  for (const char* p = text; *p != '\0'; ++p) {
    switch (kind) {
      case 0:
        if (*p == '-') return -1;
        break;
      case 1:
        if (*p == '.') return -1;
        break;
      case 2:
        if (*p == 'e' || *p == 'E') return -1;
        break;
      default:
        return 0;
    }
  }
  return 0;
}

void Field::redrawString(std::int16_t start) {
  if (editBuffer == nullptr) return;
  const int length = static_cast<int>(std::strlen(editBuffer));
  for (int cell = 0; cell < displayWidth; ++cell) {
    const int index = start + cell;
    const char shown = index >= 0 && index < length ? editBuffer[index] : ' ';
    DirectText(xPos + cell, yPos, shown, colour);
  }
}

void Field::returnPos(std::int16_t& x, std::int16_t& y) {
  x = xPos;
  y = yPos;
}

char* Field::returnEditBuffer() { return editBuffer; }

FieldType Field::returnType() { return fieldType; }

std::uint8_t Field::returnColBits(std::int16_t selector) { return ByteBitsToCol(colour, selector); }
