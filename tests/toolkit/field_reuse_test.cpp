// A form shown and activated again: a field of every type, left by each way
// an activation can end, is shown again from its variable, whose text may
// now be shorter than the one its cursor was left in; then every editing
// key. Before each key is taken the field's cursor and window invariants
// must hold, and each typed character must land where the cursor showed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory/memory.h"
#include "tests/support/bound_variables.h"
#include "tests/support/field_invariants.h"
#include "tests/support/key_script.h"
#include "toolkit/screen.h"

namespace {

using con::MemoryConsole;

constexpr std::int16_t kX = 20;
constexpr std::int16_t kY = 4;

// A memory console that runs a check each time the code asks for a key,
// that is once the key before has been handled in full.
class CheckingConsole : public MemoryConsole {
 public:
  void (*beforeEachKey)(void* context) = nullptr;
  void* context = nullptr;

  std::int16_t pollKey() override {
    if (beforeEachKey != nullptr && keysLeft() > 0) beforeEachKey(context);
    std::int16_t key = MemoryConsole::pollKey();
    if (key != 0) taken.push_back(key);
    return key;
  }

  std::vector<std::int16_t> taken;  // the keys handed out, in order
};

void FailOnDryScript() {
  ADD_FAILURE() << "the key script ran dry while the code waited for a key";
}

// The state of the watched field before a key.
struct Before {
  std::string text;
  std::int16_t editPos;
};

class FieldReuseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console.setDryHandler(FailOnDryScript);
    con::installBackend(&console);
  }
  void TearDown() override { con::installBackend(nullptr); }

  // The watched field's invariants and its window.
  void expectFieldHolds(const std::string& when) {
    SCOPED_TRACE(when);
    ExpectFieldInvariants(*field, field->returnBufferLength());
  }

  // After a typed character: taken, it is in the text where the cursor
  // stood and on the screen in the cell the cursor has just left; refused,
  // nothing changed.
  void expectTypedCharacterLanded(std::int16_t key) {
    const char typed = static_cast<char>(key);
    if (field->editPos == before.editPos + 1) {
      EXPECT_EQ(field->editBuffer[before.editPos - 1], typed)
          << "the character is not where the cursor stood";
      EXPECT_EQ(MemoryConsole::charAt(con::wherex() - 2, field->yPos), typed)
          << "the character is not in the cell the cursor showed";
      return;
    }
    EXPECT_EQ(field->editPos, before.editPos) << "a refused put moved the cursor";
    EXPECT_EQ(std::string(field->editBuffer), before.text) << "a refused put changed the text";
  }

  // Runs before each key of the second activation.
  static void checkBeforeKey(void* context) {
    auto& test = *static_cast<FieldReuseTest*>(context);
    const std::vector<std::int16_t>& taken = test.console.taken;
    const std::string when = "before key " + std::to_string(taken.size() + 1 - test.takenBefore);
    if (taken.size() > test.takenBefore) {
      const std::int16_t last = taken.back();
      test.expectFieldHolds(when);
      EXPECT_EQ(con::wherex(), test.field->xPos + test.field->cursorCol) << when;
      EXPECT_EQ(con::wherey(), test.field->yPos + 1) << when;
      if (last >= '0' && last <= '9') test.expectTypedCharacterLanded(last);
    }
    test.before = {test.field->editBuffer, test.field->editPos};
  }

  CheckingConsole console;
  Bound bound;
  char other[16] = "other";
  Field* field = nullptr;
  Before before{"", 1};
  std::size_t takenBefore = 0;  // keys taken before the second activation
};

struct ReuseCase {
  const char* name;
  FieldType type;
  std::int16_t width, maxLen;
  const char* start;  // the variable's text at the first show
  const char* typed;  // the first activation's keys before the one that ends it
};

// Texts the first activation leaves longer than what the next show brings:
// Enter stores a value whose text is shorter than the typed one, Esc and a
// move leave the variable as it was.
const ReuseCase kCases[] = {
    {"date, zeros before the year", FT_DATE, 4, 10, "7/3/94", "{END}{LEFT}{LEFT}000"},
    {"int, a minus behind the digits", FT_INT, 4, 6, "0", "{DEL}12345-"},
    {"long, zeros in front", FT_LONG, 4, 11, "5", "0000"},
    {"float, zeros behind the point", FT_FLOAT, 4, 10, "1.5", "{END}000"},
    {"double, digits %G drops", FT_DOUBLE, 4, 12, "2", "{END}.000001"},
    {"string, typed on", FT_STRING, 4, 10, "ab", "{END}cdefgh"},
    {"int wider than its field", FT_INT, 5, 2, "-32768", "{END}{BS}{BS}"},
};

