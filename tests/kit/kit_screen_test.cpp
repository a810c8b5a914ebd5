// The kit's behaviour on a real terminal: kitdemo (a program on the kit alone) in a
// pseudo-terminal, keys sent as each terminal sends them, the screen read through libvterm.
//
// The demo form sits in a bordered window from screen row 2, so its inside row r is screen
// row r + 3 and its inside column c screen column c + 1. Its inputs start at screen column 31:
// Name row 4, Enabled 5, Frequency 6, Hex 7, Signal 8 (display field at column 41), Protected
// 9, Skipped 10, Model 11, Octal 12, Any 14 (column 5, under its label). Prompts and messages
// use row 24; results of a finished form show on row 23. The forms of the Sub menu (Rules,
// Rows, Paging) pin the kit's rules for routines, conditional rows and key bindings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/harness/session.h"

namespace {

using namespace harness;

Session demo(Options o = {}) {
  o.program = KITDEMO;
  o.data_files = true;
  auto s = Session::start(o);
  EXPECT_TRUE(s.wait_for_at(0, 0, "Demo:"));
  return s;
}

// Waits until the cursor is at row, col.
bool cursor_at(Session& s, int r, int c) {
  return s.wait_until([&](Session& x) { return x.cursor() == std::make_pair(r, c); },
                      "the cursor at " + std::to_string(r) + "," + std::to_string(c));
}

Session demo_form(Options o = {}) {
  auto s = demo(o);
  s.open("Form");
  EXPECT_TRUE(s.wait_for(" DEMO FORM "));
  EXPECT_TRUE(cursor_at(s, 4, 31));
  return s;
}

bool lit(const Cell& c) {
  return c.reverse || c.bg == 7;
}

// ---- keys ------------------------------------------------------------------------------

struct KeyName {
  Key key;
  const char* shown;
};
const KeyName kNamedKeys[] = {
    {Key::Enter, "Enter"},
    {Key::F1, "F1"},
    {Key::F2, "F2"},
    {Key::F10, "F10"},
    {Key::PgUp, "PgUp"},
    {Key::PgDn, "PgDn"},
    {Key::Up, "Up"},
    {Key::Down, "Down"},
    {Key::Left, "Left"},
    {Key::Right, "Right"},
    {Key::Home, "Home"},
    {Key::End, "End"},
    {Key::Tab, "Tab"},
    {Key::ShiftTab, "Shift-Tab"},
    {Key::Backspace, "Backspace"},
    {Key::Delete, "Delete"},
};

class KeysOnTerminal : public ::testing::TestWithParam<const char*> {};

TEST_P(KeysOnTerminal, EveryNamedKeyDecodesAndEscEnds) {
  auto s = demo({.term = GetParam()});
  s.open("Keys");
  ASSERT_TRUE(s.wait_for("Press keys; Esc ends."));
  int n = 0;
  for (const auto& k : kNamedKeys) {
    if (!s.has_key(k.key)) continue;
    s.press(k.key);
    ++n;
    EXPECT_TRUE(s.wait_for("Key " + std::to_string(n) + ": " + k.shown + " ("))
        << GetParam() << " " << k.shown;
  }
  // The keys a terminal lacks have stand-ins that work everywhere.
  const std::pair<const char*, const char*> stand_ins[] = {
      {"\x01", "Home"}, {"\x05", "End"},  {"\x10", "Shift-Tab"},
      {"\x12", "PgUp"}, {"\x0e", "PgDn"}, {"\x04", "Delete"}};
  for (const auto& [bytes, shown] : stand_ins) {
    s.keys(bytes);
    ++n;
    EXPECT_TRUE(s.wait_for("Key " + std::to_string(n) + ": " + shown + " (")) << shown;
  }
  s.press(Key::Esc);
  EXPECT_TRUE(s.wait_for("keys read=" + std::to_string(n)));
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeysOnTerminal,
                         ::testing::Values("xterm", "xterm-256color", "screen", "tmux-256color",
                                           "linux", "vt220"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           std::string n = p.param;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

TEST(Keys, Vt220FindAndSelectActAsHomeAndEnd) {
  auto s = demo({.term = "vt220"});
  s.open("Keys");
  ASSERT_TRUE(s.wait_for("Press keys; Esc ends."));
  s.press(Key::Find);
  EXPECT_TRUE(s.wait_for("Key 1: Home ("));
  s.press(Key::Select);
  EXPECT_TRUE(s.wait_for("Key 2: End ("));
}

// A running sequence sees that a key waits without taking it; the key read afterwards is the
// whole key, an extended one too.
TEST(Keys, AWaitingKeyIsSeenWithoutBeingRead) {
  for (const char* term : {"xterm", "linux"}) {
    for (Key k : {Key::F1, Key::Esc, Key::Enter}) {
      auto s = demo({.term = term});
      s.open("Sub", "Sequence");
      ASSERT_TRUE(s.wait_for("Step 3; any key stops.")) << term;  // nothing waits: it runs on
      s.press(k);
      EXPECT_TRUE(s.wait_for(std::string("sequence stopped by ") + key_name(k))) << term;
      EXPECT_TRUE(s.wait_gone(" SEQUENCE ")) << term;
    }
  }
}

// A key typed ahead is one typed before the screen last changed: a redraw that puts the same
// text back changes nothing and keeps it; one that shows something new drops it.
TEST(Keys, OnlyAKeyTypedBeforeTheScreenChangedIsTypedAhead) {
  auto s = demo();
  s.open("Sub", "Ahead");
  ASSERT_TRUE(s.wait_for("Type a key."));
  s.keys("a");
  ASSERT_TRUE(s.wait_for("Type another."));
  s.keys("b");
  EXPECT_TRUE(s.wait_for("kept over a redraw without change, dropped over a change"));
}

// ---- menus -----------------------------------------------------------------------------

TEST(Menu, ItemsSitAtTheirColumnsWithTheHighlightedDescriptionBelow) {
  auto s = demo();
  const std::pair<int, const char*> items[] = {{7, "Help"},        {13, "Form"},   {19, "Bound"},
                                               {26, "Small"},      {33, "Browse"}, {41, "Keys"},
                                               {47, "Attributes"}, {59, "Sub"},    {64, "Quit"}};
  for (const auto& [col, text] : items) EXPECT_TRUE(s.wait_for_at(0, col, text)) << text;
  EXPECT_TRUE(s.wait_for_at(1, 0, "The kit's help."));
  EXPECT_TRUE(lit(s.cell(0, 7)));
  EXPECT_FALSE(lit(s.cell(0, 13)));
  EXPECT_FALSE(s.cursor_visible());

  s.press(Key::Right);
  EXPECT_TRUE(s.wait_for_at(1, 0, "Every kind of field."));
  EXPECT_TRUE(lit(s.cell(0, 13)));
  s.keys("b");  // the next item starting with B, then the one after
  EXPECT_TRUE(s.wait_for_at(1, 0, "PgUp and PgDn bound."));
  s.keys("B");
  EXPECT_TRUE(s.wait_for_at(1, 0, "A text buffer."));
  s.press(Key::Left, 5);  // from Browse back past the first item to the last
  EXPECT_TRUE(s.wait_for_at(1, 0, "Leave the demo."));
}

TEST(Menu, EscGoesBackOneBarButNotFromTheTopBar) {
  auto s = demo();
  s.press(Key::Esc);
  s.settle();
  EXPECT_TRUE(s.running());
  EXPECT_TRUE(s.wait_for_at(0, 0, "Demo:"));
  s.open("Sub");
  ASSERT_TRUE(s.wait_for_at(0, 0, "Sub Menu:"));
  s.open("Deeper");
  ASSERT_TRUE(s.wait_for_at(0, 0, "Deep:"));
  s.press(Key::Esc);
  EXPECT_TRUE(s.wait_for_at(0, 0, "Sub Menu:"));
  EXPECT_TRUE(s.wait_for_at(1, 0, "Another bar."));  // the item that opened the bar
  s.press(Key::Esc);
  EXPECT_TRUE(s.wait_for_at(0, 0, "Demo:"));
  EXPECT_TRUE(s.wait_for_at(1, 0, "A lower bar."));
}

TEST(Menu, MenuCodesDecideWhereTheUserLands) {
  struct Case {
    std::vector<const char*> path;
    const char* lands_on;  // bar title, or "" when the menus end
  };
  const Case cases[] = {
      {{"Sub", "Stay"}, "Sub Menu:"},             // 0: the bar that holds the item
      {{"Sub", "Top"}, "Demo:"},                  // -1: the top bar
      {{"Sub", "Deeper", "Back1"}, "Sub Menu:"},  // 1: one bar back
      {{"Sub", "Deeper", "Back2"}, "Demo:"},      // 2: two bars back
      {{"Sub", "Deeper", "Leave"}, ""},           // -2: out of the menus
  };
  for (const auto& c : cases) {
    auto s = demo();
    for (const char* item : c.path) s.open(item);
    if (*c.lands_on) {
      EXPECT_TRUE(s.wait_for_at(0, 0, c.lands_on)) << c.path.back();
      s.settle();
      EXPECT_TRUE(s.running()) << c.path.back();
    } else {
      EXPECT_TRUE(s.wait_for("kitdemo ended with -2"));
      EXPECT_EQ(s.wait_exit(), 0);
    }
  }
}

// ---- help ------------------------------------------------------------------------------

TEST(Help, F1ShowsTheTextOfTheKeyInTheHelpWindow) {
  struct Case {
    const char* where;
    std::function<void(Session&)> go;
    const char* text;
  };
  const Case cases[] = {
      {"menu item without a key", [](Session&) {}, "MENU HELP"},
      {"menu item with a key", [](Session& s) { s.press(Key::Left, 2); }, "RADIO MENU"},
      {"field with a key", [](Session& s) { s.open("Form"); }, "CHANNEL NAME"},
      {"field without a key",
       [](Session& s) {
         s.open("Form");
         ASSERT_TRUE(s.wait_for(" DEMO FORM "));
         s.press(Key::Tab);
       },
       "DATA ENTRY HELP"},
  };
  for (const auto& c : cases) {
    auto s = demo();
    c.go(s);
    s.settle();
    s.press(Key::F1);
    ASSERT_TRUE(s.wait_for_at(0, 33, " HELP SCREEN ")) << c.where;
    EXPECT_TRUE(s.wait_for(c.text)) << c.where;
    EXPECT_TRUE(s.wait_for_at(23, 0, "\u2514")) << c.where;  // the window ends on row 23
    s.keys("x");
    EXPECT_TRUE(s.wait_gone(" HELP SCREEN ")) << c.where;
  }
}

TEST(Help, TheHelpCommandShowsTheGeneralTextAndAnyKeyReturns) {
  auto s = demo();
  s.open("Help");
  ASSERT_TRUE(s.wait_for("ARVELLO Radio Programmer - using the program"));
  s.press(Key::Enter);
  EXPECT_TRUE(s.wait_gone(" HELP SCREEN "));
  EXPECT_TRUE(s.wait_for_at(0, 0, "Demo:"));
}

// ---- forms -----------------------------------------------------------------------------

TEST(Form, FieldsShowAtTheirPlacesWithPromptAndCursor) {
  auto s = demo_form();
  const std::tuple<int, int, const char*> places[] = {
      {3, 3, "Demo Parameters"}, {4, 5, "Name"},
      {4, 31, "ABC   "},         {5, 31, " Y "},
      {6, 31, " 151.4000"},      {7, 31, "   10"},  // hexadecimal
      {8, 31, "None "},          {9, 31, "FIXED"},
      {10, 31, " 42"},           {11, 31, "99-1234A"},
      {12, 31, "  23"},          {13, 5, "Any (below)"},
      {14, 5, "free    "},       {23, 20, "<F10> Normal Exit   <Esc> Abort Changes "},
  };
  for (const auto& [r, c, text] : places) EXPECT_TRUE(s.wait_for_at(r, c, text)) << text;
  EXPECT_TRUE(s.wait_for_at(24, 0, "Prompt: name."));
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_TRUE(lit(s.cell(4, 31)));   // input areas stand out
  EXPECT_FALSE(lit(s.cell(8, 41)));  // a display-only field does not
  s.press(Key::Tab);
  EXPECT_TRUE(s.wait_for_at(24, 0, "Prompt: Y or N."));
  EXPECT_TRUE(cursor_at(s, 5, 32));
}

TEST(Form, TypingReplacesTheValueAndF10KeepsTheEdits) {
  auto s = demo_form();
  s.keys("xy");
  EXPECT_TRUE(s.wait_for_at(4, 31, "XY    "));  // '!' upper-cases
  s.press(Key::F10);
  EXPECT_TRUE(s.wait_for("code=1 name=XY en=Y f=151.4000"));
  s.open("Form");
  EXPECT_TRUE(s.wait_for_at(4, 31, "XY    "));
}

TEST(Form, EditingInPlaceAfterACursorMove) {
  auto s = demo_form();
  s.press(Key::End).keys("d");  // ABC -> ABCD
  EXPECT_TRUE(s.wait_for_at(4, 31, "ABCD  "));
  s.press(Key::Home).press(Key::Delete);  // BCD
  EXPECT_TRUE(s.wait_for_at(4, 31, "BCD   "));
  s.press(Key::Right).press(Key::Backspace);  // CD
  EXPECT_TRUE(s.wait_for_at(4, 31, "CD    "));
  s.press(Key::F10);
  EXPECT_TRUE(s.wait_for("code=1 name=CD "));
}

TEST(Form, EscAbandonsTheEditsAndSkipsTheAfterLeavingRoutine) {
  auto s = demo_form();
  s.keys("qq").press(Key::Tab).press(Key::Tab).keys("151.4062").press(Key::Esc);
  EXPECT_TRUE(s.wait_for("code=0 "));
  EXPECT_TRUE(s.wait_for("after=0 "));
  s.open("Form");
  EXPECT_TRUE(s.wait_for_at(4, 31, "ABC   "));
  EXPECT_TRUE(s.wait_for_at(6, 31, " 151.4000"));
}

TEST(Form, YesNoTakesOnlyYOrN) {
  auto s = demo_form();
  s.press(Key::Tab).keys("n");
  EXPECT_TRUE(s.wait_for_at(5, 31, " N "));
  const int bells = s.bell_count();
  s.keys("x");
  EXPECT_TRUE(s.wait_until([&](Session& x) { return x.bell_count() > bells; }, "a bell"));
  EXPECT_TRUE(s.wait_for_at(5, 31, " N "));
  s.press(Key::F10);
  EXPECT_TRUE(s.wait_for(" en=N "));
}

TEST(Form, NumbersTakeTheirDecimalsAndTheAfterLeavingRoutineRuns) {
  struct Case {
    const char* typed;
    const char* shown;  // after leaving the field
  };
  const Case cases[] = {
      {"151.4062", " 151.4125"},  // snapped to the 12.5 kHz step after leaving
      {"151.406", " 151.4000"},
      {"155", " 155.0000"},
      {"155.5", " 155.5000"},
  };
  for (const auto& c : cases) {
    auto s = demo_form();
    s.press(Key::Down, 2);
    ASSERT_TRUE(cursor_at(s, 6, 31));
    s.keys(c.typed).press(Key::Tab);
    EXPECT_TRUE(s.wait_for_at(6, 31, c.shown)) << c.typed;
    EXPECT_TRUE(cursor_at(s, 7, 31)) << c.typed;
  }
}

TEST(Form, ARangeCheckReplacesTheValueShowsTheMessageAndKeepsTheCursor) {
  struct Case {
    int downs;
    int row;
    const char* typed;
    const char* message;
    const char* shown;
  };
  const Case cases[] = {
      {2, 6, "100", "Sorry, entered number is less than 136.0000", "   0.0000"},
      {2, 6, "200", "Sorry, entered number is greater than 174.0000", "   0.0000"},
      {3, 7, "2000", "Sorry, entered number is greater than 8191", " 1FFF"},
  };
  for (const auto& c : cases) {
    auto s = demo_form();
    s.press(Key::Down, c.downs);
    ASSERT_TRUE(cursor_at(s, c.row, 31));
    s.keys(c.typed).press(Key::Enter);
    EXPECT_TRUE(s.wait_for(c.message)) << c.typed;
    EXPECT_TRUE(s.wait_for_at(c.row, 31, c.shown)) << c.typed;
    s.keys(" ");  // any key removes the message
    EXPECT_TRUE(s.wait_gone(c.message)) << c.typed;
    EXPECT_TRUE(cursor_at(s, c.row, 31)) << c.typed;
    s.press(Key::Enter);  // the replaced value is accepted
    EXPECT_TRUE(cursor_at(s, c.row + 1, 31)) << c.typed;
  }
}

TEST(Form, ChoiceOnlyFieldChangesThroughItsListAlone) {
  auto s = demo_form();
  s.press(Key::Down, 4);
  ASSERT_TRUE(cursor_at(s, 8, 31));
  EXPECT_TRUE(s.wait_for_at(24, 0, "Prompt: press F2."));
  s.keys("d");
  EXPECT_TRUE(s.wait_for("This is a protected field - no edit privileges"));
  s.press(Key::F2);  // the key after the message goes on to the form
  ASSERT_TRUE(s.wait_for("CTCSS"));
  EXPECT_TRUE(s.wait_gone("This is a protected field"));
  // The list opens under the field with the current value highlighted.
  EXPECT_TRUE(s.wait_for_at(10, 32, "CTCSS"));
  EXPECT_TRUE(s.wait_for_at(11, 32, "DCS"));
  EXPECT_TRUE(s.wait_for_at(12, 32, "None"));
  EXPECT_TRUE(lit(s.cell(12, 32)));
  s.press(Key::Esc);
  EXPECT_TRUE(s.wait_gone("DCS"));
  EXPECT_TRUE(s.wait_for_at(8, 31, "None "));
  s.press(Key::F2);
  ASSERT_TRUE(s.wait_for("CTCSS"));
  s.press(Key::Down).press(Key::Enter);  // wraps from None to CTCSS
  EXPECT_TRUE(s.wait_for_at(8, 31, "CTCSS"));
  s.press(Key::Tab);  // leaving runs the after-leaving routine: the display field changes
  EXPECT_TRUE(s.wait_for_at(8, 41, "[C]"));
  EXPECT_TRUE(cursor_at(s, 9, 31));  // the display-only field was skipped
  s.press(Key::F10);
  EXPECT_TRUE(s.wait_for(" sig=CTCSS "));
}

TEST(Form, ProtectedFieldRefusesTypingAndDeleting) {
  for (Key k : {Key::Backspace, Key::Delete}) {
    auto s = demo_form();
    s.press(Key::Down, 5);
    ASSERT_TRUE(cursor_at(s, 9, 31));
    s.press(k);
    EXPECT_TRUE(s.wait_for("This is a protected field - no edit privileges"));
    s.keys("z");  // kept for the form: typing again shows the message again
    s.press(Key::Esc);
    EXPECT_TRUE(s.wait_for_at(9, 31, "FIXED"));
  }
}

TEST(Form, EntryRoutineThatSaysNoMovesTheCursorOnInEitherDirection) {
  auto s = demo_form();
  s.press(Key::Down, 6);                  // Protected -> Skipped -> on to Model
  EXPECT_TRUE(cursor_at(s, 11, 31 + 3));  // past the literal prefix
  s.press(Key::Up);                       // back over Skipped to Protected
  EXPECT_TRUE(cursor_at(s, 9, 31));
  s.press(Key::Esc);
  EXPECT_TRUE(s.wait_for(" entry=2 "));
}

TEST(Form, RefusedValueKeepsTheCursorAndStopsF10) {
  auto s = demo_form();
  s.press(Key::Down, 6);
  ASSERT_TRUE(cursor_at(s, 11, 34));
  s.keys("5555").press(Key::Tab);
  ASSERT_TRUE(s.wait_for("Sorry, 99-5555  is an UNKNOWN model number."));
  s.keys(" ");
  EXPECT_TRUE(s.wait_gone("UNKNOWN"));
  EXPECT_TRUE(cursor_at(s, 11, 34));
  s.press(Key::F10);  // refused again: the form goes on
  ASSERT_TRUE(s.wait_for("UNKNOWN model number."));
  s.keys(" ");
  EXPECT_TRUE(s.wait_gone("UNKNOWN"));
  EXPECT_TRUE(s.wait_for(" DEMO FORM "));
  s.keys("1234x").press(Key::F10);
  EXPECT_TRUE(s.wait_for("code=1 "));
}

TEST(Form, F10ChecksEveryFieldInOrderAndAStayedValueStillEndsTheForm) {
  auto s = demo_form({.args = {"--bad"}});
  s.press(Key::F10);
  // Frequency first: replaced by its default, the accept goes on...
  ASSERT_TRUE(s.wait_for("Sorry, entered number is greater than 174.0000"));
  EXPECT_TRUE(s.wait_for_at(6, 31, "   0.0000"));
  s.keys(" ");
  // ...to the model number, which is refused: the form stays, on that field.
  ASSERT_TRUE(s.wait_for("Sorry, 99-9999Z is an UNKNOWN model number."));
  s.keys(" ");
  EXPECT_TRUE(cursor_at(s, 11, 34));
  s.keys("1234").press(Key::F10);
  EXPECT_TRUE(s.wait_for("code=1 name=ABC en=Y f=0.0000"));
}

TEST(Form, PicturesRefuseWhatTheyDoNotTake) {
  auto s = demo_form();
  s.press(Key::Down, 7);  // Octal (Skipped passes by itself)
  ASSERT_TRUE(cursor_at(s, 12, 31));
  const int bells = s.bell_count();
  s.keys("-28");  // the 8 is refused
  EXPECT_TRUE(s.wait_until([&](Session& x) { return x.bell_count() > bells; }, "a bell"));
  s.keys("3").press(Key::Tab);
  EXPECT_TRUE(s.wait_for_at(12, 31, " -23"));
  EXPECT_TRUE(cursor_at(s, 14, 5));  // the input under its label
  s.keys("a\x80~").press(Key::F10);  // Z takes anything
  EXPECT_TRUE(s.wait_for(" oct=-23 "));
}

TEST(Form, KeysBoundToRoutinesStepAndEndWithTheirOwnCodes) {
  {
    auto s = demo();
    s.open("Bound");
    ASSERT_TRUE(s.wait_for(" BOUND FORM "));
    s.press(Key::PgDn);  // steps the record: the run ends accepted and starts again
    EXPECT_TRUE(s.wait_for_at(4, 31, "  2"));
    s.press(Key::PgDn);
    EXPECT_TRUE(s.wait_for_at(4, 31, "  3"));
    s.press(Key::PgUp);  // a code of the routine's own
    EXPECT_TRUE(s.wait_for("bound code=5 record=3 value=0 runs=3"));
  }
  for (const Key leave : {Key::PgDn, Key::F10, Key::Enter}) {
    // Whatever key leaves Value, its check replacing 600 by 500 keeps the cursor there and
    // the key does nothing more: the record stays, the run goes on. Esc only removes the
    // message. The next PgDn steps with the value shown.
    SCOPED_TRACE(harness::key_name(leave));
    auto s = demo();
    s.open("Bound");
    ASSERT_TRUE(s.wait_for(" BOUND FORM "));
    s.press(Key::Tab).keys("600").press(leave);
    ASSERT_TRUE(s.wait_for("Sorry, entered number is greater than 500"));
    s.press(Key::Esc);
    ASSERT_TRUE(s.wait_gone("Sorry, entered number is greater than 500"));
    s.settle();
    EXPECT_EQ(s.text(4, 31, 3), "  1") << "no step";
    EXPECT_EQ(s.text(5, 31, 3), "500");
    EXPECT_TRUE(cursor_at(s, 5, 31)) << "the cursor stays on Value";
    EXPECT_EQ(s.screen().find("bound code="), std::string::npos) << "the run goes on";
    s.press(Key::PgDn);
    EXPECT_TRUE(s.wait_for_at(4, 31, "  2"));
    s.press(Key::Esc);
    EXPECT_TRUE(s.wait_for("bound code=0 record=2 value=500 runs=2"));
  }
}

TEST(Form, AcceptingPastTheLastFieldWhenTheWindowSaysSo) {
  auto s = demo();
  s.open("Small");
  ASSERT_TRUE(s.wait_for("First"));
  s.keys("new").press(Key::Enter);
  s.settle();
  EXPECT_TRUE(s.wait_for("Second"));  // still running after the first field
  s.press(Key::Enter);
  EXPECT_TRUE(s.wait_for("small code=1 a=new b=two"));
}

TEST(Form, UnboundPgUpAndPgDnMoveBetweenFields) {
  auto s = demo_form();
  s.press(Key::PgDn);
  EXPECT_TRUE(cursor_at(s, 5, 32));
  s.press(Key::PgUp);
  EXPECT_TRUE(cursor_at(s, 4, 31));
  s.press(Key::PgUp);  // wraps to the last field (no accept-past-last in this window)
  EXPECT_TRUE(cursor_at(s, 14, 5));
}

// ---- form rules ------------------------------------------------------------------------
//
// The Rules form (Sub menu): Channel input at 4,31 (limits 1 to 320, clamped), Showing 5,31
// (display-only, with an entry routine), Note 6,31 echoed at 6,41, the routines' log on row 9.

Session rules_form() {
  auto s = demo();
  s.open("Sub", "Rules");
  EXPECT_TRUE(s.wait_for(" RULES FORM "));
  EXPECT_TRUE(cursor_at(s, 4, 31));
  return s;
}

// The check sees the value typed while the bound data still holds the old one; the value is
// stored before the after-leaving routine, which runs also when a check answered Stay.
TEST(FormRules, CheckSeesTheValueTypedThenItIsStoredThenTheAfterRoutineRuns) {
  struct Case {
    const char* typed;
    const char* message;  // the range check's, or null
    const char* log;
    int cursor_row;  // after leaving
  };
  const Case cases[] = {
      {"5", nullptr, "check 5/1 after 5 entry", 5},
      {"999", "Sorry, entered number is greater than 320", "check 320/1 after 320", 4},
      {"0", "Sorry, entered number is less than 1", "check 1/1 after 1", 4},
  };
  for (const auto& c : cases) {
    auto s = rules_form();
    s.keys(c.typed).press(Key::Enter);
    if (c.message) {
      ASSERT_TRUE(s.wait_for(c.message)) << c.typed;
      s.keys(" ");
      EXPECT_TRUE(s.wait_gone(c.message)) << c.typed;
    }
    EXPECT_TRUE(s.wait_for_at(9, 5, c.log)) << c.typed;
    EXPECT_TRUE(cursor_at(s, c.cursor_row, 31)) << c.typed;
    // The after-leaving routine switched the channel shown to the stored one.
    const std::string channel = std::string(c.log).substr(std::string(c.log).rfind("after ") + 6);
    EXPECT_TRUE(s.wait_for_at(5, 31, "CH " + channel.substr(0, channel.find(' ')))) << c.typed;
    s.press(Key::Esc);
    EXPECT_TRUE(s.wait_for("rules code=0 channel=" + channel.substr(0, channel.find(' '))))
        << c.typed;
  }
}

TEST(FormRules, StayedValueLeftAgainRunsTheRoutinesAgainAndMovesOn) {
  auto s = rules_form();
  s.keys("999").press(Key::Enter);
  ASSERT_TRUE(s.wait_for("Sorry, entered number is greater than 320"));
  s.keys(" ");
  ASSERT_TRUE(s.wait_for_at(9, 5, "check 320/1 after 320"));
  s.press(Key::Enter);
  EXPECT_TRUE(s.wait_for_at(9, 5, "check 320/1 after 320 check 320/320 after 320 entry"));
  EXPECT_TRUE(cursor_at(s, 5, 31));
}

TEST(FormRules, ADisplayOnlyFieldWithAnEntryRoutineIsVisitedButNotEdited) {
  auto s = rules_form();
  s.press(Key::Tab);
  EXPECT_TRUE(cursor_at(s, 5, 31));
  EXPECT_TRUE(s.wait_for_at(24, 0, "Prompt: showing."));
  EXPECT_TRUE(s.wait_for_at(9, 5, "check 1/1 after 1 entry"));
  EXPECT_FALSE(lit(s.cell(5, 31)));  // shown as display-only
  s.keys("x");
  EXPECT_TRUE(s.wait_for("This is a protected field - no edit privileges"));
  s.press(Key::Tab);  // the key after the message goes on to the form
  EXPECT_TRUE(cursor_at(s, 6, 31));
  s.press(Key::ShiftTab);  // entered again from below
  EXPECT_TRUE(s.wait_for_at(9, 5, "check 1/1 after 1 entry entry"));
  EXPECT_TRUE(cursor_at(s, 5, 31));
}

TEST(FormRules, TheChangeRoutineRunsAtEachEditBeforeTheFieldIsLeft) {
  auto s = rules_form();
  s.press(Key::Tab).press(Key::Tab);
  ASSERT_TRUE(cursor_at(s, 6, 31));
  s.keys("ab");
  EXPECT_TRUE(s.wait_for_at(6, 41, "[ab    ]"));
  s.press(Key::Backspace);
  EXPECT_TRUE(s.wait_for_at(6, 41, "[a     ]"));
  EXPECT_TRUE(cursor_at(s, 6, 32));  // still in the field
  s.press(Key::F10);
  EXPECT_TRUE(s.wait_for("rules code=1 channel=1 note=a"));
}

// Rows whose condition is false are not drawn or visited, the rows below move up, and a
// routine finds another field by its id whichever rows are absent.
TEST(FormRules, RowsThatExistOnlySometimes) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::pair<const char*, int>> rows;  // label and screen row, in visiting order
    std::vector<const char*> absent;
  };
  const Case cases[] = {
      {{},
       {{"Channel Number", 4},
        {"Channel Name", 5},
        {"Receive Frequency", 6},
        {"Option", 7},
        {"Power", 8}},
       {}},
      {{"--channels", "1"},
       {{"Channel Name", 4}, {"Receive Frequency", 5}, {"Option", 6}, {"Power", 7}},
       {"Channel Number"}},
      {{"--no-names"},
       {{"Channel Number", 4}, {"Receive Frequency", 5}, {"Power", 6}},
       {"Channel Name", "Option"}},
      {{"--channels", "1", "--no-names"},
       {{"Receive Frequency", 4}, {"Power", 5}},
       {"Channel Number", "Channel Name", "Option"}},
  };
  for (const auto& c : cases) {
    const std::string name = c.args.empty() ? "all rows" : c.args.back();
    auto s = demo({.args = c.args});
    s.open("Sub", "Rows");
    ASSERT_TRUE(s.wait_for(" ROWS FORM ")) << name;
    EXPECT_TRUE(s.wait_for_at(3, 3, "Channel Parameters")) << name;
    for (const auto& [label, row] : c.rows) EXPECT_TRUE(s.wait_for_at(row, 5, label)) << name;
    for (const char* label : c.absent)
      EXPECT_EQ(s.screen().find(label), std::string::npos) << name << ": " << label;
    for (const auto& [label, row] : c.rows) {
      const int col = std::string(label) == "Option" ? 32 : 31;  // the Y/N answer's column
      EXPECT_TRUE(cursor_at(s, row, col)) << name << ": " << label;
      if (std::string(label) == "Power") break;
      s.press(Key::Tab);
    }
    const int power_row = c.rows.back().second;
    s.keys("low").press(Key::Enter);
    EXPECT_TRUE(s.wait_for_at(power_row, 41, "power LOW")) << name;
    EXPECT_TRUE(cursor_at(s, c.rows.front().second, 31)) << name << ": wrapped to the first";
    s.press(Key::F10);
    EXPECT_TRUE(s.wait_for("rows code=1 ")) << name;
    EXPECT_TRUE(s.wait_for(" power=LOW")) << name;
  }
}

// The model number is bound to a codec's fixed buffer (char[9]): loaded up to its NUL and
// stored from the input area.
TEST(FormRules, FixedCharacterBuffersAreBoundAsTheyAre) {
  auto s = demo_form();
  EXPECT_TRUE(s.wait_for_at(11, 31, "99-1234A"));
  s.press(Key::Down, 6);
  ASSERT_TRUE(cursor_at(s, 11, 34));
  s.keys("1234");
  s.press(Key::Delete);
  EXPECT_TRUE(s.wait_for_at(11, 31, "99-1234 "));
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_for("code=1 "));
  s.open("Form");
  ASSERT_TRUE(s.wait_for(" DEMO FORM "));
  EXPECT_TRUE(s.wait_for_at(11, 31, "99-1234 "));
}

