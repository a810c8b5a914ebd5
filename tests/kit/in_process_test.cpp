// The kit on the in-process screen: windows, the message line, a menu bar and a form, each
// driven by a key script and read back cell by cell; and the screen itself failing a test
// whose script runs out instead of hanging it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "kit/form.h"
#include "kit/help.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/screen.h"
#include "kit/window.h"
#include "tests/kit/in_process.h"

namespace {

using kit_test::Screen;
namespace key = kit::key;
namespace attr = kit::attr;

// With the border, 5 by 20 leaves 3 rows of 18 columns inside, and write() counts from there. A
// column of -1 centres the text: "mid" leaves 15 blanks, 7 before it and 8 after. Text that passes
// the inner edge is cut, so from column 15 just the three letters "cut" fit.
TEST(InProcessWindow, BorderTitleAndTextInsideIt) {
  Screen s;
  kit::Window w({.top = 3, .left = 10, .rows = 5, .cols = 20, .border = true, .title = " BOX "});
  w.show();
  w.write(0, 0, "first");
  w.write(2, -1, "mid");
  w.write(1, 15, "cut off here");
  kit::refresh();
  EXPECT_EQ(s.text(3, 10, 20), "+------ BOX -------+") << s.dump();
  EXPECT_EQ(s.text(4, 10, 20), "|first             |");
  EXPECT_EQ(s.text(5, 10, 20), "|               cut|");
  EXPECT_EQ(s.text(6, 10, 20), "|       mid        |");
  EXPECT_EQ(s.text(7, 10, 20), "+------------------+");
  // text() turns a drawn corner into '+', just as a typed '+' would read, so line() has to confirm
  // that the border uses line-drawing characters.
  EXPECT_TRUE(s.line(3, 10));
  EXPECT_FALSE(s.line(3, 17));  // the title's blank
  // The row above the box and the 50 columns to its right, 30 to 79, must stay blank: neither the
  // border nor the cut text may spill over.
  EXPECT_EQ(s.row(2), std::string(80, ' '));
  EXPECT_EQ(s.text(4, 30, 50), std::string(50, ' '));

  w.hide();
  kit::refresh();
  EXPECT_EQ(s.find("BOX"), -1) << s.dump();
}

TEST(InProcessWindow, TheTopWindowCoversTheOneBelowAndHidingItShowsItAgain) {
  Screen s;
  kit::Window below({.top = 2, .left = 0, .rows = 3, .cols = 40});
  kit::Window above({.top = 3, .left = 5, .rows = 1, .cols = 10, .attr = attr::kInverse});
  below.show();
  below.write(1, 0, std::string(40, 'b'));
  above.show();
  above.write(0, 0, "above");
  kit::refresh();
  // Screen row 3 is row 1 of the lower window. The upper one covers columns 5 to 14 there, and its
  // five blank cells after "above" hide the b's as well as the letters do.
  EXPECT_EQ(s.text(3, 0, 20), "bbbbbabove     bbbbb") << s.dump();
  above.hide();
  kit::refresh();
  // Nothing is written to the lower window again: it keeps its text while covered, and hiding the
  // upper one is enough to bring it back.
  EXPECT_EQ(s.text(3, 0, 20), std::string(20, 'b')) << s.dump();
  below.show();  // on top again: the other one goes under it
  above.show();
  kit::refresh();
  EXPECT_EQ(s.text(3, 5, 5), "above");
}

// What each logical attribute looks like on a terminal with and without colours, with the
// colour setting on or off: the PC attribute read back from the cells curses drew.
TEST(InProcessWindow, LogicalAttributesAsTheTerminalShowsThem) {
  // The last field is a PC attribute byte as Screen::attr builds it: 0x47 is foreground 7 on
  // background 4, and 0x8F is blink plus bright 7 on background 0.
  struct Case {
    const char* term;
    bool colour;
    int logical;
    int shown;
  } cases[] = {
      {"xterm", true, attr::kAlert, 0x47},         {"xterm", false, attr::kAlert, 0x0F},
      {"xterm", true, attr::kActivity, 0x4F},      {"xterm", false, attr::kActivity, 0x8F},
      {"xterm", true, attr::kFoot, 0x03},          {"xterm", true, attr::kFormIndicator, 0x30},
      {"xterm", true, attr::kNormal, 0x07},        {"xterm", false, attr::kInverse, 0x70},
      {"vt220", true, attr::kAlert, 0x0F},         {"vt220", true, attr::kInverse, 0x70},
      {"vt220", true, attr::kFormIndicator, 0x70}, {"vt220", true, attr::kNormal, 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.colour ? " colour " : " mono ") +
                 std::to_string(c.logical));
    // Each case needs its own Screen because the terminal type is fixed when it starts. It has to
    // be gone before the next one, as the constructor throws while a kit screen is running.
    Screen s({.term = c.term, .colour = c.colour});
    kit::Window w({.top = 10, .left = 30, .rows = 1, .cols = 6, .attr = c.logical});
    w.show();
    w.write(0, 1, "text");
    kit::refresh();
    EXPECT_EQ(s.text(10, 31, 4), "text");
    // The window covers columns 30 to 35 and the text 31 to 34, so this looks at the blank before
    // the text, its first letter and the blank after it: the attribute fills the window, not just
    // the written cells. Column 36, just outside, stays plain.
    for (int col : {30, 31, 35}) EXPECT_EQ(s.attr(10, col), c.shown) << col;
    EXPECT_EQ(s.attr(10, 36), 0x07);
  }
}

