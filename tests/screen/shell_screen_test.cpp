// The shell's boxes, indicators and range checks on a real terminal, through a small program
// built on the shell library (shelldemo).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/harness/session.h"
#include "tests/screen/screen_read.h"

namespace {

using harness::Key;
using harness::Session;
using shell_test::ascii;
using shell_test::centred;
using shell_test::column_of;
using shell_test::pc_attr_at;

// The demo finds the shipped help and choice files beside the build's data; its directory
// is the session's own, removed with it.
Session demo(std::vector<std::string> args) {
  harness::Options o;
  o.program = SHELLDEMO;
  o.args = std::move(args);
  return Session::start(o);
}

// Form window 1 starts at screen row 2 with a border: inside row r is screen row 3 + r, and
// inside column c screen column 1 + c. The demo's fields start at inside column 30.
constexpr int kInputCol = 31;
int field_row(int field) {
  return 5 + field;
}

TEST(RangeCheck, RealFieldsReplaceValuesAndKeepTheCursor) {
  Session s = demo({"range"});
  ASSERT_TRUE(s.wait_for(" RANGE FORM "));
  struct Case {
    int field;
    const char* typed;
    const char* shown;    // the field afterwards, as many characters as its picture
    const char* message;  // null: accepted, the cursor moves on
  } cases[] = {
      {0, "2000", "1FFF", "Sorry, entered number is greater than 8191"},
      {1, "1FF", "  0", "Sorry, entered number is greater than 255"},
      {2, "29", "151.4000", "Sorry, entered number is less than 30.0000"},
      {3, "99.9", "99.9", nullptr},      // the default, outside the range, is accepted
      {4, "123456", "123456", nullptr},  // no limits: never refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(s.wait_until([&](Session& t) { return t.cursor().first == field_row(c.field); },
                             "cursor on the field"));
    s.keys(c.typed).press(Key::Enter);
    if (c.message != nullptr) {
      ASSERT_TRUE(s.wait_for(c.message));
      EXPECT_EQ(s.text(field_row(c.field), kInputCol, static_cast<int>(std::strlen(c.shown))),
                c.shown);
      s.keys(" ");
      ASSERT_TRUE(s.wait_gone(c.message));
      EXPECT_EQ(s.cursor().first, field_row(c.field)) << "the cursor stays on the field";
      EXPECT_EQ(s.text(field_row(c.field), kInputCol, static_cast<int>(std::strlen(c.shown))),
                c.shown);
      s.press(Key::Enter);  // the replaced value is inside the limits: it moves on now
    } else {
      EXPECT_TRUE(s.wait_for_at(field_row(c.field), kInputCol, c.shown));
    }
  }
  s.press(Key::F10);
  EXPECT_TRUE(
      s.wait_for("RESULT code=1 address=1FFF byte=0 frequency=1514000 step=999 free=123456"));
  s.keys(" ");
  EXPECT_EQ(s.wait_exit(), 0);
}

// F10 with a broken value shows it replaced and does not accept; the next F10 accepts what
// the form then shows.
TEST(RangeCheck, AcceptWithABrokenValueStaysOnTheReplacedValue) {
  Session s = demo({"range"});
  ASSERT_TRUE(s.wait_for(" RANGE FORM "));
  s.keys("3FFF").press(Key::F10);
  ASSERT_TRUE(s.wait_for("Sorry, entered number is greater than 8191"));
  s.keys(" ");
  ASSERT_TRUE(s.wait_gone("Sorry, entered number is greater than 8191"));
  s.settle();
  EXPECT_EQ(s.screen().find("RESULT"), std::string::npos) << "the form goes on";
  EXPECT_EQ(s.text(field_row(0), kInputCol, 4), "1FFF");
  EXPECT_EQ(s.cursor().first, field_row(0)) << "the cursor stays on the field";
  s.press(Key::F10);
  EXPECT_TRUE(s.wait_for("RESULT code=1 address=1FFF byte=0 frequency=1514000 step=50 free=0"));
}