// A form that ends gives its window back blank, hidden and with its old title: nothing of
// it shows afterwards, and nothing of it shows in the next form in the same window.
TEST(FormRules, AFormThatEndsLeavesNothingBehind) {
  auto s = demo_form();
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_for("code=0 "));
  for (const char* gone : {" DEMO FORM ", "Demo Parameters", "Any (below)", "Prompt: name."})
    EXPECT_TRUE(s.wait_gone(gone)) << gone;
  s.open("Bound");
  ASSERT_TRUE(s.wait_for(" BOUND FORM "));
  s.settle();
  for (const char* gone : {"Demo Parameters", "Frequency", "Any (below)", "<F10> Normal Exit"})
    EXPECT_EQ(s.screen().find(gone), std::string::npos) << gone;
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_for("bound code=0 "));

  // The small window had a title of the sub-form's own; the next form there has the default.
  s.open("Sub", "Paging");
  ASSERT_TRUE(s.wait_for(" PAGING FORM "));
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for(" SUB FORM "));
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone(" SUB FORM "));
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_for("paging code=0 "));
  s.press(Key::Esc);  // back to the top bar
  ASSERT_TRUE(s.wait_for_at(0, 0, "Demo:"));
  s.open("Small");
  ASSERT_TRUE(s.wait_for("First"));
  EXPECT_TRUE(s.wait_for_at(5, 38, " DEFAULT FORM "));
  EXPECT_EQ(s.screen().find("High"), std::string::npos);
}