// Moving a window into another hands over its panel; the window assigned to leaves the screen.
TEST(InProcessWindow, MoveAssignmentTakesOverTheOtherWindow) {
  Screen s;
  kit::Window kept({.top = 2,
                    .left = 0,
                    .rows = 3,
                    .cols = 40,
                    .border = true,
                    .title = " the window that is kept on the screen "});
  kit::Window replaced({.top = 10,
                        .left = 0,
                        .rows = 3,
                        .cols = 40,
                        .border = true,
                        .title = " the window that is replaced by it "});
  kept.show();
  replaced.show();
  kept.write(0, 0, "kept");
  kit::refresh();
  ASSERT_NE(s.find("replaced"), -1) << s.dump();

  replaced = std::move(kept);
  // Writing through the new owner must land beside the text written before the move. Inner column
  // 5 is screen column 6, so "moved" follows "kept" and one blank.
  replaced.write(0, 5, "moved");
  kit::refresh();
  EXPECT_EQ(s.find("replaced"), -1) << s.dump();
  EXPECT_EQ(s.text(3, 1, 10), "kept moved");
  EXPECT_EQ(replaced.layout().title, " the window that is kept on the screen ");
  EXPECT_TRUE(replaced.shown());
  replaced.hide();
  // The panel now belongs to the assigned-to window, so hiding that one must clear what the
  // moved-from window drew.
  kit::refresh();
  EXPECT_EQ(s.find("kept"), -1) << s.dump();
}

TEST(InProcessMessage, ShowsCentredOnTheLastRowUntilAKeyAndHandsTheKeyOn) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "key kept" : "key taken");
    Screen s({.colour = true});
    const std::string text = "Disk is full.";
    // The step runs when message() asks for its key, the one moment the text is on the screen. The
    // 13 letters leave 67 of 80 columns, 33 before and 34 after, and column 0 shows that the
    // colour covers the row beyond the text.
    s.then([&] {
       EXPECT_EQ(s.row(24), std::string(33, ' ') + text + std::string(34, ' ')) << s.dump();
       EXPECT_EQ(s.attr(24, 40), kit::pc_attribute(attr::kAlert));
       EXPECT_EQ(s.attr(24, 0), kit::pc_attribute(attr::kAlert));
     }).keys({'x'});
    EXPECT_EQ(kit::message(text, keep), 'x');
    EXPECT_EQ(s.row(24), std::string(80, ' ')) << s.dump();
    // The script held a single key and is empty by now, so a waiting key can only be the one
    // message() handed back.
    EXPECT_EQ(kit::key_waiting(), keep);
    if (keep) {
      EXPECT_EQ(kit::read_key(), 'x');
    }
  }
}

