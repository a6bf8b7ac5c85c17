// A form with a field that has no edit buffer (never set up, or set up
// again with a size that cannot hold the cursor): the form still takes
// its keys through that field, waiting for each, ends on Esc and on Enter,
// and moves on with the moving keys; nothing is edited in that field.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "console/console.h"
#include "tests/support/gated_keys.h"
#include "tests/support/memory_console.h"
#include "toolkit/screen.h"

namespace {

// A field that counts how often the form asks it for its leaving key; a
// form that asks again and again without a key in between is spinning,
// and is given Esc to end it.
class CountingField : public Field {
 public:
  std::int16_t getFieldAction() override {
    if (++calls > kSpinLimit) {
      spun = true;
      return FK_ESC;
    }
    return Field::getFieldAction();
  }

  static constexpr int kSpinLimit = 100;
  int calls = 0;
  bool spun = false;
};

class BufferlessFieldTest : public MemoryConsoleTest {
 protected:
  // Puts a heap field into the form's list, after its current field.
  CountingField* insert(Screen& form) {
    auto* field = new CountingField();
    EXPECT_NE(form.returnFContain()->insertitem(field, 0), nullptr);
    return field;
  }

  // Runs the form on a console that gives each key only after a wait.
  std::int16_t activateGated(Screen& form, GatedKeys& gated) {
    const Reinstall guard{console};
    con::installBackend(&gated);
    return form.activate();
  }
};

struct EndCase {
  const char* name;
  std::vector<std::int16_t> keys;
  std::int16_t result;
};

TEST_F(BufferlessFieldTest, AFormOfOneSuchFieldEndsOnEscAndOnEnterWaitingForEachKey) {
  const EndCase cases[] = {
      {"Esc", {FK_ESC}, FK_ESC},
      {"Enter", {FK_ENTER}, FK_ENTER},
      {"moving keys and other keys, then Esc",
       {FK_TAB, FK_DOWN, FK_UP, FK_SHIFT_TAB, 'x', FK_BACKSPACE, FK_HOME, FK_ESC}, FK_ESC},
      {"moving keys, then Enter", {FK_TAB, FK_UP, FK_ENTER}, FK_ENTER},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    Screen form;
    CountingField* field = insert(form);
    GatedKeys gated(c.keys);
    const Reinstall guard{console};
    con::installBackend(&gated);
    std::uint8_t before[con::kBufferBytes];
    std::memcpy(before, con::TextBuffer, sizeof before);

    EXPECT_EQ(form.activate(), c.result);
    EXPECT_FALSE(field->spun) << "the form asked the field again and again without a key";
    EXPECT_FALSE(gated.spun) << "the form asked the console again and again without waiting";
    EXPECT_EQ(gated.waits, static_cast<int>(c.keys.size())) << "one wait for each key";
    EXPECT_EQ(field->calls, static_cast<int>(c.keys.size()));
    EXPECT_EQ(field->returnEditBuffer(), nullptr);
    EXPECT_EQ(std::memcmp(before, con::TextBuffer, sizeof before), 0) << "nothing is drawn";
  }
}

TEST_F(BufferlessFieldTest, TheOtherFieldsAreEditedAndWrittenBackAroundIt) {
  std::int16_t number = 7;
  char name[11] = "name";
  Screen form;
  ASSERT_EQ(form.addField(&number, 10, 2, 5, 6, 15, 4, FT_INT, nullptr), 0);
  CountingField* middle = insert(form);
  // Bound, then set up again with a width of 0: the field loses its buffer.
  ASSERT_EQ(middle->setUp(name, 10, 3, 10, 10, 15, 4, FT_STRING, nullptr), 0);
  ASSERT_EQ(middle->setUp(name, 10, 3, 0, 10, 15, 4, FT_STRING, nullptr), 2);
  ASSERT_EQ(form.addField(name, 10, 4, 10, 10, 15, 4, FT_STRING, nullptr), 0);
  form.show();

  const std::vector<std::int16_t> keys = {
      FK_HOME, FK_DELETE, '4', '2',  // the number becomes 42
      FK_TAB,  'x', FK_DELETE,        // nothing to edit here
      FK_DOWN, FK_END, 'S',           // the name becomes "nameS"
      FK_TAB,  FK_SHIFT_TAB,          // round past the end and back
      FK_UP,   FK_UP, FK_END, '5',    // back over the middle field to the number: 425
      FK_ENTER,
  };
  GatedKeys gated(keys);
  EXPECT_EQ(activateGated(form, gated), FK_ENTER);
  EXPECT_FALSE(middle->spun);
  EXPECT_FALSE(gated.spun);
  EXPECT_EQ(number, 425);
  EXPECT_STREQ(name, "nameS");
  EXPECT_EQ(middle->returnEditBuffer(), nullptr);
}

}  // namespace