// PgUp and PgDn are bound while the paging form runs. The sub-form opened from Tone has its
// own keys (PgDn moves between its fields, '+' is bound for its life), and the paging form
// has its keys back when the sub-form is gone.
TEST(FormRules, KeyBindingsBelongToTheirFormAndEndWithTheirScope) {
  auto s = demo();
  s.open("Sub", "Paging");
  ASSERT_TRUE(s.wait_for(" PAGING FORM "));
  ASSERT_TRUE(cursor_at(s, 5, 31));
  EXPECT_TRUE(s.wait_for_at(4, 31, "  1"));
  s.press(Key::PgDn, 2);
  EXPECT_TRUE(s.wait_for_at(4, 31, "  3"));
  s.press(Key::PgUp);
  EXPECT_TRUE(s.wait_for_at(4, 31, "  2"));
  EXPECT_TRUE(cursor_at(s, 5, 31));

  s.press(Key::Enter);  // leaving Tone opens the sub-form
  ASSERT_TRUE(s.wait_for(" SUB FORM "));
  ASSERT_TRUE(cursor_at(s, 7, 38));
  s.press(Key::PgDn);  // the sub-form's own meaning: the next field
  EXPECT_TRUE(cursor_at(s, 8, 38));
  s.settle();
  EXPECT_EQ(s.text(4, 31, 3), "  2") << "the paging form's PgDn did not run";
  s.keys("+");
  EXPECT_TRUE(s.wait_for_at(8, 38, "P1  "));
  s.press(Key::Enter);  // past the last field of the small window: accepted
  ASSERT_TRUE(s.wait_gone(" SUB FORM "));

  EXPECT_TRUE(cursor_at(s, 6, 31));  // Mark
  s.keys("+");                       // no longer bound: an ordinary character
  EXPECT_TRUE(s.wait_for_at(6, 31, "+   "));
  s.press(Key::PgDn);
  EXPECT_TRUE(s.wait_for_at(4, 31, "  3"));
  s.press(Key::F10);
  EXPECT_TRUE(s.wait_for("paging code=1 record=3 low=L high=P1 mark=+ subs=1"));
}