// The chosen item comes back as its index in this order, Help 0 to Quit 3, and the tests below
// rely on both the order and the widths of the texts.
kit::MenuBar<> command_bar() {
  kit::MenuBar<> bar;
  bar.title = "Command:";
  for (const char* t : {"Help", "File", "Radio", "Quit"}) {
    bar.items.push_back({.text = t, .description = std::string("About ") + t + "."});
  }
  return bar;
}

TEST(InProcessMenu, ChooseFromBarWithKeys) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int chosen;
  } cases[] = {
      {"Enter on the first", {key::kEnter}, 0},
      {"Right twice", {key::kRight, key::kRight, key::kEnter}, 2},
      {"Left wraps to the last", {key::kLeft, key::kEnter}, 3},
      {"End, then Home", {key::kEnd, key::kHome, key::kEnter}, 0},
      {"a letter", {'r', key::kEnter}, 2},
      {"Esc", {key::kRight, key::kEsc}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    for (int k : c.keys) s.keys({k});
    // The script checks the keys as well: one left unused fails the test in the destructor of
    // Screen. So 'r' must only move the highlight to Radio and leave the choice to Enter.
    EXPECT_EQ(kit::choose_from_bar(command_bar()), c.chosen) << s.dump();
  }
}

TEST(InProcessMenu, TheHighlightAndTheDescriptionFollowTheKeys) {
  Screen s;
  const kit::MenuBar bar = command_bar();
  const int inverse = kit::pc_attribute(attr::kInverse);
  // Steps run just before the next key is handed over, so this one sees the bar as first drawn and
  // the second sees it after both Rights. Two blanks part the items, which puts Help at column 10,
  // File at 16 and Radio at 22 to 26.
  s.then([&] {
     EXPECT_EQ(s.text(0, 0, 30), "Command:  Help  File  Radio  Q") << s.dump();
     EXPECT_EQ(s.attr(0, 10), inverse);
     EXPECT_EQ(s.attr(0, 16), 0x07);
     EXPECT_EQ(s.row(1).substr(0, 12), "About Help. ");
   })
      .keys({key::kRight, key::kRight})
      .then([&] {
        EXPECT_EQ(s.attr(0, 10), 0x07) << s.dump();
        for (int col = 22; col < 27; ++col) EXPECT_EQ(s.attr(0, col), inverse) << col;
        EXPECT_EQ(s.attr(0, 27), 0x07);
        EXPECT_EQ(s.row(1).substr(0, 13), "About Radio. ");
      })
      .keys({key::kEnter});
  EXPECT_EQ(kit::choose_from_bar(bar), 2);
}

TEST(InProcessForm, TypedTextIsUpperCasedRefusedCharactersRingAndF10Accepts) {
  Screen s;
  kit::Window w({.top = 4, .left = 10, .rows = 6, .cols = 40, .border = true, .title = " FORM "});
  std::string name = "OLD";
  std::int16_t count = 7;
  enum Field { kName, kCount };
  // clang-format off
  const kit::FieldSpec fields[] = {
      {.id = kName, .at = {1, 2, 20}, .label = "Name", .value = kit::text(&name, "!!!!!")},
      {.id = kCount, .at = {2, 2, 20}, .label = "Count", .value = kit::number(&count, "999")},
  };
  // clang-format on
  kit::Form form(w, fields);
  // A field's position is its row, label column and input column inside the border. With the
  // window at 4, 10, the values 1, 2, 20 become screen row 6, label at column 13 and input at 31.
  s.then([&] {
     EXPECT_EQ(s.text(6, 13, 4), "Name") << s.dump();
     EXPECT_EQ(s.text(6, 31, 5), "OLD  ");
     EXPECT_EQ(s.attr(6, 31), kit::pc_attribute(attr::kInverse));
     EXPECT_EQ(s.text(7, 31, 3), "  7");
   })
      .type("ab")
      .keys({key::kEnter})
      .type("4x2")
      .then([&] {
        EXPECT_EQ(s.text(6, 31, 5), "AB   ") << s.dump();
        EXPECT_EQ(s.bells(), 1);  // 'x' in a digit field
      })
      .keys({key::kF10});
  EXPECT_EQ(form.run(), kit::form_code::kAccepted) << s.dump();
  EXPECT_EQ(name, "AB");
  EXPECT_EQ(count, 42);
}

