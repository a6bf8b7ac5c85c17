// A form's lists, drawing and ownership, and each of its allocations failing.
#include "toolkit/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/alloc_failure.h"
#include "tests/toolkit/screen_fixture.h"
#include "toolkit/scrntitl.h"

namespace {

using con::MemoryConsole;
using namespace screen_test;

// restoreBG returns 0 when there is no saved screen to put back.
TEST_F(ScreenTest, ANewFormHasEmptyListsAndNothingSaved) {
  Screen form;
  EXPECT_EQ(form.returnFContain()->getnum(), 0);
  EXPECT_EQ(form.returnTContain()->getnum(), 0);
  EXPECT_NE(form.returnFContain(), form.returnTContain());
  EXPECT_EQ(form.restoreBG(), 0);
}

// addField allocates the field, its edit buffer and the list node in that order, and the failing
// allocation's number is also the code returned. Codes 1 and 2 have a second meaning each, a null
// variable and a refused set-up, so the code alone does not tell the causes apart.
TEST_F(ScreenTest, AddFieldReportsEveryRefusalAndLeavesTheFormUnchanged) {
  struct Case {
    const char* name;
    long failingAllocation;  // 0 for none
    bool nullVariable;
    std::int16_t width;
    std::int16_t expected;
  };
  const Case cases[] = {
      {"added", 0, false, 10, 0},
      {"null variable", 0, true, 10, 1},
      {"width 0, refused by set-up", 0, false, 0, 2},
      {"no memory for the field", 1, false, 10, 1},
      {"no memory for the edit buffer", 2, false, 10, 2},
      {"no memory for the list node", 3, false, 10, 3},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Screen form;
    ASSERT_EQ(form.addField(texts[0], 0, 0, 10, 15, 15, 1, FT_STRING, nullptr), 0);
    ASSERT_EQ(form.addField(texts[1], 0, 1, 10, 15, 15, 1, FT_STRING, nullptr), 0);
    TWOWAYLL* fields = form.returnFContain();
    // Going back to the first node makes the place of the new field visible: it lands between the
    // two others, giving texts 0, 2, 1. It also gives the node that must still be current after a
    // refusal.
    DYNSTRUCT* first = fields->settostart();
    std::int16_t code;
    {
      // The planned failure covers this one call and ends with the block, before the results are
      // examined.
      ScopedAllocFailure failure(row.failingAllocation);
      code = form.addField(row.nullVariable ? nullptr : texts[2], 0, 2, row.width, 15, 15, 1,
                           FT_STRING, nullptr);
    }
    EXPECT_EQ(code, row.expected);
    if (row.expected == 0) {
      EXPECT_EQ(fields->getnum(), 3);
      EXPECT_EQ(currentIndex(fields), 1) << "placed after the current field and made current";
      EXPECT_EQ(variablesOf(form), (std::vector<void*>{texts[0], texts[2], texts[1]}));
      EXPECT_NE(fieldAt(form, 1)->returnEditBuffer(), nullptr);
    } else {
      EXPECT_EQ(fields->getnum(), 2);
      EXPECT_EQ(fields->getcurrentpos(), first);
      EXPECT_EQ(variablesOf(form), (std::vector<void*>{texts[0], texts[1]}));
    }
  }
}

// The codes differ from those of addField: -1 when the title itself cannot be allocated, but again
// 3 for the list node. The first title stays in the list either way.
TEST_F(ScreenTest, AddTitleReportsEveryRefusal) {
  struct Case {
    const char* name;
    long failingAllocation;
    std::int16_t expected;
  };
  const Case cases[] = {
      {"added", 0, 0},
      {"no memory for the title", 1, -1},
      {"no memory for the list node", 2, 3},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Screen form;
    ASSERT_EQ(form.addTitle("first", 0, 0, 15, 1), 0);
    std::int16_t code;
    {
      ScopedAllocFailure failure(row.failingAllocation);
      code = form.addTitle("second", 0, 1, 15, 1);
    }
    EXPECT_EQ(code, row.expected);
    EXPECT_EQ(form.returnTContain()->getnum(), row.expected == 0 ? 2 : 1);
  }
}

// The title "TT" starts at column 2 inside the first field, so the order of drawing decides what
// is seen: "7    " becomes "7 TT ". A colour byte is background times 16 plus foreground, so 15 on
// 1 gives 0x1F, 0 on 7 gives 0x70 and 14 on 4 gives 0x4E.
TEST_F(ScreenTest, ShowDrawsEveryFieldAndThenEveryTitleOverThem) {
  Screen form;
  std::int16_t first = 7;
  std::int16_t second = -42;
  ASSERT_EQ(form.addField(&first, 0, 3, 5, 6, 15, 1, FT_INT, nullptr), 0);
  ASSERT_EQ(form.addField(&second, 10, 3, 5, 6, 14, 4, FT_INT, nullptr), 0);
  ASSERT_EQ(form.addTitle("TT", 2, 3, 0, 7), 0);
  ASSERT_EQ(form.addTitle("Prompt", 20, 3, 15, 0), 0);
  // After the additions the last nodes are already current. Rewinding both lists makes the final
  // index 1 a result of show, which walks each list and stops on its last node.
  form.returnFContain()->settostart();
  form.returnTContain()->settostart();

  form.show();
  EXPECT_EQ(rowText(0, 3, 5), "7 TT ");
  EXPECT_EQ(MemoryConsole::colourAt(0, 3), 0x1F);
  EXPECT_EQ(MemoryConsole::colourAt(2, 3), 0x70) << "the title shows over the field";
  EXPECT_EQ(MemoryConsole::colourAt(4, 3), 0x1F);
  EXPECT_EQ(rowText(10, 3, 5), "-42  ");
  EXPECT_EQ(MemoryConsole::colourAt(14, 3), 0x4E);
  EXPECT_EQ(rowText(20, 3, 6), "Prompt");
  EXPECT_EQ(currentIndex(form.returnFContain()), 1);
  EXPECT_EQ(currentIndex(form.returnTContain()), 1);

  first = 8;
  form.show();
  EXPECT_EQ(MemoryConsole::charAt(0, 3), '8') << "each show reads the bound variable again";
}

TEST_F(ScreenTest, BlankEmptiesEveryFieldAndKeepsTheCurrentField) {
  Screen form;
  addFourTextFields(form);
  ASSERT_EQ(form.addTitle("Name", 0, 2, 15, 0), 0);
  form.show();
  // This has to follow show, which leaves the last field current. Index 1 is neither end of the
  // list, so a walk that did not put the node back would be noticed.
  form.returnFContain()->setbypointer(nodesOf(form.returnFContain())[1]);
  // The fourth field's cursor goes to cell 2, so that its return to cell 1 can be seen.
  fieldAt(form, 3)->manipulateField(0, MF_RIGHT);

  form.blank();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("field " + std::to_string(i));
    EXPECT_EQ(rowText(10, 2 + i, 10), "          ");
    EXPECT_EQ(MemoryConsole::colourAt(10, 2 + i), 0x1F);
    EXPECT_STREQ(fieldAt(form, i)->returnEditBuffer(), "");
    EXPECT_EQ(fieldAt(form, i)->cursorCol, 1);
  }
  EXPECT_EQ(rowText(0, 2, 4), "Name") << "titles are not touched";
  EXPECT_EQ(currentIndex(form.returnFContain()), 1);
  EXPECT_STREQ(texts[0], "abcdefgh") << "blank writes nothing back";
}

