// The field's check of its edit text and the write-back into the bound
// variable; how each type reads and stores its text is in field_types.cpp.
#include "toolkit/field.h"
#include "toolkit/field_types.h"

std::int16_t Field::upDate(std::uint8_t flags) {
  if (editBuffer == nullptr) return -1;

  if (validator != nullptr && (flags & UD_CHECK) != 0) {
    const std::int16_t verdict = validator(editBuffer);
    // The validator holds the buffer itself: whatever it did, the text stays
    // terminated inside the buffer, the cursor inside the text, and the
    // window shows the text as it now stands.
    editBuffer[returnBufferLength()] = '\0';
    keepCursorInText();
    redrawString(static_cast<std::int16_t>(editPos - cursorCol));
    if (verdict != 0) return verdict;
  }
  return RulesOfType(fieldType).writeBack(variable, editBuffer, flags);
}

std::int16_t Field::dateFormatCheck(date& record, std::uint8_t flags) {
  if (editBuffer == nullptr) return -1;
  return RulesOfType(FT_DATE).writeBack(&record, editBuffer, flags);
}
