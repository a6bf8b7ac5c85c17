// A form: fields and titles that it owns, drawn together, with the keyboard
// loop that moves between the fields and commits or abandons them.
#pragma once

#include <cstdint>

#include "containers/anyobj.h"
#include "containers/tw_cont.h"
#include "toolkit/field.h"

// Flags of checkCursor.
enum : std::uint8_t {
  CC_COLUMN = 1,  // carry the cursor's cell into the entered field
  CC_INSERT = 2,  // put the left field back into insert mode
};

class Screen : public ANYOBJECT {
 public:
  Screen();
  ~Screen() override;
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // 0 added; 1 no memory for the field; setUp's code (1 null variable, 2 no
  // edit buffer); 3 the list cannot take it (no node, or already full).
  std::int16_t addField(void* variable, std::int16_t x, std::int16_t y, std::int16_t width,
                        std::int16_t maxLen, std::uint8_t foreground, std::uint8_t background,
                        FieldType type, FieldValidator validator);
  // 0 added; -1 no memory for the title; 3 the list cannot take it.
  std::int16_t addTitle(const char* text, int x, int y, unsigned char foreground,
                        unsigned char background);
  void show();
  void blank();
  // 13 Enter (every field written back), 27 Esc, -1 a form without fields.
  std::int16_t activate();
  // Saves or restores the rectangle from the top-left corner: -1 done, 0 not.
  // storeBG refuses (0, nothing saved) a side below 1 or a rectangle of more
  // than 32767 bytes; one outside the screen is "saved" without copying.
  std::int16_t storeBG(int width, int height);
  std::int16_t restoreBG();
  // The form's own lists; it keeps ownership. Whatever a caller inserts
  // into the fields list must be a heap Field, and into the titles list a
  // heap ScreenTitle.
  TWOWAYLL* returnFContain();
  TWOWAYLL* returnTContain();
  void checkCursor(std::uint8_t flags, Field* left, Field* entered);

 private:
  // The key that ended the field's editing; for a field without a buffer,
  // the next key of any kind, waited for.
  std::int16_t keyLeaving(Field* field);
  // upDate with flags on every field in order; false at the first refusal,
  // which is left the current field.
  bool passAllFields(std::uint8_t flags);
  // Moves the entered field's cursor toward the left field's cell.
  void carryCursorColumn(Field* left, Field* entered);

  TWOWAYLL fieldList;       // the fields in tab order; current is the current field
  TWOWAYLL titleList;       // the titles in the order they were added
  std::uint8_t* bgBuffer;   // the saved rectangle, owned; null when none
  std::int16_t bgWidth;     // its columns
  std::int16_t bgHeight;    // its rows
};