struct Ending {
  const char* name;
  const char* keys;
  std::int16_t result;
};

const Ending kEndings[] = {
    {"Enter", "{ENTER}", FK_ENTER},
    {"Esc", "{ESC}", FK_ESC},
    {"a move", "{TAB}{ESC}", FK_ESC},
};

// Every editing key, in insert and overwrite mode, at the ends of the text
// and in its middle; '7' is a character every type takes.
const char* const kFirstKeys[] = {"7",       "{BS}",   "{DEL}",  "{LEFT}",
                                  "{RIGHT}", "{INS}7", "{HOME}", "{END}"};
const char* const kSweep =
    "7{BS}{DEL}{LEFT}{RIGHT}7{HOME}7{END}7{INS}7{LEFT}7{INS}{BS}{BS}{DEL}{RIGHT}{RIGHT}77"
    "{HOME}{DEL}{DEL}{END}{BS}7";

void Push(MemoryConsole& console, const std::string& script) {
  for (std::int16_t key : KeyScript(script)) console.pushKey(key);
}

TEST_F(FieldReuseTest, AFieldShownAgainKeepsItsInvariantsUnderEveryKey) {
  for (const ReuseCase& c : kCases) {
    for (const Ending& ending : kEndings) {
      for (const char* firstKey : kFirstKeys) {
        SCOPED_TRACE(std::string(c.name) + ", ended by " + ending.name + ", then " + firstKey);
        con::installBackend(&console);
        console.taken.clear();
        console.beforeEachKey = nullptr;
        bound.hold(c.type, c.start);
        std::strcpy(other, "other");

        Screen form;
        ASSERT_EQ(form.addField(bound.of(c.type), kX, kY, c.width, c.maxLen, 15, 4, c.type,
                                nullptr),
                  0);
        field = static_cast<Field*>(form.returnFContain()->returnobj());
        ASSERT_EQ(form.addField(other, kX, kY + 1, 8, 10, 15, 4, FT_STRING, nullptr), 0);
        form.show();
        ASSERT_STREQ(field->returnEditBuffer(), c.start);

        Push(console, std::string(c.typed) + ending.keys);
        ASSERT_EQ(form.activate(), ending.result);

        form.show();
        expectFieldHolds("after the second show");

        takenBefore = console.taken.size();
        console.context = this;
        console.beforeEachKey = checkBeforeKey;
        Push(console, std::string(firstKey) + kSweep + "{ESC}");
        EXPECT_EQ(form.activate(), FK_ESC);
        expectFieldHolds("after the second activation");
        EXPECT_EQ(console.keysLeft(), 0u);
        console.beforeEachKey = nullptr;
      }
    }
  }
}

struct ShownAgainCase {
  const char* name;
  FieldType type;
  const char* start;
  const char* typed;
  const char* ending;
  const char* shown;           // the text after the second show
  std::int16_t editPos, cursorCol;
};

// Where the cursor is after the second show: where it was while the new
// text reaches it, else behind the new text's end.
TEST_F(FieldReuseTest, ShowPullsTheCursorBackOnlyWhenTheTextNoLongerReachesIt) {
  const ShownAgainCase cases[] = {
      {"int stored shorter than typed", FT_INT, "0", "{DEL}12345-", "{ENTER}", "12345", 6, 4},
      {"string given up with Esc", FT_STRING, "ab", "{END}cdefgh", "{ESC}", "ab", 3, 3},
      {"string accepted: the cursor stays", FT_STRING, "ab", "{END}cdefgh", "{ENTER}", "abcdefgh", 9, 4},
      {"cursor inside the shorter text stays", FT_STRING, "abcdef", "{END}xy{HOME}{RIGHT}", "{ESC}", "abcdef", 2, 2},
      {"long left by a move", FT_LONG, "5", "0000", "{TAB}{ESC}", "5", 2, 2},
  };
  for (const ShownAgainCase& c : cases) {
    SCOPED_TRACE(c.name);
    con::installBackend(&console);
    bound.hold(c.type, c.start);
    Screen form;
    ASSERT_EQ(form.addField(bound.of(c.type), kX, kY, 4, 10, 15, 4, c.type, nullptr), 0);
    field = static_cast<Field*>(form.returnFContain()->returnobj());
    ASSERT_EQ(form.addField(other, kX, kY + 1, 8, 10, 15, 4, FT_STRING, nullptr), 0);
    form.show();
    Push(console, std::string(c.typed) + c.ending);
    form.activate();
    form.show();
    EXPECT_STREQ(field->returnEditBuffer(), c.shown);
    EXPECT_EQ(field->editPos, c.editPos);
    EXPECT_EQ(field->cursorCol, c.cursorCol);
    expectFieldHolds("after the second show");
  }
}

}  // namespace