struct AttrCase {
  const char* mode;
  int message;   // attribute 30
  int activity;  // attribute 4: DISK, COMM, PRNT
  int form;      // attribute 25: FORM
  int foot;      // attribute 17: the foot lines
};
const AttrCase kTables[] = {{"mono", 0x0F, 0x8F, 0x70, 0x07}, {"colour", 0x47, 0x4F, 0x30, 0x03}};

// Start-up draws the title box and makes the indicators in the monochrome table, then
// chooses the table the setup asks for: what is still on the screen is drawn again in it.
TEST(TitleBox, DrawnAgainWhenTheTableChanges) {
  for (const AttrCase& t : kTables) {
    SCOPED_TRACE(t.mode);
    Session s = demo({"title", t.mode});
    ASSERT_TRUE(s.wait_for(" Starting ..."));
    EXPECT_TRUE(centred(s, 5, 10, 68, " Norvane LMR "));
    EXPECT_TRUE(centred(s, 7, 11, 67, "ARVELLO Radio Programmer"));
    EXPECT_TRUE(centred(s, 9, 11, 67, "Release 1.11   6 April, 1990"));
    EXPECT_TRUE(centred(s, 11, 11, 67, " Starting ..."));
    EXPECT_EQ(pc_attr_at(s, 11, column_of(s, 11, "Starting")), 0x8F);  // monochrome first
    EXPECT_EQ(pc_attr_at(s, 0, 76), 0x8F);
    s.keys("x");  // the table the setup asks for
    ASSERT_TRUE(s.wait_until(
        [&](Session& u) { return pc_attr_at(u, 11, column_of(u, 11, "Starting")) == t.activity; },
        "the title box in the chosen table"));
    EXPECT_EQ(pc_attr_at(s, 0, 76), t.activity);
    EXPECT_EQ(ascii(s, 0, 76, 4), "DISK");
    EXPECT_EQ(pc_attr_at(s, 7, column_of(s, 7, "ARVELLO")), 0x0F);
    s.keys("x");
    ASSERT_TRUE(s.wait_for(" <<  Press ANY KEY to Continue  >> "));
    EXPECT_TRUE(centred(s, 11, 11, 67, " <<  Press ANY KEY to Continue  >> "));
    EXPECT_EQ(pc_attr_at(s, 11, column_of(s, 11, "<<")), 0x70);
    s.keys("x");
    ASSERT_TRUE(s.wait_for("Norvane LMR - ARVELLO Radio Programmer"));
    EXPECT_TRUE(centred(s, 22, 0, 79, "Norvane LMR - ARVELLO Radio Programmer"));
    EXPECT_TRUE(centred(s, 23, 0, 79, "Release 1.11   6 April, 1990"));
    EXPECT_EQ(pc_attr_at(s, 22, column_of(s, 22, "Norvane")), t.foot);
    EXPECT_EQ(ascii(s, 5, 10, 59), std::string(59, ' '));  // the box has gone
    s.keys("x");
    EXPECT_EQ(s.wait_exit(), 0);
  }
}

