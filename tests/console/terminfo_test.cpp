// What the launcher takes from the terminal descriptions of common
// terminals: colours, cursor shapes and the erase in colour.
#include "console/unix/terminfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

struct Description {
  const char* term;
  bool cursorStyle;              // DECSCUSR (Ss)
  const char* veryVisibleCursor;  // taken only without Ss
  const char* normalCursor;
  bool backColourErase;
};

// GoogleTest finds this overload by argument lookup and names the row by its terminal. Without it
// the parameter would be printed as raw bytes, pointer values included.
void PrintTo(const Description& row, std::ostream* out) { *out << row.term; }

const Description kDescriptions[] = {
    {"xterm-256color", true, "", "", true},
    {"tmux-256color", true, "", "", false},
    {"linux", false, "\x1b[?25h\x1b[?8c", "\x1b[?25h\x1b[?0c", true},
    {"vt100", false, "", "", false},  // no cvvis: the cursor keeps one look
};

class TerminalDescription : public ::testing::TestWithParam<Description> {
 protected:
  void SetUp() override {
    // The value is copied into savedTerm_ because a later setenv may invalidate the pointer getenv
    // gave. hadTerm_ keeps an unset TERM apart from one set to an empty string.
    const char* term = std::getenv("TERM");
    if (term != nullptr) savedTerm_ = term;
    hadTerm_ = term != nullptr;
    // The null device stands for the output, so the test needs no real terminal.
    output_ = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(output_, 0);
  }

  void TearDown() override {
    con::ReleaseTerminalDescription();
    // TearDown also runs after a failed ASSERT in SetUp, when output_ is still negative and there
    // is nothing to close.
    if (output_ >= 0) close(output_);
    if (hadTerm_) {
      setenv("TERM", savedTerm_.c_str(), 1);
    } else {
      unsetenv("TERM");
    }
  }

  int output_ = -1;

 private:
  std::string savedTerm_;
  bool hadTerm_ = false;
};

TEST_P(TerminalDescription, GivesItsTraits) {
  const Description& row = GetParam();
  ASSERT_EQ(setenv("TERM", row.term, 1), 0);
  con::TerminalTraits traits;
  std::string error;
  ASSERT_TRUE(con::LoadTerminalDescription(output_, traits, error)) << error;
  EXPECT_EQ(traits.cursorStyle, row.cursorStyle);
  EXPECT_STREQ(traits.veryVisibleCursor, row.veryVisibleCursor);
  EXPECT_STREQ(traits.normalCursor, row.normalCursor);
  EXPECT_EQ(traits.backColourErase, row.backColourErase);
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so
// "xterm-256color" becomes "xterm_256color".
INSTANTIATE_TEST_SUITE_P(Terminals, TerminalDescription, ::testing::ValuesIn(kDescriptions),
                         [](const auto& info) {
                           std::string name = info.param.term;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