// A bound number too wide for its input area shows as "*" fill, yet the checks see the number
// itself: left untouched it breaks its limits with their message; typed over it is the new one.
TEST(InProcessForm, ANumberTooWideForItsFieldIsCheckedAsTheNumberItIs) {
  struct Case {
    const char* name;
    const char* typed;  // before F10; "" leaves the field as loaded
    bool message;
    std::int16_t stored;
  } cases[] = {{"untouched", "", true, 0}, {"typed over", "12", false, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    kit::Window w({.top = 4, .left = 10, .rows = 5, .cols = 40, .border = true});
    std::int16_t delay = 1280;
    // 1280 is above the maximum, so F10 on the untouched field brings the message and puts the
    // fallback 0 in its place.
    const kit::Limits limits{.minimum = 0, .maximum = 320, .fallback = 0};
    const kit::FieldSpec fields[] = {
        {.id = 0, .at = {1, 2, 20}, .label = "Delay", .value = kit::number(&delay, "999", limits)},
    };
    kit::Form form(w, fields);
    bool told = false;
    // An empty string scripts no keys, so in the untouched case F10 is the first key the form
    // gets.
    s.then([&] { EXPECT_EQ(s.text(6, 31, 3), "***") << s.dump(); }).type(c.typed).keys({key::kF10});
    if (c.message) {
      // The replaced value is shown, not taken: the next F10 accepts what the field then shows.
      s.then([&] {
         told = s.row(24).find("Sorry, entered number is greater than 320") != std::string::npos;
       }).keys({key::kEnter});
      s.then([&] { EXPECT_EQ(s.text(6, 31, 3), "  0") << s.dump(); }).keys({key::kF10});
    }
    // When 12 is typed, the script has no key to answer a message. If one came up by mistake, its
    // read would end the script and fail the test.
    EXPECT_EQ(form.run(), kit::form_code::kAccepted) << s.dump();
    EXPECT_EQ(told, c.message);
    EXPECT_EQ(delay, c.stored);
  }
}

// The screen read back from curses is the screen a terminal shows: the bytes curses sent,
// played into a terminal emulator, give the same character and attribute in every cell.
TEST(InProcessScreen, AgreesWithATerminalEmulatorFedItsOutput) {
  struct Case {
    const char* term;
    bool colour;
  } cases[] = {{"xterm", true}, {"xterm", false}, {"vt220", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.colour ? " colour" : " mono"));
    Screen s({.term = c.term, .colour = c.colour});
    kit::Window back({.top = 2, .left = 0, .rows = 20, .cols = 80, .attr = attr::kFoot});
    kit::Window box({.top = 5,
                     .left = 10,
                     .rows = 10,
                     .cols = 60,
                     .border = true,
                     .title = " A T T E N T I O N ! ",
                     .attr = attr::kAlert});
    kit::Window flag({.top = 0, .left = 76, .rows = 1, .cols = 4, .attr = attr::kActivity});
    back.show();
    // Each row starts one column further right and carries its own number, so a cell read from the
    // wrong row or column would not match.
    for (int r = 0; r < 20; ++r) back.write(r, r, "background text, row " + std::to_string(r));
    box.show();
    box.write(2, -1, "Unable to communicate with radio.");
    box.write(6, -1, " <<  Press ANY KEY to Continue  >> ", attr::kInverse);
    flag.show();
    flag.write(0, 0, "DISK");
    int compared = 0;
    // The comparison waits for the first key read of the bar, when the windows and the bar have
    // been drawn and sent.
    s.then([&] {
       VTerm* vt = vterm_new(25, 80);
       vterm_set_utf8(vt, 1);
       VTermScreen* vs = vterm_obtain_screen(vt);
       // The start-up sequence for xterm switches to the alternate screen, so the emulator needs
       // that buffer before it is fed.
       vterm_screen_enable_altscreen(vs, 1);
       vterm_screen_reset(vs, 1);
       // Curses sends just the changes from one refresh to the next, so the emulator must be
       // played everything since the start to reach the same picture.
       const std::string bytes = s.output();
       vterm_input_write(vt, bytes.data(), bytes.size());
       vterm_screen_flush_damage(vs);
       for (int r = 0; r < 25; ++r) {
         for (int col = 0; col < 80; ++col) {
           VTermScreenCell vc{};
           ASSERT_TRUE(vterm_screen_get_cell(vs, VTermPos{r, col}, &vc));
           // The emulator reports a cell never written as 0, where curses reports a blank.
           const std::uint32_t ch = vc.chars[0] == 0 ? ' ' : vc.chars[0];
           // text() folds line-drawing characters into '-', '|' and '+', which cannot equal the
           // emulator's Unicode characters, so for these cells only the range is checked.
           if (s.line(r, col)) {
             EXPECT_TRUE(ch >= 0x2500 && ch < 0x2580) << r << "," << col;  // box drawing
           } else {
             EXPECT_EQ(ch, static_cast<unsigned char>(s.text(r, col, 1)[0])) << r << "," << col;
           }
           // A colour without a palette index counts as the default, 7 on 0, the same values
           // Screen::attr falls back to.
           int fg = VTERM_COLOR_IS_INDEXED(&vc.fg) ? vc.fg.indexed.idx : 7;
           int bg = VTERM_COLOR_IS_INDEXED(&vc.bg) ? vc.bg.indexed.idx : 0;
           if (vc.attrs.reverse) std::swap(fg, bg);
           // The palette index is in curses order and has to be turned into PC order: red is 1
           // there and 4 here, so white on red gives 0x47, the alert colours.
           const int shown = kit::curses_colour(fg & 7) | (kit::curses_colour(bg & 7) << 4) |
                             (vc.attrs.bold ? 0x08 : 0) | (vc.attrs.blink ? 0x80 : 0);
           EXPECT_EQ(shown, s.attr(r, col)) << r << "," << col;
           ++compared;
         }
       }
       vterm_free(vt);
     }).keys({key::kRight, key::kEnter});
    EXPECT_EQ(kit::choose_from_bar(command_bar()), 1);
    // Shows that the step ran and got through all 2000 cells; without the count, a comparison that
    // never took place would pass.
    EXPECT_EQ(compared, 25 * 80);
    EXPECT_EQ(s.text(0, 0, 8), "Command:");  // the bar was on the screen compared
  }
}