TEST(Boxes, AttentionAdviseAndWaitInBothTables) {
  for (const AttrCase& t : kTables) {
    SCOPED_TRACE(t.mode);
    Session s = demo({"boxes", t.mode});
    // ATTENTION, two lines: the box is rows 5-14, columns 10-69, its inside rows 6-13.
    ASSERT_TRUE(s.wait_for("Second message line"));
    EXPECT_TRUE(centred(s, 5, 10, 69, " A T T E N T I O N ! "));
    EXPECT_TRUE(centred(s, 8, 11, 68, "First message line"));
    EXPECT_TRUE(centred(s, 9, 11, 68, "Second message line"));
    EXPECT_TRUE(centred(s, 12, 11, 68, " <<  Press ANY KEY to Continue  >> "));
    EXPECT_EQ(s.text(0, 76, 4), "LOOK");
    EXPECT_EQ(pc_attr_at(s, 0, 76), t.message);
    const int line_col = column_of(s, 8, "First");
    EXPECT_EQ(pc_attr_at(s, 8, line_col), t.message);
    const int prompt_col = column_of(s, 12, "<<");
    EXPECT_EQ(pc_attr_at(s, 12, prompt_col), 0x70);
    EXPECT_NE(s.text(5, 10, 1), " ");  // corners of the final box
    EXPECT_NE(s.text(14, 69, 1), " ");
    EXPECT_EQ(s.text(4, 10, 1), " ");  // nothing outside it
    EXPECT_EQ(s.text(15, 69, 1), " ");

    // ATTENTION, one line: the second row stays blank.
    s.keys("x");
    ASSERT_TRUE(s.wait_for("Only one line"));
    EXPECT_TRUE(centred(s, 8, 11, 68, "Only one line"));
    EXPECT_EQ(s.text(9, 11, 58), std::string(58, ' '));
    EXPECT_TRUE(centred(s, 12, 11, 68, " <<  Press ANY KEY to Continue  >> "));

    // PLEASE ADVISE: Esc does nothing; Enter on the highlighted Cancel is false.
    s.keys("x");
    ASSERT_TRUE(s.wait_for("Overwrite the file?"));
    EXPECT_TRUE(centred(s, 5, 10, 69, " P L E A S E   A D V I S E "));
    EXPECT_TRUE(centred(s, 8, 11, 68, "Overwrite the file?"));
    ASSERT_TRUE(s.wait_for_at(12, 34, "Cancel"));
    EXPECT_EQ(s.text(12, 43, 2), "OK");
    EXPECT_EQ(pc_attr_at(s, 12, 34), 0x70);  // Cancel highlighted first
    EXPECT_NE(pc_attr_at(s, 12, 43), 0x70);
    EXPECT_EQ(s.text(0, 76, 4), "LOOK");
    s.press(Key::Esc);
    s.settle();
    EXPECT_TRUE(s.wait_for("Overwrite the file?"));
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_for("ADVISE 1 CANCEL"));

    ASSERT_TRUE(s.wait_for("Really quit?"));
    s.press(Key::Right);
    ASSERT_TRUE(
        s.wait_until([](Session& u) { return pc_attr_at(u, 12, 43) == 0x70; }, "OK highlighted"));
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_for("ADVISE 2 OK"));
    EXPECT_EQ(s.text(0, 76, 4), "    ");  // LOOK went with the box

    // PLEASE WAIT with its text and a line of progress.
    ASSERT_TRUE(s.wait_for("WAITING"));
    EXPECT_TRUE(centred(s, 5, 10, 69, " P L E A S E   W A I T "));
    EXPECT_TRUE(centred(s, 8, 11, 68, "Working on it ..."));
    EXPECT_TRUE(centred(s, 10, 11, 68, "Block 3 of 256"));
    EXPECT_EQ(pc_attr_at(s, 8, column_of(s, 8, "Working")), t.message);
    s.keys("x");
    ASSERT_TRUE(s.wait_for("DONE"));
    EXPECT_TRUE(s.wait_gone("Working on it ..."));
  }
}