// A field that notes its destruction.
class TrackedField : public Field {
 public:
  TrackedField(char name, std::string* log, char* text)
      : Field(text, 0, 0, 5, 10, 15, 1, FT_STRING, nullptr), name(name), log(log) {}
  // The form deletes its fields through base pointers, so this runs only because the base
  // destructor is virtual.
  ~TrackedField() override { *log += name; }

 private:
  char name;
  std::string* log;
};

// A title that notes its destruction.
class TrackedTitle : public ScreenTitle {
 public:
  TrackedTitle(char name, std::string* log) : ScreenTitle("t", 0, 0, 15, 0), name(name), log(log) {}
  ~TrackedTitle() override { *log += name; }

 private:
  char name;
  std::string* log;
};

// Each list is emptied from its last node to its first, and titles go before fields, hence "yxba".
// A letter that appeared twice would mean a double delete. The plain field and title write nothing
// to the log.
TEST_F(ScreenTest, DestroyingAFormDestroysItsTitlesAndThenItsFieldsEachOnce) {
  std::string log;
  // The form is held and deleted through its base class, which tests the virtual destructor of
  // Screen too.
  ANYOBJECT* object = new Screen;
  auto* form = static_cast<Screen*>(object);
  ASSERT_EQ(form->addField(texts[0], 0, 0, 5, 10, 15, 1, FT_STRING, nullptr), 0);
  ASSERT_EQ(form->addTitle("plain", 0, 1, 15, 1), 0);
  ASSERT_NE(form->returnFContain()->insertitem(new TrackedField('a', &log, texts[1]), 0), nullptr);
  ASSERT_NE(form->returnFContain()->insertitem(new TrackedField('b', &log, texts[2]), 0), nullptr);
  ASSERT_NE(form->returnTContain()->insertitem(new TrackedTitle('x', &log), 0), nullptr);
  ASSERT_NE(form->returnTContain()->insertitem(new TrackedTitle('y', &log), 0), nullptr);
  ASSERT_EQ(form->storeBG(80, 25), -1);
  // The current field is moved to the start to show that destruction does not depend on it.
  form->returnFContain()->settostart();

  delete object;
  EXPECT_EQ(log, "yxba");
}