// The expected text is found in the screen dump, not in the message about the script, so this also
// proves that the failure prints the screen.
TEST(InProcessScript, AReadPastTheLastKeyFailsWithTheScreenInsteadOfHanging) {
  EXPECT_NONFATAL_FAILURE(
      {
        Screen s;
        kit::Window w({.top = 0, .left = 0, .rows = 1, .cols = 20});
        w.show();
        w.write(0, 0, "still on the screen");
        kit::refresh();
        s.keys({'a'});
        EXPECT_EQ(kit::read_key(), 'a');
        EXPECT_THROW(kit::read_key(), kit_test::ScriptEnded);
      },
      "still on the screen");
}

// Waits are added up as asked for, not slept, so the ten-minute limit is reached at once: at 55 ms
// a poll, 10909 polls make 599,995 ms and the next one passes 600,000, well before the limit of
// 100,000 reads.
TEST(InProcessScript, PollingForKeysAfterTheScriptEndsIsBounded) {
  EXPECT_NONFATAL_FAILURE(
      {
        Screen s;
        s.keys({key::kEsc});
        bool threw = false;
        try {
          // A running sequence that waits for Esc, but for a second one that never comes.
          for (int esc = 0; esc < 2;) esc += kit::read_key_for(55) == key::kEsc;
        } catch (const kit_test::ScriptEnded&) {
          threw = true;
        }
        EXPECT_TRUE(threw);
      },
      "keeps waiting for keys after the script has run out");
}

// The failure comes from the destructor of Screen, so the object has to end inside the checked
// block. 'b' is the one key left.
TEST(InProcessScript, KeysLeftOverFailTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        Screen s;
        s.keys({'a', 'b'});
        EXPECT_EQ(kit::read_key(), 'a');
      },
      "1 keys or steps of the script were never used");
}

}  // namespace