// The box is shown for one tick at each of the first three steps of its growth and then stays
// at its final place: its corners at every step, with the ticks waited so far.
TEST(Boxes, GrowFromTheSmallBoxOneTickPerStep) {
  Session s = demo({"grow"});
  struct Step {
    int top, left, rows, cols;
    const char* ticks;  // row 20 while the box is shown at this place
  } steps[] = {
      {9, 37, 5, 5, "TICKS 1"},
      {8, 31, 6, 18, "TICKS 2"},
      {7, 25, 7, 31, "TICKS 3"},
      {5, 10, 10, 60, "GROWN 3"},  // the key here closes the box itself
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(step.ticks);
    if (i + 1 == std::size(steps)) {
      ASSERT_TRUE(s.wait_for("Grown"));
    } else {
      ASSERT_TRUE(s.wait_for_at(20, 0, std::string(step.ticks) + " "));
    }
    const int bottom = step.top + step.rows - 1, right = step.left + step.cols - 1;
    for (auto [r, c] : {std::pair{step.top, step.left}, std::pair{step.top, right},
                        std::pair{bottom, step.left}, std::pair{bottom, right}}) {
      EXPECT_NE(s.text(r, c, 1), " ") << "corner " << r << "," << c;
    }
    // Nothing drawn just outside it.
    EXPECT_EQ(s.text(step.top - 1, step.left, 1), " ");
    EXPECT_EQ(s.text(bottom + 1, right, 1), " ");
    EXPECT_EQ(s.text(step.top, step.left - 1, 1), " ");
    EXPECT_EQ(s.text(bottom, right + 1, 1), " ");
    s.keys("x");
  }
  ASSERT_TRUE(s.wait_for_at(20, 0, "GROWN 3"));
  s.keys("x");
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST(Indicators, ShowOnTopAndHideRevealsTheOneBelow) {
  for (const AttrCase& t : kTables) {
    SCOPED_TRACE(t.mode);
    Session s = demo({"indicators", t.mode});
    struct Step {
      const char* after;  // the demo's line once the step is done
      const char* corner;
      int attr;  // -1: not checked
    } steps[] = {
        {"COMM ON", "COMM", t.activity},  {"DISK ON", "DISK", t.activity},
        {"DISK OFF", "COMM", t.activity}, {"COMM OFF", "    ", -1},
        {"COMM OFF AGAIN", "    ", -1},   {"FORM ON", "FORM", t.form},
        {"MENU ON", "MENU", 0x70},        {"LOOK ON", "LOOK", t.message},
        {"PRNT ON", "PRNT", t.activity},  {"VIEW ON", "VIEW", t.message},
        {"DISK ON", "DISK", t.activity},  {"COMM ON", "COMM", t.activity},
    };
    ASSERT_TRUE(s.wait_for_at(20, 0, "READY"));
    for (const Step& step : steps) {
      SCOPED_TRACE(step.after);
      s.keys("x");
      ASSERT_TRUE(s.wait_for_at(20, 0, std::string(step.after) + "  "));
      EXPECT_EQ(s.text(0, 76, 4), step.corner);
      if (step.attr >= 0) {
        for (int c = 76; c < 80; ++c) EXPECT_EQ(pc_attr_at(s, 0, c), step.attr);
      }
    }
    s.keys("x");
    EXPECT_TRUE(s.wait_for_at(20, 0, "NESTED KEPT"));
    EXPECT_EQ(s.text(0, 76, 4), "MENU");
    s.keys("x");
    EXPECT_TRUE(s.wait_for_at(20, 0, "OUTER GONE"));
    EXPECT_EQ(s.text(0, 76, 4), "    ");
    s.keys("x");
    EXPECT_EQ(s.wait_exit(), 0);
  }
}

TEST(SmallBars, DispositionAndRxTxModeRunTheirHandlersAndLeaveOnEsc) {
  Session s = demo({"bars"});
  struct Bar {
    const char* title;
    std::vector<std::pair<const char*, const char*>> items;  // text, description
    std::vector<const char*> ran;
    const char* left;
  } bars[] = {
      {"Disposition:",
       {{"Browse", "Use scroll keys to view report in window, then <ESC> to exit."},
        {"Print", "Print to printer on prn:"},
        {"File", "Print to a specified disk file."}},
       {"RAN BROWSE", "RAN PRINT", "RAN FILE"},
       "DISPOSITION LEFT 1"},
      {"RX/TX Mode:",
       {{"RX", "Switch radio into receive mode."}, {"TX", "Switch radio into transmit mode."}},
       {"RAN RX", "RAN TX"},
       "MODE LEFT 1"},
  };
  for (const Bar& bar : bars) {
    SCOPED_TRACE(bar.title);
    ASSERT_TRUE(s.wait_for_at(0, 0, bar.title));
    EXPECT_EQ(ascii(s, 0, 76, 4), "MENU");
    int col = static_cast<int>(std::strlen(bar.title)) + 2;
    for (std::size_t i = 0; i < bar.items.size(); ++i) {
      const auto& [text, description] = bar.items[i];
      EXPECT_EQ(ascii(s, 0, col, static_cast<int>(std::strlen(text))), text);
      col += static_cast<int>(std::strlen(text)) + 2;
      ASSERT_TRUE(s.wait_for_at(1, 0, description));
      s.press(Key::Enter);
      ASSERT_TRUE(s.wait_for_at(20, 0, bar.ran[i]));
      s.press(Key::Right);
    }
    s.press(Key::Esc);
    ASSERT_TRUE(s.wait_for_at(21, 0, bar.left));
  }
  EXPECT_EQ(ascii(s, 0, 76, 4), "    ");
}

}  // namespace