// ---- text buffer -----------------------------------------------------------------------

TEST(Browse, ScrollKeysMoveTheViewAndOtherKeysAreIgnored) {
  auto s = demo();
  s.open("Browse");
  ASSERT_TRUE(s.wait_for(" REPORT WINDOW "));
  EXPECT_TRUE(s.wait_for_at(3, 1, "Line 001"));
  const std::pair<Key, const char*> steps[] = {
      {Key::Down, "Line 002"}, {Key::PgDn, "Line 022"}, {Key::Up, "Line 021"},
      {Key::End, "Line 080"},  {Key::PgUp, "Line 060"}, {Key::Home, "Line 001"},
  };
  for (const auto& [k, top] : steps) {
    s.press(k);
    EXPECT_TRUE(s.wait_for_at(3, 1, top)) << top;
  }
  s.press(Key::End);
  EXPECT_TRUE(s.wait_for_at(23, 1, "Line 100"));
  s.keys("q x").press(Key::Enter);
  s.settle();
  EXPECT_TRUE(s.wait_for_at(3, 1, "Line 080"));
  s.press(Key::Esc);
  EXPECT_TRUE(s.wait_for("browse top=79"));
}

// ---- attributes ------------------------------------------------------------------------

TEST(Attributes, PcAttributesReachTheTerminal) {
  struct Case {
    const char* term;
    bool colour;
    int row;  // screen row of the sample (attr 1, 2, 3, 4, 17, 25, 30 from row 4)
    int fg, bg;
    bool bold, blink, reverse;
  };
  const Case cases[] = {
      {"xterm", false, 5, 0, 7, false, false, false},  // 2: 0x70 black on grey
      {"xterm", false, 7, 7, 0, true, true, false},    // 4: 0x8F bright, blinking
      {"xterm", false, 10, 7, 0, true, false, false},  // 30: 0x0F bright
      {"xterm", true, 7, 7, 1, true, false, false},    // 4: 0x4F bright white on red
      {"xterm", true, 8, 6, 0, false, false, false},   // 17: 0x03 cyan
      {"xterm", true, 9, 0, 6, false, false, false},   // 25: 0x30 black on cyan
      {"xterm", true, 10, 7, 1, false, false, false},  // 30: 0x47 grey on red
      {"linux", true, 10, 7, 1, false, false, false},
      {"vt220", false, 5, -1, -1, false, false, true},  // no colours: reverse video
      {"vt220", true, 7, -1, -1, true, true, false},    // colour asked for, mono used
  };
  for (const auto& c : cases) {
    auto s = demo({.term = c.term});
    s.open("Attributes");
    ASSERT_TRUE(s.wait_for("table: mono"));
    if (c.colour) s.keys("c");
    const bool colour_terminal = std::string(c.term) != "vt220";
    if (c.colour && colour_terminal) {
      ASSERT_TRUE(s.wait_for("table: colour"));
    }
    s.settle();
    const Cell cell = s.cell(c.row, 11);
    EXPECT_EQ(cell.text, "S") << c.term << " row " << c.row;
    if (c.fg >= 0) {
      EXPECT_EQ(cell.fg % 8, c.fg) << c.term << " row " << c.row;
    }
    if (c.bg >= 0) {
      EXPECT_EQ(cell.bg % 8, c.bg) << c.term << " row " << c.row;
    }
    EXPECT_EQ(cell.bold, c.bold) << c.term << " row " << c.row;
    EXPECT_EQ(cell.blink, c.blink) << c.term << " row " << c.row;
    EXPECT_EQ(cell.reverse, c.reverse) << c.term << " row " << c.row;
  }
}

