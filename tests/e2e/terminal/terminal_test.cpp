// How arv meets the terminal it is started in: the line drawing of the box borders on each
// kind of terminal, and terminals it cannot use.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/harness/session.h"

namespace {

using harness::Key;
using harness::Session;
using Env = std::vector<std::pair<std::string, std::string>>;

// The locale of a run, whatever the test's own environment says.
Env locale(const std::string& lang) {
  return {{"LANG", lang}, {"LC_ALL", ""}, {"LC_CTYPE", ""}};
}

struct Terminal {
  const char* name;
  const char* term;
  const char* lang;
  bool utf8_console;  // the emulator, like the Linux console in UTF-8 mode, has no VT100 set
};

// The title box's frame (rows 5 to 13, columns 10 to 68) and, after it, the main menu drawn.
TEST(LineDrawing, BordersAreLinesOnEveryTerminal) {
  const Terminal terminals[] = {
      {"Linux console, UTF-8", "linux", "C.UTF-8", true},
      {"VT220, no locale", "vt220", "C", false},
      {"screen, UTF-8", "screen", "C.UTF-8", false},
      {"tmux, UTF-8", "tmux-256color", "C.UTF-8", false},
      {"xterm, UTF-8", "xterm", "C.UTF-8", false},
  };
  for (const Terminal& t : terminals) {
    SCOPED_TRACE(t.name);
    auto s = Session::start({.term = t.term,
                             .env = locale(t.lang),
                             .data_files = true,
                             .utf8_console = t.utf8_console});
    ASSERT_TRUE(s.wait_for("Press ANY KEY to Continue"));
    EXPECT_EQ(s.text(5, 10, 2), "┌─");
    EXPECT_EQ(s.text(5, 67, 2), "─┐");
    EXPECT_EQ(s.text(6, 10, 1), "│");
    EXPECT_EQ(s.text(6, 68, 1), "│");
    EXPECT_EQ(s.text(13, 10, 2), "└─");
    EXPECT_EQ(s.text(13, 67, 2), "─┘");
    s.press(Key::Enter);
    EXPECT_TRUE(s.wait_for_at(0, 0, "Command:"));
  }
}

struct Refusal {
  const char* term;
  const char* message;
};

// A terminal that cannot show a screen is refused before anything is drawn, in one line on
// standard error, with exit status 1.
TEST(Refused, TerminalsWithoutAScreen) {
  const Refusal cases[] = {
      {"dumb",
       "arv: This terminal (TERM=dumb) cannot move the cursor; arv needs a screen terminal such "
       "as xterm, linux or vt220."},
      {"lpr", "arv: This terminal (TERM=lpr) cannot move the cursor;"},
      {"no-such-terminal", "arv: Cannot start the terminal (TERM=no-such-terminal)."},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.term);
    auto s = Session::start({.term = c.term, .cols = 132, .data_files = true});
    EXPECT_EQ(s.wait_exit(), 1);
    EXPECT_TRUE(s.wait_for(c.message)) << s.dump();
    EXPECT_EQ(s.screen().find("Press ANY KEY"), std::string::npos);
  }
}

}  // namespace
