// The field's editing keys, driven key by key on the memory console: after
// every key the field must keep its cursor invariants and its window must
// show the text from editPos - cursorCol on, with the console cursor on the
// cursor cell.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/backend.h"
#include "tests/support/bound_variables.h"
#include "tests/support/field_invariants.h"
#include "tests/support/gated_keys.h"
#include "tests/support/memory_console.h"
#include "toolkit/dtext.h"
#include "toolkit/field.h"

namespace {

// Cell coordinates count from 0, while the console cursor and the field's cursorCol count from 1.
// A cursor in the field's first cell is therefore reported at column kX + 1 = 11 and row kY + 1 =
// 6. kX must stay above 0, because the invariant check also looks at the cell to the left of the
// window.
constexpr std::int16_t kX = 10;
constexpr std::int16_t kY = 5;
constexpr std::uint8_t kConsoleStart = 0x07;  // what installBackend fills the screen with

// A key script: texts stand for their characters, numbers for key codes.
struct Part {
  // The cast through uint8_t keeps characters above 127 positive (128 to 255). A plain char may be
  // signed and would turn them into negative codes, which stand for extended keys. An empty text
  // adds no codes.
  Part(const char* text) {  // NOLINT: implicit so scripts read naturally
    for (const char* p = text; *p != '\0'; ++p) codes.push_back(static_cast<std::uint8_t>(*p));
  }
  // A literal 0 in a script picks this constructor, since int is an exact match and a null pointer
  // needs a conversion. That is how a script can hold the code for "no key".
  Part(int code) : codes{static_cast<std::int16_t>(code)} {}  // NOLINT
  std::vector<std::int16_t> codes;
};
using Keys = std::vector<std::int16_t>;

// Joins the parts in order into one flat list: {"1e", FK_BACKSPACE, "E5"} becomes five codes,
// namely '1', 'e', Backspace, 'E' and '5'.
Keys KeysOf(std::initializer_list<Part> parts) {
  Keys all;
  for (const Part& part : parts) all.insert(all.end(), part.codes.begin(), part.codes.end());
  return all;
}

// The parentheses matter: they ask for `times` copies of `key`, where braces would mean a list of
// two elements. `times` must not be negative, as the cast would make a huge count of it.
Keys Repeat(std::int16_t key, int times) { return Keys(static_cast<std::size_t>(times), key); }

// `first` is taken by value, so the script on the left can be extended and returned without
// changing the caller's copy.
Keys operator+(Keys first, const Keys& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The state a case ends in.
struct Expected {
  std::string text;
  // Both count from 1. editPos may be one more than the text's length, which is the place behind
  // the last character, and cursorCol stays within the width. Together they fix the window: the
  // first visible character has index editPos - cursorCol, so 46 and 40 mean that six characters
  // are scrolled out on the left.
  std::int16_t editPos, cursorCol;
};

// A case runs in three steps: make brings the one Field into a known start state, press feeds it
// the script with a check after each key, and expectState compares the end state. The console
// itself comes from the base fixture.
class FieldEditTest : public MemoryConsoleTest {
 protected:
  // Sets up a field, shows `shown` in it (empty: blank) and makes it active.
  void make(FieldType type, std::int16_t width, std::int16_t maxLen, const char* shown) {
    // Without this, a narrow field would follow a wider one on the same cells. After a window of
    // 10 cells, a one-cell window would still have the old field's colour to its right, and the
    // neighbour check in expectInvariants would fail.
    con::installBackend(&console);  // a fresh screen for every case
    ASSERT_EQ(field.setUp(bound.of(type), kX, kY, width, maxLen, 14, 1, type, nullptr), 0);
    // An empty start needs blank, because show converts the bound variable and a number always
    // gives at least one digit, so a zero shows as "0".
    if (*shown == '\0') {
      field.blank();
    } else {
      bound.hold(type, shown);
      field.show();
      // Confirms that the text survived the way into the variable and back. A number's text must
      // be written just as the field formats it, for example "-1E-05" and not "-0.00001", or the
      // script would start from a different text than the table says.
      ASSERT_STREQ(field.returnEditBuffer(), shown) << "the case's start text";
    }
    // Drawing leaves the console cursor where it was, so the cursor has to be placed here before
    // the first invariant check can compare it with cursorCol.
    field.showActive();
    expectInvariants("after show");
  }

  // Hands each key to editField, checking the invariants after each.
  void press(const Keys& script) {
    for (std::size_t i = 0; i < script.size(); ++i) {
      const std::int16_t key = script[i];
      // editField hands back the key it was given whether it edited, refused or ignored it. This
      // is checked for refused characters and leaving keys too.
      EXPECT_EQ(field.editField(key), key);
      expectInvariants("after key " + std::to_string(i + 1) + " (code " + std::to_string(key) + ")");
    }
  }

  // Needs a field with an edit buffer, which make sees to; a std::string must not be built from a
  // null pointer.
  std::string text() const { return field.editBuffer; }
  // Reads the cells from the screen and not the field's own text, and keeps trailing blanks. An
  // expected window must therefore be padded to the full width.
  std::string window() const { return rowText(kX, kY, field.displayWidth); }

  void expectInvariants(const std::string& when) {
    SCOPED_TRACE(when);
    // maxLength can be the limit here because each start text in these tables fits it. A shown
    // number may be longer than maxLength, so a case that starts with one would need the buffer's
    // length instead.
    ExpectFieldInvariants(field, field.maxLength);
    // A draw that runs one cell too far to either side would leave the field's colour, 14 on 1, in
    // place of the start colour.
    EXPECT_EQ(con::MemoryConsole::colourAt(kX - 1, kY), kConsoleStart);
    EXPECT_EQ(con::MemoryConsole::colourAt(kX + field.displayWidth, kY), kConsoleStart);

    // kX counts from 0 and cursorCol from 1, so their sum is already the console's one-based
    // column; the row has no such partner and needs the + 1.
    EXPECT_EQ(con::wherex(), kX + field.cursorCol);
    EXPECT_EQ(con::wherey(), kY + 1);
    EXPECT_EQ(con::cursorShape(), field.insertMode != 0 ? con::kNormalCursor : con::kSolidCursor);
  }

  void expectState(const Expected& expected) {
    EXPECT_EQ(text(), expected.text);
    EXPECT_EQ(field.editPos, expected.editPos);
    EXPECT_EQ(field.cursorCol, expected.cursorCol);
  }

  // The field keeps a pointer into `bound`. Members are destroyed in reverse order, so declaring
  // `bound` first keeps the variable alive for as long as the field.
  Bound bound;
  Field field;
};

struct KeyCase {
  const char* name;
  FieldType type;
  std::int16_t width, maxLen;
  const char* shown;
  Keys script;
  Expected expected;
};

// This class and its siblings below add nothing to FieldEditTest; each gives a group of tests its
// own suite name for reports and filters.
class Typing : public FieldEditTest {};

// A refused character leaves text and cursor alone and the script simply goes on, so the expected
// text is the accepted characters in order. Since the cursor ends behind them, six accepted
// characters give position 7.
TEST_F(Typing, EachTypeTakesOnlyTheCharactersOfItsTextForm) {
  // In "1.5.e3E.-" the second point, the 'E' after 'e' and the third point are dropped, leaving
  // "1.5e3-". In "-1e-5" the leading minus uses up the only one allowed, so the exponent's sign is
  // refused. A string keeps the low byte of a code: -81 is 0xFFAF and is stored as 0xAF. Codes 256
  // and -256 have the low byte 0, which would end the text, and are refused.
  const KeyCase cases[] = {
      {"date", FT_DATE, 10, 10, "", KeysOf({"7/3/94"}), {"7/3/94", 7, 7}},
      {"date refuses a third slash", FT_DATE, 10, 10, "", KeysOf({"1/2/3/4"}), {"1/2/34", 7, 7}},
      {"date refuses letters, minus, point", FT_DATE, 10, 10, "", KeysOf({"7-.aE3"}), {"73", 3, 3}},
      {"int", FT_INT, 8, 8, "", KeysOf({"12a./e5"}), {"125", 4, 4}},
      {"int takes one minus anywhere", FT_INT, 8, 8, "", KeysOf({"5--"}), {"5-", 3, 3}},
      {"long", FT_LONG, 12, 11, "", KeysOf({"-2147483648"}), {"-2147483648", 12, 12}},
      {"long refuses the exponent", FT_LONG, 8, 8, "", KeysOf({"1e5"}), {"15", 3, 3}},
      {"float", FT_FLOAT, 12, 12, "", KeysOf({"-1.5e3"}), {"-1.5e3", 7, 7}},
      {"float: one point, one exponent letter", FT_FLOAT, 12, 12, "", KeysOf({"1.5.e3E.-"}), {"1.5e3-", 7, 7}},
      {"float refuses a slash", FT_FLOAT, 12, 12, "", KeysOf({"1/2"}), {"12", 3, 3}},
      {"double", FT_DOUBLE, 12, 12, "", KeysOf({"-1e-5"}), {"-1e5", 5, 5}},
      {"string takes everything", FT_STRING, 12, 12, "", KeysOf({"a/-.eE x~"}), {"a/-.eE x~", 10, 10}},
      {"string: control code and Page Down", FT_STRING, 12, 12, "", KeysOf({1, -81, 255}), {"\x01\xAF\xFF", 4, 4}},
      {"string refuses a code whose low byte is 0", FT_STRING, 12, 12, "", KeysOf({256, -256, "a"}), {"a", 2, 2}},
      {"number refuses Page Down and control codes", FT_INT, 8, 8, "", KeysOf({-81, 1, 127, "1"}), {"1", 2, 2}},
      {"date refuses Page Down", FT_DATE, 8, 8, "", KeysOf({-81, "1"}), {"1", 2, 2}},
      {"no key does nothing", FT_INT, 8, 8, "12", KeysOf({0, 0}), {"12", 1, 1}},
      {"a leaving key changes nothing", FT_STRING, 8, 8, "ab",
       KeysOf({FK_TAB, FK_ENTER, FK_ESC, FK_UP, FK_DOWN, FK_SHIFT_TAB}), {"ab", 1, 1}},
      {"insert in the middle", FT_STRING, 8, 8, "abc", KeysOf({FK_RIGHT, "XY"}), {"aXYbc", 4, 4}},
      {"unnamed extended key refused in a number", FT_DOUBLE, 8, 8, "", KeysOf({-59, "2"}), {"2", 2, 2}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The same Field is set up again for each case. setUp resets text, cursor, marks and insert
    // mode, so the cases do not depend on their order in the table.
    make(c.type, c.width, c.maxLen, c.shown);
    press(c.script);
    expectState(c.expected);
  }
}

struct MarkCase {
  const char* name;
  FieldType type;
  const char* shown;
  Keys script;
  std::string text;
  // The first three are flags, -1 when the text is marked as holding such a character and 0 when
  // not. slashes is a real count, because a date may hold two.
  std::int16_t minus, point, exponent, slashes;
};

class Marks : public FieldEditTest {};

// The marks decide whether another minus, point, exponent letter or slash is accepted. They have
// to follow each way a character can leave the text, or a deleted point could never be typed
// again.
TEST_F(Marks, FollowTypingDeletionAndOverwrite) {
  // Deleting the first minus of "-1E-05" clears the flag although the exponent's sign remains, so
  // a typed minus is accepted and gives "1E-05-". With the cursor on the point of "1.5" in
  // overwrite mode, a new point is taken despite the flag, because it replaces the old one. A
  // slash over a slash likewise leaves the count at 2.
  const MarkCase cases[] = {
      {"float: point typed", FT_FLOAT, "", KeysOf({"1.5"}), "1.5", 0, -1, 0, 0},
      {"float: Backspace over the point frees it", FT_FLOAT, "", KeysOf({"1.", FK_BACKSPACE, "5."}),
       "15.", 0, -1, 0, 0},
      {"float: Delete of the point frees it", FT_FLOAT, "", KeysOf({"1.5", FK_HOME, FK_RIGHT, FK_DELETE}),
       "15", 0, 0, 0, 0},
      {"float: 'E' after 'e' refused", FT_FLOAT, "", KeysOf({"1e5E"}), "1e5", 0, 0, -1, 0},
      {"float: deleting 'e' frees 'E'", FT_FLOAT, "", KeysOf({"1e", FK_BACKSPACE, "E5"}), "1E5", 0, 0, -1, 0},
      {"int: minus deleted and typed again", FT_INT, "-5", KeysOf({FK_DELETE, "-"}), "-5", -1, 0, 0, 0},
      {"int: overwriting the minus frees it", FT_INT, "-5", KeysOf({FK_INSERT, "3", FK_INSERT, FK_END, "-"}),
       "35-", -1, 0, 0, 0},
      {"int: overwrite clears without a new mark", FT_INT, "-5", KeysOf({FK_INSERT, "3"}), "35", 0, 0, 0, 0},
      {"double -1E-05 refuses another minus", FT_DOUBLE, "-1E-05", KeysOf({FK_END, "-"}),
       "-1E-05", -1, 0, -1, 0},
      {"double: one of two minus signs deleted", FT_DOUBLE, "-1E-05", KeysOf({FK_DELETE, FK_END, "-"}),
       "1E-05-", -1, 0, -1, 0},
      {"double: point overwritten by a point", FT_DOUBLE, "1.5", KeysOf({FK_RIGHT, FK_INSERT, "."}),
       "1.5", 0, -1, 0, 0},
      {"date: third slash refused", FT_DATE, "7/3/94", KeysOf({FK_END, "/"}), "7/3/94", 0, 0, 0, 2},
      {"date: a deleted slash may be typed again", FT_DATE, "7/3/94",
       KeysOf({FK_RIGHT, FK_DELETE, "/", "/"}), "7/3/94", 0, 0, 0, 2},
      {"date: Backspace of a slash", FT_DATE, "7/3/94", KeysOf({FK_RIGHT, FK_RIGHT, FK_BACKSPACE}),
       "73/94", 0, 0, 0, 1},
      {"date: slash overwritten by a digit", FT_DATE, "7/3/94", KeysOf({FK_RIGHT, FK_INSERT, "1"}),
       "713/94", 0, 0, 0, 1},
      {"date: slash overwritten by a slash", FT_DATE, "7/3/94", KeysOf({FK_RIGHT, FK_INSERT, "/"}),
       "7/3/94", 0, 0, 0, 2},
      {"a put into a full text sets no mark", FT_LONG, "12345678", KeysOf({"-"}), "12345678", 0, 0, 0, 0},
      {"a refused deletion clears nothing", FT_INT, "-5", KeysOf({FK_BACKSPACE}), "-5", -1, 0, 0, 0},
      {"Delete behind the end clears nothing", FT_INT, "", KeysOf({"5-", FK_END, FK_DELETE}), "5-", -1, 0, 0, 0},
      {"string: no marks at all", FT_STRING, "", KeysOf({"-.e/"}), "-.e/", 0, 0, 0, 0},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The maximum length of 8 is what makes "12345678" a full text. The minus typed into it is
    // allowed by the type but finds no room, so it must not set the flag.
    make(c.type, 10, 8, c.shown);
    press(c.script);
    EXPECT_EQ(text(), c.text);
    EXPECT_EQ(field.hasMinus, c.minus);
    EXPECT_EQ(field.hasPoint, c.point);
    EXPECT_EQ(field.hasExponent, c.exponent);
    EXPECT_EQ(field.slashCount, c.slashes);
  }
}

class InsertAndOverwrite : public FieldEditTest {};

// Covers the border between the last character and the place behind it. In a field of width and
// length 2, End on "12" gives position 3 in column 2. Overwriting lengthens a text only while the
// position is at most maxLength: "wxyz!" over "ab" with length 4 stores "wxyz" and refuses '!' at
// position 5.
TEST_F(InsertAndOverwrite, AtTheEndsOfAShortField) {
  const KeyCase cases[] = {
      {"insert into a full text at its end", FT_INT, 2, 2, "12", KeysOf({FK_END, "3"}), {"12", 3, 2}},
      {"insert into a full text at its start", FT_INT, 2, 2, "12", KeysOf({"3"}), {"12", 1, 1}},
      {"overwrite behind position maxLength", FT_INT, 2, 2, "12", KeysOf({FK_END, FK_INSERT, "3"}), {"12", 3, 2}},
      {"overwrite the first character", FT_INT, 2, 2, "12", KeysOf({FK_INSERT, "3"}), {"32", 2, 2}},
      {"overwrite the last character", FT_INT, 2, 2, "12", KeysOf({FK_RIGHT, FK_INSERT, "9", "8"}), {"19", 3, 2}},
      {"overwrite behind the end lengthens", FT_INT, 4, 4, "12", KeysOf({FK_END, FK_INSERT, "3"}), {"123", 4, 4}},
      {"overwrite into an empty text", FT_STRING, 4, 4, "", KeysOf({FK_INSERT, "ab"}), {"ab", 3, 3}},
      {"overwrite runs on to maxLength", FT_STRING, 3, 4, "ab", KeysOf({FK_INSERT, "wxyz!"}), {"wxyz", 5, 3}},
      {"Insert twice is insert again", FT_STRING, 4, 4, "ab", KeysOf({FK_INSERT, FK_INSERT, "c"}), {"cab", 2, 2}},
      {"insert fills to maxLength", FT_STRING, 8, 4, "", KeysOf({"abcdef"}), {"abcd", 5, 5}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    make(c.type, c.width, c.maxLen, c.shown);
    press(c.script);
    expectState(c.expected);
  }
}

TEST_F(InsertAndOverwrite, InsertTogglesTheModeAndTheCursorShape) {
  make(FT_STRING, 4, 4, "ab");
  press(KeysOf({FK_INSERT}));
  EXPECT_EQ(field.insertMode, 0);
  EXPECT_EQ(con::cursorShape(), con::kSolidCursor);
  press(KeysOf({FK_INSERT}));
  // Switching back on must restore exactly -1, the value setUp starts with, and not just any
  // non-zero value.
  EXPECT_EQ(field.insertMode, -1);
  EXPECT_EQ(con::cursorShape(), con::kNormalCursor);
}

struct WindowCase {
  const char* name;
  std::int16_t width, maxLen;
  const char* shown;
  Keys script;
  Expected expected;
  // Holds exactly `width` characters, blanks included, since it is compared with all the cells of
  // the window.
  std::string window;
};

// No letter occurs twice, so a window that is off by one place can't look right by chance. Its 52
// letters cover the longest script, which types 51.
const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

std::string Letters(int count) { return kAlphabet.substr(0, static_cast<std::size_t>(count)); }

class Scrolling : public FieldEditTest {};

TEST_F(Scrolling, TheWindowFollowsTheCursor) {
  // The temporary string behind c_str() lives until KeysOf has returned, and by then Part has
  // copied its characters into codes.
  const auto typed = [](int count) { return KeysOf({Letters(count).c_str()}); };
  // With 45 letters in 40 cells the cursor is at position 46, column 40, so the window starts at
  // index 6 and shows 39 letters and a blank. In "abcdefg" with width 5, End and four Lefts give
  // position 4, column 1. Backspace then removes 'c' and moves the start from index 3 to 2, so the
  // window still reads "defg ".
  const WindowCase cases[] = {
      {"39 characters fill the window but its last cell", 40, 50, "", typed(39),
       {Letters(39), 40, 40}, Letters(39) + " "},
      {"45 characters scroll six places", 40, 50, "", typed(45),
       {Letters(45), 46, 40}, Letters(45).substr(6) + " "},
      {"the 51st character is refused", 40, 50, "", typed(51), {Letters(50), 51, 40},
       Letters(50).substr(11) + " "},
      {"Home shows the start", 40, 50, "", typed(50) + KeysOf({FK_HOME}), {Letters(50), 1, 1},
       Letters(40)},
      {"End shows the last 39 and the cursor cell", 40, 50, "", typed(50) + KeysOf({FK_HOME, FK_END}),
       {Letters(50), 51, 40}, Letters(50).substr(11) + " "},
      {"End in a short text", 40, 50, "abc", KeysOf({FK_END}), {"abc", 4, 4}, "abc" + std::string(37, ' ')},
      {"End with width 5", 5, 10, "abcdefg", KeysOf({FK_END}), {"abcdefg", 8, 5}, "defg "},
      {"Left inside the window", 5, 10, "abcdefg", KeysOf({FK_END}) + Repeat(FK_LEFT, 4),
       {"abcdefg", 4, 1}, "defg "},
      {"Left at the window's edge scrolls", 5, 10, "abcdefg", KeysOf({FK_END}) + Repeat(FK_LEFT, 5),
       {"abcdefg", 3, 1}, "cdefg"},
      {"Right at the window's edge scrolls", 5, 10, "abcdefg", Repeat(FK_RIGHT, 5),
       {"abcdefg", 6, 5}, "bcdef"},
      {"Right stops one behind the end", 5, 10, "abcdefg", Repeat(FK_RIGHT, 9),
       {"abcdefg", 8, 5}, "defg "},
      {"Backspace at the window's edge scrolls back", 5, 10, "abcdefg",
       KeysOf({FK_END}) + Repeat(FK_LEFT, 4) + KeysOf({FK_BACKSPACE}), {"abdefg", 3, 1}, "defg "},
      {"Backspace inside the window", 5, 10, "abcdefg", KeysOf({FK_END, FK_BACKSPACE}),
       {"abcdef", 7, 4}, "def  "},
      {"Delete pulls the rest in", 5, 10, "abcdefg", KeysOf({FK_DELETE}), {"bcdefg", 1, 1}, "bcdef"},
      {"typing at the edge of a scrolled window", 5, 10, "abcdefg", KeysOf({FK_END, "hi"}),
       {"abcdefghi", 10, 5}, "fghi "},
      {"insert in a scrolled window", 5, 10, "abcdefg", KeysOf({FK_END, FK_LEFT, FK_LEFT, "X"}),
       {"abcdeXfg", 7, 4}, "deXfg"},
      {"window wider than the text", 10, 3, "", KeysOf({"abcd"}), {"abc", 4, 4}, "abc       "},
      {"one-cell window", 1, 5, "abc", KeysOf({FK_RIGHT, FK_RIGHT}), {"abc", 3, 1}, "c"},
      {"one-cell window at the end", 1, 5, "abc", KeysOf({FK_END}), {"abc", 4, 1}, " "},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    make(FT_STRING, c.width, c.maxLen, c.shown);
    press(c.script);
    expectState(c.expected);
    EXPECT_EQ(window(), c.window);
  }
}

TEST_F(Scrolling, CursorMovesInsideTheWindowDoNotRedraw) {
  make(FT_STRING, 5, 10, "abcdefg");
  press(KeysOf({FK_END}));
  DirectText(kX, kY, '#', 0x4F);  // a mark that only a redraw would remove
  // editField is called directly because press would check the window against the text after each
  // key, and the mark would fail that check.
  field.editField(FK_LEFT);
  field.editField(FK_LEFT);
  field.editField(FK_RIGHT);
  EXPECT_EQ(con::MemoryConsole::charAt(kX, kY), '#');
  // End put the cursor in column 5; two steps left and one right bring it to column 4. The console
  // cursor has to follow even though nothing is drawn.
  EXPECT_EQ(con::wherex(), kX + 4);
}

class Deletion : public FieldEditTest {};

// Backspace needs a character before the cursor and Delete one under it; otherwise text and cursor
// stay as they are. The scripts with four deletions on "abc" run one past the last character to
// show that. Deleting the last character leaves the cursor at position 3, now behind "ab".
TEST_F(Deletion, RemovesTheCharacterBeforeOrUnderTheCursor) {
  const KeyCase cases[] = {
      {"Backspace at position 1", FT_STRING, 8, 8, "abc", KeysOf({FK_BACKSPACE}), {"abc", 1, 1}},
      {"Delete behind the last character", FT_STRING, 8, 8, "abc", KeysOf({FK_END, FK_DELETE}), {"abc", 4, 4}},
      {"Backspace in an empty text", FT_STRING, 8, 8, "", KeysOf({FK_BACKSPACE}), {"", 1, 1}},
      {"Delete in an empty text", FT_STRING, 8, 8, "", KeysOf({FK_DELETE}), {"", 1, 1}},
      {"Backspace behind the end", FT_STRING, 8, 8, "abc", KeysOf({FK_END, FK_BACKSPACE}), {"ab", 3, 3}},
      {"Backspace in the middle", FT_STRING, 8, 8, "abc", KeysOf({FK_RIGHT, FK_RIGHT, FK_BACKSPACE}), {"ac", 2, 2}},
      {"Delete in the middle", FT_STRING, 8, 8, "abc", KeysOf({FK_RIGHT, FK_DELETE}), {"ac", 2, 2}},
      {"Delete the last character", FT_STRING, 8, 8, "abc", KeysOf({FK_END, FK_LEFT, FK_DELETE}), {"ab", 3, 3}},
      {"Delete everything", FT_STRING, 8, 8, "abc", Repeat(FK_DELETE, 4), {"", 1, 1}},
      {"Backspace everything", FT_STRING, 8, 8, "abc", KeysOf({FK_END}) + Repeat(FK_BACKSPACE, 4), {"", 1, 1}},
      {"Left at position 1", FT_STRING, 8, 8, "abc", KeysOf({FK_LEFT}), {"abc", 1, 1}},
      {"Right behind the last character", FT_STRING, 8, 8, "abc", KeysOf({FK_END, FK_RIGHT}), {"abc", 4, 4}},
      {"Right in an empty text", FT_STRING, 8, 8, "", KeysOf({FK_RIGHT}), {"", 1, 1}},
      {"Home and End in an empty text", FT_STRING, 8, 8, "", KeysOf({FK_END, FK_HOME}), {"", 1, 1}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    make(c.type, c.width, c.maxLen, c.shown);
    press(c.script);
    expectState(c.expected);
  }
}

class Manipulate : public FieldEditTest {};

struct ActionCase {
  const char* name;
  // The result is -1 when the action was carried out and 0 when there was nothing to do. It does
  // not tell whether the window was drawn: a step left inside the window gives -1 without a
  // redraw.
  std::int16_t value, action, result;
  bool redraws;
};

TEST_F(Manipulate, ReportsWhetherItActed) {
  const ActionCase cases[] = {
      {"put", 'x', MF_PUT, -1, true},
      {"delete back", 0, MF_DELETE_BACK, -1, true},
      {"delete here behind the end", 0, MF_DELETE_HERE, 0, false},
      {"left inside the window", 0, MF_LEFT, -1, false},
      {"right behind the end", 0, MF_RIGHT, 0, false},
      {"action 0 only redraws", 0, 0, -1, true},
      {"action 6 only redraws", 0, 6, -1, true},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.name);
    make(FT_STRING, 5, 8, "ab");
    press(KeysOf({FK_END}));
    // A mark in the window that only a redraw removes.
    if (c.redraws) DirectText(kX, kY, '#', 0x4F);
    EXPECT_EQ(field.manipulateField(c.value, c.action), c.result);
    // A mark that is still there would break the window check, so this line is what proves the
    // redraw. Cases that don't redraw get no mark for the same reason. No other call comes in
    // between, so manipulateField itself must have placed the console cursor.
    expectInvariants("after the action");
  }
}

class KeyLoop : public FieldEditTest {};

TEST_F(KeyLoop, GetFieldActionRestsUntilAKeyWaits) {
  const Keys script = KeysOf({"12", FK_LEFT, "3", FK_TAB});
  GatedKeys gated(script);
  // Declared after `gated` and so destroyed before it, while the gated backend still exists.
  const Reinstall guard{console};
  con::installBackend(&gated);
  // make can't be used here, as it would install the plain console over the gated one.
  ASSERT_EQ(field.setUp(bound.of(FT_INT), kX, kY, 6, 6, 15, 0, FT_INT, nullptr), 0);
  EXPECT_EQ(field.getFieldAction(), FK_TAB);
  EXPECT_FALSE(gated.spun);
  // One wait for each of the five codes. The text below follows from them: "12", one step left to
  // position 2, then '3' inserted there gives "132", and Tab ends the loop.
  EXPECT_EQ(gated.waits, static_cast<int>(script.size()));
  EXPECT_STREQ(field.returnEditBuffer(), "132");
}

TEST_F(KeyLoop, UserInputAnswersAtOnce) {
  GatedKeys gated(KeysOf({"7"}));
  const Reinstall guard{console};
  con::installBackend(&gated);
  // One poll and no wait: the '7' in the script is not delivered and the answer is FK_NONE. The
  // field was never set up, so reading a key does not depend on an edit buffer.
  EXPECT_EQ(field.userInput(), FK_NONE);
  EXPECT_EQ(gated.waits, 0);
  EXPECT_EQ(gated.polls, 1);
}

// Character 255 must come through as 255 and not as -1, or it would look like an extended key. An
// empty queue gives FK_NONE.
TEST_F(KeyLoop, UserInputGivesExtendedKeysAsNegativeScanCodes) {
  console.pushKeys({'a', FK_HOME, FK_DELETE, -81, 255});
  EXPECT_EQ(field.userInput(), 'a');
  EXPECT_EQ(field.userInput(), FK_HOME);
  EXPECT_EQ(field.userInput(), FK_DELETE);
  EXPECT_EQ(field.userInput(), -81);
  EXPECT_EQ(field.userInput(), 255);
  EXPECT_EQ(field.userInput(), FK_NONE);
}

struct LeaveCase {
  const char* name;
  std::int16_t key;
};

// The script turns "ab" into "abc", goes Home, switches to overwrite and replaces 'a' with 'x',
// which gives "xbc". The loop has to stop at the leaving key, so exactly the two codes pushed
// behind it remain.
TEST_F(KeyLoop, EndsOnTheFirstLeavingKeyAndReturnsIt) {
  const LeaveCase cases[] = {
      {"Tab", FK_TAB}, {"Enter", FK_ENTER}, {"Esc", FK_ESC},
      {"Up", FK_UP},   {"Down", FK_DOWN},   {"Shift-Tab", FK_SHIFT_TAB},
  };
  for (const LeaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    make(FT_STRING, 8, 8, "ab");
    console.pushKeys({FK_END, 'c', FK_HOME, FK_INSERT, 'x'});
    console.pushKey(c.key);
    console.pushKeys({'z', FK_TAB});  // must stay unread
    EXPECT_EQ(field.getFieldAction(), c.key);
    EXPECT_EQ(text(), "xbc");
    EXPECT_EQ(console.keysLeft(), 2u);
    expectInvariants("after leaving");
    // Runs after the checks because the 'z' edits the text. Without it, the next case could read
    // this 'z' and Tab before its own script.
    field.getFieldAction();  // takes the rest of the script
  }
}

// Entering and leaving must not edit anything: the text isn't cleared by the first key and the
// cursor stays at position 1.
TEST_F(KeyLoop, TabAloneLeavesTheTextUnchanged) {
  make(FT_DATE, 10, 10, "7/3/94");
  console.pushKeys({FK_TAB});
  EXPECT_EQ(field.getFieldAction(), FK_TAB);
  EXPECT_EQ(text(), "7/3/94");
  EXPECT_EQ(field.editPos, 1);
}

}  // namespace