// ---- the terminal ----------------------------------------------------------------------

TEST(Terminal, TooSmallAtStartUpSaysSoAndExitsWithOne) {
  for (auto [rows, cols] : {std::pair{24, 80}, std::pair{25, 79}}) {
    auto s = Session::start({.program = KITDEMO, .rows = rows, .cols = cols, .data_files = true});
    EXPECT_EQ(s.wait_exit(), 1);
    EXPECT_TRUE(s.wait_for("This terminal has " + std::to_string(cols) + " columns and " +
                           std::to_string(rows) + " rows; arv needs at least 80 x 25."));
  }
}

TEST(Terminal, MissingHelpFilesStopTheStart) {
  auto s = Session::start({.program = KITDEMO});  // no data files in its directory
  EXPECT_EQ(s.wait_exit(), 1);
  EXPECT_TRUE(s.wait_for("help files unusable (0701)"));
}

TEST(Terminal, ABiggerTerminalGetsTheScreenTopLeft) {
  auto s = demo({.rows = 40, .cols = 120});
  EXPECT_TRUE(s.wait_for_at(0, 64, "Quit"));
  s.open("Form");
  EXPECT_TRUE(s.wait_for_at(4, 31, "ABC   "));
  EXPECT_TRUE(s.wait_for_at(24, 0, "Prompt: name."));
}

TEST(Terminal, ShrinkingShowsANoticeAndEnlargingRedrawsTheScreen) {
  auto s = demo_form();
  s.keys("zz");
  ASSERT_TRUE(s.wait_for_at(4, 31, "ZZ    "));
  s.resize(20, 70);
  EXPECT_TRUE(s.wait_for("This terminal has 70 columns and 20 rows; arv needs at least 80"));
  s.keys("q");  // typed while too small: dropped
  s.resize(25, 80);
  EXPECT_TRUE(s.wait_for(" DEMO FORM "));
  EXPECT_TRUE(s.wait_for_at(4, 31, "ZZ    "));
  EXPECT_TRUE(s.wait_for_at(0, 0, "Demo:"));
  EXPECT_TRUE(s.wait_gone("This terminal has"));
  s.press(Key::F10);
  EXPECT_TRUE(s.wait_for("code=1 name=ZZ "));
}

}  // namespace
