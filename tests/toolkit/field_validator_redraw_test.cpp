// A validator holds the edit text itself and may change it: once it has
// run, the field's window shows the text as it now stands, with the cursor
// inside it, whether the validator accepted the text or refused it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/memory_console.h"
#include "tests/support/key_script.h"
#include "toolkit/screen.h"

namespace {

constexpr std::int16_t kX = 10;
constexpr std::int16_t kY = 3;

std::int16_t ShortenTo2(char* text) {
  text[2] = '\0';
  return 0;
}

std::int16_t UpperCaseAndRefuse(char* text) {
  for (char* p = text; *p != '\0'; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
  return 8;
}

std::int16_t EmptyAndAccept(char* text) {
  text[0] = '\0';
  return 0;
}

struct RedrawCase {
  const char* name;
  FieldValidator validator;
  const char* start;
  const char* keys;  // typed before the check
  std::int16_t result;
  const char* window;
  std::int16_t editPos, cursorCol;
};

class ValidatorRedrawTest : public MemoryConsoleTest {};

TEST_F(ValidatorRedrawTest, TheWindowShowsTheTextTheValidatorLeft) {
  const RedrawCase cases[] = {
      {"shortened behind the cursor", ShortenTo2, "abcdefg", "{END}", 0, "ab   ", 3, 3},
      {"changed in place, refused", UpperCaseAndRefuse, "abcdefg", "{END}", 8, "DEFG ", 8, 5},
      {"emptied", EmptyAndAccept, "abc", "{RIGHT}", 0, "     ", 1, 1},
  };
  for (const RedrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    char text[11] = "";
    std::strcpy(text, c.start);
    Field field;
    ASSERT_EQ(field.setUp(text, kX, kY, 5, 10, 15, 4, FT_STRING, c.validator), 0);
    field.show();
    for (std::int16_t key : KeyScript(c.keys)) field.editField(key);
    EXPECT_EQ(field.upDate(UD_CHECK), c.result);
    EXPECT_EQ(rowText(kX, kY, 5), c.window);
    EXPECT_EQ(field.editPos, c.editPos);
    EXPECT_EQ(field.cursorCol, c.cursorCol);
  }
}

TEST_F(ValidatorRedrawTest, AFieldRefusedOnEnterShowsTheValidatorsTextWhenItIsCurrentAgain) {
  char name[11] = "wad";
  Screen form;
  ASSERT_EQ(form.addField(name, kX, kY, 5, 10, 15, 4, FT_STRING, UpperCaseAndRefuse), 0);
  form.show();
  console.pushKeys({FK_ENTER, FK_ESC});
  EXPECT_EQ(form.activate(), FK_ESC);
  EXPECT_EQ(rowText(kX, kY, 5), "WAD  ");
  EXPECT_STREQ(name, "wad") << "a refused field stores nothing";
}

}  // namespace
