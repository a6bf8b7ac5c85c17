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

  // 0 added; 1 no memory for the field; setUp's code; 3 the list is full.
  std::int16_t addField(void* variable, std::int16_t x, std::int16_t y, std::int16_t width,
                        std::int16_t maxLen, std::uint8_t foreground, std::uint8_t background,
                        FieldType type, FieldValidator validator);
  // 0 added; -1 no memory for the title; 3 the list is full.
  std::int16_t addTitle(const char* text, int x, int y, unsigned char foreground,
                        unsigned char background);
  void show();
  void blank();
  // 13 Enter (every field written back), 27 Esc, -1 a form without fields.
  std::int16_t activate();
  // Saves or restores the rectangle from the top-left corner: -1 done, 0 not.
  std::int16_t storeBG(int width, int height);
  std::int16_t restoreBG();
  TWOWAYLL* returnFContain();
  TWOWAYLL* returnTContain();
  void checkCursor(std::uint8_t flags, Field* left, Field* entered);

 private:
  TWOWAYLL fieldList;       // the fields in tab order; current is the current field
  TWOWAYLL titleList;       // the titles in the order they were added
  std::uint8_t* bgBuffer;   // the saved rectangle, owned; null when none
  std::int16_t bgWidth;     // its columns
  std::int16_t bgHeight;    // its rows
};