// One whole form built and run with one planned allocation failure: what
// each step reported and which of its allocations failed.
class WholeFormRun {
 public:
  WholeFormRun(MemoryConsole& console, long failingCall)
      : console(console), failingCall(failingCall) {}

  // The order of the steps fixes both their indexes and the numbers of their allocations, and
  // expectOutcome relies on the indexes. The background is stored before show, so the saved screen
  // is the cleared one without the heading.
  void run() {
    con::clrscr();
    AllocFailure::failAt(failingCall);
    Screen form;
    step(Kind::Title, form.addTitle("Heading", 0, 0, 15, 1));
    step(Kind::Field, form.addField(&count, 10, 2, 6, 6, 15, 1, FT_INT, nullptr));
    step(Kind::Title, form.addTitle("Name", 0, 3, 15, 1));
    step(Kind::Field, form.addField(name, 10, 3, 10, 15, 15, 1, FT_STRING, nullptr));
    step(Kind::Field, form.addField(&ratio, 10, 4, 10, 12, 15, 1, FT_DOUBLE, nullptr));
    step(Kind::Background, form.storeBG(80, 25));
    form.show();
    headingShown = MemoryConsole::charAt(0, 0) == 'H';
    // The fields' texts, not the variables, are what Enter writes back.
    count = 0;
    std::strcpy(name, "gone");
    ratio = 0;
    // One failure can cost at most one field, so at least two remain for Tab to move between and
    // Enter to write.
    console.pushKeys({FK_TAB, FK_ENTER});
    activated = form.activate();
    restored = form.restoreBG();
    // Read last, so that an allocation made by show or activate would be counted too and break the
    // sums in expectOutcome.
    allocations = AllocFailure::count();
  }

