#include "toolkit/screen.h"

#include <cstddef>
#include <limits>
#include <new>

#include "console/console.h"
#include "toolkit/scrntitl.h"

namespace {

// What activate returns for a form that has no field to edit.
constexpr std::int16_t kNoFields = -1;

// What a field without an edit buffer answers to getFieldAction and upDate.
constexpr std::int16_t kNoBuffer = -1;

// The field held by the list's current node.
Field* CurrentField(TWOWAYLL& list) { return static_cast<Field*>(list.returnobj()); }

// The byte count of a saved rectangle, or 0 when the size is not one that a
// 16-bit count can describe (a side below 1, or a product too large).
std::size_t SavedBytes(int width, int height) {
  constexpr long kMostBytes = std::numeric_limits<std::int16_t>::max();
  if (width < 1 || height < 1) return 0;
  if (width > kMostBytes || height > kMostBytes) return 0;
  const long bytes = static_cast<long>(width) * height * 2;
  return bytes <= kMostBytes ? static_cast<std::size_t>(bytes) : 0;
}

}  // namespace

Screen::Screen() : bgBuffer(nullptr), bgWidth(0), bgHeight(0) {}

// The saved rectangle goes first; then the member lists end in reverse
// order of declaration, so every title is destroyed before any field.
Screen::~Screen() { delete[] bgBuffer; }

std::int16_t Screen::addField(void* variable, std::int16_t x, std::int16_t y, std::int16_t width,
                              std::int16_t maxLen, std::uint8_t foreground,
                              std::uint8_t background, FieldType type, FieldValidator validator) {
  auto* field = new (std::nothrow) Field();
  if (field == nullptr) return 1;
  const std::int16_t refused =
      field->setUp(variable, x, y, width, maxLen, foreground, background, type, validator);
  if (refused != 0) {
    delete field;
    return refused;
  }
  if (fieldList.insertitem(field, 0) == nullptr) {
    delete field;
    return 3;
  }
  return 0;
}

std::int16_t Screen::addTitle(const char* text, int x, int y, unsigned char foreground,
                              unsigned char background) {
  auto* title = new (std::nothrow) ScreenTitle(text, x, y, foreground, background);
  if (title == nullptr) return -1;
  if (titleList.insertitem(title, 0) == nullptr) {
    delete title;
    return 3;
  }
  return 0;
}

void Screen::show() {
  // Fields first, so a title that shares cells with a field shows over it.
  for (DYNSTRUCT* node = fieldList.settostart(); node != nullptr; node = fieldList.movedown()) {
    CurrentField(fieldList)->show();
  }
  for (DYNSTRUCT* node = titleList.settostart(); node != nullptr; node = titleList.movedown()) {
    static_cast<ScreenTitle*>(titleList.returnobj())->show();
  }
}

void Screen::blank() {
  DYNSTRUCT* noted = fieldList.getcurrentpos();
  for (DYNSTRUCT* node = fieldList.settostart(); node != nullptr; node = fieldList.movedown()) {
    CurrentField(fieldList)->blank();
  }
  fieldList.setbypointer(noted);
}

std::int16_t Screen::activate() {
  if (fieldList.settostart() == nullptr) return kNoFields;
  for (;;) {
    Field* left = CurrentField(fieldList);
    left->showActive();
    const std::int16_t key = keyLeaving(left);
    switch (FieldExitOf(key)) {
      case FieldExit::kNext:
        if (fieldList.movedown() == nullptr) fieldList.settostart();
        break;
      case FieldExit::kPrevious:
        if (fieldList.moveup() == nullptr) fieldList.settoend();
        break;
      case FieldExit::kCommit:
        if (passAllFields(UD_CHECK) && passAllFields(UD_CHECK | UD_WRITE)) return key;
        break;
      case FieldExit::kCancel:
        return key;
      case FieldExit::kStay:
        break;
    }
    checkCursor(CC_COLUMN | CC_INSERT, left, CurrentField(fieldList));
  }
}

std::int16_t Screen::keyLeaving(Field* field) {
  const std::int16_t key = field->getFieldAction();
  if (key != kNoBuffer) return key;
  // A field without a buffer edits nothing, but the form still waits for
  // the next key, so that its keys work through such a field too.
  return field->waitForInput();
}

bool Screen::passAllFields(std::uint8_t flags) {
  // Stops on the first refusal with that field current; after a full pass
  // the last field is current. A field without a buffer has nothing to
  // check or store, so its answer refuses nothing.
  for (DYNSTRUCT* node = fieldList.settostart(); node != nullptr; node = fieldList.movedown()) {
    Field* field = CurrentField(fieldList);
    const std::int16_t result = field->upDate(flags);
    if (result == kNoBuffer && field->returnEditBuffer() == nullptr) continue;
    if (result != 0) return false;
  }
  return true;
}

void Screen::checkCursor(std::uint8_t flags, Field* left, Field* entered) {
  if ((flags & CC_COLUMN) != 0) carryCursorColumn(left, entered);
  // A field switched to overwrite is back in insert mode when entered again.
  if ((flags & CC_INSERT) != 0) left->insertMode = -1;
}

void Screen::carryCursorColumn(Field* left, Field* entered) {
  // Only moves within the window: a right step while the cursor is left of
  // the last cell, a left step while it is right of the left field's cell,
  // so the entered field's text never scrolls.
  if (left->cursorCol > entered->cursorCol && entered->cursorCol < entered->displayWidth) {
    while (entered->manipulateField(0, MF_RIGHT) != 0 &&
           entered->cursorCol < entered->displayWidth && entered->cursorCol < left->cursorCol) {
    }
    return;
  }
  while (entered->cursorCol > left->cursorCol && entered->manipulateField(0, MF_LEFT) != 0) {
  }
}

std::int16_t Screen::storeBG(int width, int height) {
  delete[] bgBuffer;
  bgBuffer = nullptr;
  const std::size_t bytes = SavedBytes(width, height);
  if (bytes == 0) return 0;
  bgWidth = static_cast<std::int16_t>(width);
  bgHeight = static_cast<std::int16_t>(height);
  // Zero-filled, so a rectangle the console refuses to read leaves no
  // indeterminate bytes behind.
  bgBuffer = new (std::nothrow) std::uint8_t[bytes]();
  if (bgBuffer == nullptr) return 0;
  con::gettext(1, 1, bgWidth, bgHeight, bgBuffer);
  return -1;
}

std::int16_t Screen::restoreBG() {
  if (bgBuffer == nullptr) return 0;
  con::puttext(1, 1, bgWidth, bgHeight, bgBuffer);
  return -1;
}

TWOWAYLL* Screen::returnFContain() { return &fieldList; }

TWOWAYLL* Screen::returnTContain() { return &titleList; }
