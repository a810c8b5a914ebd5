// Quit: leaving at once when nothing can be lost, otherwise one of three questions, with
// Cancel back on the Command bar and OK ending the run with status 0.
#include <gtest/gtest.h>

#include "tests/e2e/shell/arv_start.h"

namespace shell_e2e {
namespace {

constexpr const char* kNever = "Configuration has not been saved to File or Radio.";
constexpr const char* kFile = "Configuration has changed since last File Save.";
constexpr const char* kRadio = "Configuration has changed since last Radio Download.";

void quit(Session& s) {
  ASSERT_TRUE(s.wait_for_at(0, 0, "Command:"));
  choose(s, command_items(false), "Quit");
}

TEST(Quit, LeavesWithoutAQuestionWhenNothingCanBeLost) {
  struct Case {
    const char* name;
    Env env;
  } cases[] = {
      {"right after start-up", {}},
      {"saved to file and radio", {{"ARV_TEST_FLAGS", "FfRrD"}}},
      {"stale file but a clear image", {{"ARV_TEST_FLAGS", "FR"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s = start_arv({}, c.env);
    s.dismiss_title();
    quit(s);
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(s.cursor_visible());
  }
}

TEST(Quit, AsksTheRightQuestionCancelStaysOkLeaves) {
  struct Case {
    const char* flags;
    const char* question;
  } cases[] = {
      {"D", kNever},     // edited, never saved anywhere
      {"FRD", kNever},   // both stale
      {"FD", kFile},     // loaded, then edited
      {"FfRD", kRadio},  // downloaded, edited, then saved to file
      {"RD", kRadio},    // downloaded, then edited
      {"FRrD", kFile},   // file stale, radio current
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Session s = start_arv({}, {{"ARV_TEST_FLAGS", c.flags}});
    s.dismiss_title();
    ASSERT_TRUE(s.wait_for("Local Configuration Contains Data"));
    const std::string panel_row9 = ascii_row(s, 9);

    quit(s);
    ASSERT_TRUE(s.wait_for(c.question));
    EXPECT_TRUE(centred(s, 5, 10, 69, " P L E A S E   A D V I S E "));
    EXPECT_TRUE(centred(s, 8, 11, 68, c.question));
    EXPECT_TRUE(s.wait_for_at(12, 34, "Cancel"));  // the choice is drawn after the question
    EXPECT_TRUE(s.wait_for_at(0, 76, "LOOK"));
    s.press(Key::Esc);  // does nothing here
    ASSERT_TRUE(s.wait_idle());
    ASSERT_TRUE(s.wait_for(c.question));
    s.press(Key::Enter);  // Cancel
    ASSERT_TRUE(s.wait_gone(c.question));
    EXPECT_TRUE(s.wait_for_at(0, 0, "Command:"));
    EXPECT_TRUE(s.wait_for_at(0, 76, "MENU"));
    EXPECT_EQ(ascii_row(s, 9), panel_row9);  // the panel is back as it was
    EXPECT_TRUE(s.running());

    quit(s);
    ASSERT_TRUE(s.wait_for(c.question));
    s.press(Key::Right).press(Key::Enter);  // OK
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(s.cursor_visible());
  }
}

TEST(Quit, QuestionItemsHaveTheirHelp) {
  Session s = start_arv({}, {{"ARV_TEST_FLAGS", "D"}});
  s.dismiss_title();
  quit(s);
  ASSERT_TRUE(s.wait_for(kNever));
  struct Case {
    int rights;        // from Cancel
    const char* text;  // the first line of the item's help text
  } cases[] = {{0, "  CANCEL  "}, {1, "  OK      "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.rights > 0) s.press(Key::Right, c.rights);
    s.press(Key::F1);
    ASSERT_TRUE(s.wait_for(" HELP SCREEN "));
    EXPECT_TRUE(
        s.wait_until([&](Session& t) { return ascii(t, 1, 1, 10) == c.text; }, "the item's help"));
    s.press(Key::Esc);
    ASSERT_TRUE(s.wait_gone(" HELP SCREEN "));
    ASSERT_TRUE(s.wait_for(kNever));
  }
  s.press(Key::Enter);  // OK is highlighted now
  EXPECT_EQ(s.wait_exit(), 0);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif
#else
constexpr bool kLeakChecked = false;
#endif

// Under AddressSanitizer the program is checked for leaks when it exits: after a run that
// opened windows, help and a form, Quit still ends it with status 0 when nothing suppresses
// the leak check, as when it is run by hand.
TEST(Quit, LeavesNothingAllocatedBehind) {
  if (!kLeakChecked) GTEST_SKIP() << "only a sanitized build checks for leaks at exit";
  Session s = start_arv({}, {{"LSAN_OPTIONS", ""}});
  s.dismiss_title();
  ASSERT_TRUE(s.wait_for_at(0, 0, "Command:"));
  s.press(Key::F1);
  ASSERT_TRUE(s.wait_for(" HELP SCREEN "));
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone(" HELP SCREEN "));
  choose(s, command_items(false), "Setup");
  ASSERT_TRUE(s.wait_for(" SETUP FORM "));
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone(" SETUP FORM "));
  quit(s);
  EXPECT_EQ(s.wait_exit(), 0);
}

}  // namespace
}  // namespace shell_e2e