  // Each step reported the failure that fell into it, and the form ran
  // with whatever it could be given.
  void expectOutcome() const {
    int failedSteps = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      failedSteps += steps[i].failedAllocation != 0 ? 1 : 0;
      EXPECT_EQ(steps[i].result, expectedResult(steps[i])) << "step " << i;
    }
    // A number beyond the allocations made hits nothing, and then no step may have failed.
    const bool planned = failingCall >= 1 && failingCall <= allocations;
    EXPECT_EQ(failedSteps, planned ? 1 : 0) << "every allocation belongs to a step";
    EXPECT_EQ(activated, FK_ENTER);
    // The variables were cleared after show, so each has its old value again only if its field
    // exists and Enter wrote it. The indexes 1, 3 and 4 are the field steps in run.
    EXPECT_EQ(count == 5, stepSucceeded(1));
    EXPECT_EQ(std::strcmp(name, "abc") == 0, stepSucceeded(3));
    EXPECT_EQ(ratio == 2.5, stepSucceeded(4));
    EXPECT_EQ(restored, stepSucceeded(5) ? -1 : 0);
    EXPECT_EQ(headingShown, stepSucceeded(0));
    if (restored == -1) {
      EXPECT_EQ(MemoryConsole::charAt(0, 0), ' ') << "the screen as it was saved";
    }
  }

  long allocations = 0;  // nothrow allocations the whole run made

 private:
  enum class Kind { Title, Field, Background };
  struct Step {
    Kind kind;
    std::int16_t result;
    long failedAllocation;  // which of the step's allocations failed, 0 for none
  };

  // The form's call is evaluated as an argument, so its allocations are already counted here. If
  // call 4 fails, the first title has used 1 and 2, countBefore is 2, and the failure is the
  // second allocation of the field, its edit buffer; addField must return 2.
  void step(Kind kind, std::int16_t result) {
    const long countAfter = AllocFailure::count();
    long failedAllocation = 0;
    if (failingCall > countBefore && failingCall <= countAfter) {
      failedAllocation = failingCall - countBefore;
    }
    steps.push_back({kind, result, failedAllocation});
    countBefore = countAfter;
  }

  // A title allocates itself and then its node; a field itself, its edit
  // buffer and its node; the saved screen its buffer.
  static std::int16_t expectedResult(const Step& s) {
    switch (s.kind) {
      case Kind::Title:
        return s.failedAllocation == 0 ? 0 : s.failedAllocation == 1 ? -1 : 3;
      case Kind::Field:
        return static_cast<std::int16_t>(s.failedAllocation);
      case Kind::Background:
        // storeBG reports success as -1 and failure as 0, the reverse of the add calls, where 0 is
        // success.
        return s.failedAllocation == 0 ? -1 : 0;
    }
    return -99;
  }

  bool stepSucceeded(std::size_t index) const {
    return index < steps.size() && steps[index].failedAllocation == 0;
  }

  MemoryConsole& console;
  const long failingCall;  // the nothrow call that gives null, 0 for none
  std::vector<Step> steps;
  // Starting from 0 relies on failAt beginning a new count for each run.
  long countBefore = 0;
  // These starting values are the ones expectOutcome looks for after Enter.
  std::int16_t count = 5;
  char name[16] = "abc";
  double ratio = 2.5;
  std::int16_t activated = 0;
  std::int16_t restored = 0;
  bool headingShown = false;
};

// The run without a failure gives the number of allocations, 4 + 9 + 1 = 14, and the loop then
// fails each in turn. The round with n = 15 lies past the last one and must behave like the clean
// run.
TEST_F(ScreenTest, AFailureAtEachAllocationOfAWholeFormIsReportedAndHandled) {
  WholeFormRun clean(console, 0);
  clean.run();
  clean.expectOutcome();
  ASSERT_EQ(clean.allocations, 2 * 2 + 3 * 3 + 1)
      << "two titles and three fields with their nodes, and the saved screen";

  for (long n = 1; n <= clean.allocations + 1; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    WholeFormRun run(console, n);
    run.run();
    EXPECT_EQ(AllocFailure::failed(), n <= clean.allocations);
    run.expectOutcome();
  }
}

}  // namespace
