// The GROUP DATA FORM through the real program: its two halves with and without the Group Name
// row, the group kept between uses, stepping and its wraps, the limits with their defaults,
// the roundings, the priority channel checks, and what F10 and Esc leave in the image, read
// back through a saved file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/groups/groups_e2e.h"

namespace e2e {
namespace {

using harness::Key;
using harness::Session;

constexpr const char* kPaging = "<PgUp> Prev Group  <PgDn> Next Group ";
constexpr const char* kCurrent = "File is current with PROM data!  Save anyway?";
constexpr const char* kHelpLine = "Press <F1> for help.";

// Form rows of the left half's fields with names; one less below the name without them.
constexpr int kNumberRow = 0, kPri1Row = 2, kRateRow = 5, kTimeOutRow = 7, kIntervalARow = 9;

int label_row(Session& s, int col, const std::string& label) {
  for (int r = 0; r < 21; ++r)
    if (form_text(s, r, col, static_cast<int>(label.size())) == label) return r;
  return -1;
}

TEST(GroupForm, BothHalvesWithAndWithoutNames) {
  for (const bool names : {true, false}) {
    SCOPED_TRACE(names ? "names" : "no names");
    ArvRun run(StartOptions{});
    Session& s = run.session();
    std::vector<std::uint8_t> b = demo_image();
    if (!names) b[0x189A] |= 0x01;
    load_image(s, b);
    open_groups(s);
    const int up = names ? 0 : 1;
    struct Label {
      int col;
      const char* text;
      int row;  // with names
    } labels[] = {
        {1, "Group Number", 0},
        {1, "Priority Channel 1", 2},
        {1, "Priority Channel 2", 3},
        {1, "Pri Ch Sampling Ratio", 4},
        {1, "Pri Ch Sampling Rate (sec)", 5},
        {1, "Busy Channel Lock-Out", 6},
        {1, "Time-Out Timer (sec)", 7},
        {1, "Scan Timing", 8},
        {4, "Interval A (msec)", 9},
        {4, "Interval B DCS (code)", 10},
        {4, "Interval B CTCSS (code)", 11},
        {4, "RX Scan Hold (sec)", 12},
        {4, "TX Scan Hold (sec)", 13},
        {1, "Scan Holding Events", 14},
        {4, "Scan Hold when Busy", 15},
        {4, "Busy if CTCSS/DCS Decoded", 16},
    };
    for (const Label& l : labels)
      EXPECT_EQ(label_row(s, l.col, l.text), l.row == 0 ? 0 : l.row - up) << l.text << s.dump();
    EXPECT_EQ(label_row(s, 1, "Group Name"), names ? 1 : -1);
    struct Right {
      int col;
      const char* text;
      int row;
    } right[] = {
        {40, "TX on Priority Channel", 0},
        {40, "Deleted Ch Table Clear", 1},
        {43, "DEL Clear at Power Off?", 2},
        {43, "DEL Clear at Scan Off?", 3},
        {40, "Un-Key Delay Time (msec)", 4},
        {40, "Multi-Digit Decode Format", 5},
        {40, "2805/DTMF Id Code", 6},
        {40, "Enable PTT ANI", 7},
        {40, "Enable ANI Transpond", 8},
        {40, "Enable ANI on MON Button", 9},
        {40, "ANI Timing", 10},
        {43, "ANI Rate (msec)", 11},
        {43, "ANI Repetitions", 12},
        {43, "ANI Delay (msec)", 13},
        {43, "ANI Interval (sec)", 14},
        {40, "Channel List", 15},
    };
    for (const Right& r : right) EXPECT_EQ(label_row(s, r.col, r.text), r.row) << r.text;
    // Group 1 of the configuration, in the units the form shows.
    struct Value {
      int row, col;
      const char* shown;
    } values[] = {
        {0, 31, " 1"},           {2 - up, 30, "  4"},    {3 - up, 30, "  1"},
        {4 - up, 31, " 4"},      {5 - up, 31, " 1.0"},   {6 - up, 28, "NSQ      "},
        {7 - up, 28, "   60.0"}, {9 - up, 29, "  5.00"}, {10 - up, 29, "  4"},
        {11 - up, 29, "  6"},    {12 - up, 30, " 2.0"},  {13 - up, 30, " 3.0"},
        {15 - up, 31, " Y "},    {0, 70, " Y "},         {4, 71, "250"},
        {5, 70, "None "},        {11, 70, "  60"},       {12, 72, " 1"},
        {13, 70, " 140"},        {14, 71, " 20"},
    };
    for (const Value& v : values)
      EXPECT_EQ(form_text(s, v.row, v.col, static_cast<int>(std::string(v.shown).size())), v.shown)
          << v.row << "," << v.col << s.dump();
    if (names) {
      EXPECT_EQ(form_text(s, 1, 31, 2), "OP");
    }
    EXPECT_EQ(form_text(s, 18, (78 - 37) / 2, 37), kPaging) << s.dump();
    EXPECT_EQ(form_text(s, 19, (78 - 40) / 2, 40), kFooter);
    EXPECT_TRUE(s.wait_for_at(0, 76, "FORM"));
    EXPECT_TRUE(s.wait_for_at(24, 0, kHelpLine));
    s.press(Key::Esc);
    ASSERT_TRUE(s.wait_gone(kGroupTitle));
    EXPECT_TRUE(on_bar(s, "Edit:"));
  }
}

// The first use shows group 1; PgUp and PgDn wrap between 1 and 16; a typed group number shows
// that group, limits clamped with their messages; the next use opens on the group shown last.
// Group 16 is a copy of group 2 named "ZZ" (an erased one would bring its own messages).
TEST(GroupForm, SteppingWrapsAndTheGroupIsKeptBetweenUses) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  std::vector<std::uint8_t> b = demo_image();
  for (std::size_t i = 0; i < 32; ++i) b[group_at(16) + i] = b[group_at(2) + i];
  b[group_at(16)] = b[group_at(16) + 1] = 'Z';
  load_image(s, b);
  open_groups(s);
  const auto group_shown = [&](const char* number, const char* name) {
    return s.wait_until(
        [&](Session&) {
          return form_text(s, kNumberRow, 31, 2) == number && form_text(s, 1, 31, 2) == name;
        },
        std::string("group ") + number);
  };
  ASSERT_TRUE(group_shown(" 1", "OP"));
  s.press(Key::PgUp);
  EXPECT_TRUE(group_shown("16", "ZZ")) << s.dump();
  s.press(Key::PgDn);
  EXPECT_TRUE(group_shown(" 1", "OP"));
  s.press(Key::PgDn);
  EXPECT_TRUE(group_shown(" 2", "MT"));
  struct Typed {
    const char* typed;
    const char* message;  // "" when none
    const char* number;
    const char* name;
  } typed[] = {
      {"20", "Sorry, entered number is greater than 16", "16", "ZZ"},
      {"0", "Sorry, entered number is less than 1", " 1", "OP"},
      {"3", "", " 3", "EM"},
  };
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.typed);
    ASSERT_TRUE(go_to(s, kNumberRow, 31, 2));
    s.keys(t.typed);
    s.press(Key::Enter);
    if (*t.message) {
      ASSERT_TRUE(s.wait_for(t.message)) << s.dump();
      s.press(Key::Enter);
    }
    EXPECT_TRUE(group_shown(t.number, t.name)) << s.dump();
  }
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone(kGroupTitle));
  open_groups(s, true);
  EXPECT_TRUE(group_shown(" 3", "EM")) << "the next use opens on the group shown last";
  s.press(Key::PgUp);
  EXPECT_TRUE(group_shown(" 2", "MT"));
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(kGroupTitle));
  open_groups(s, true);
  EXPECT_TRUE(group_shown(" 2", "MT"));
}

// Values outside a field's limits become the field's default with the limit's message; timing
// fields round to their steps once left; F10 writes what the form shows.
TEST(GroupForm, LimitsDefaultsAndRoundingsReachTheImage) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  const std::vector<std::uint8_t> loaded = demo_image();
  load_image(s, loaded);
  open_groups(s);
  struct Case {
    int row, col, width;
    const char* typed;
    const char* message;  // "" when none
    const char* shown;
  } cases[] = {
      {kRatioRow, 31, 2, "1", "Sorry, entered number is less than 2", " 8"},
      {kRateRow, 31, 4, "2.5", "Sorry, entered number is greater than 2.0", " 1.0"},
      {kTimeOutRow, 28, 7, "1830.2", "Sorry, entered number is greater than 1830.0", " 1800.0"},
      {kTimeOutRow, 28, 7, "12.3", "", "   12.5"},
      {kTimeOutRow, 28, 7, "61.2", "", "   61.0"},
      {kIntervalARow, 29, 6, "3.10", "", "  3.00"},
      {kIntervalARow, 29, 6, "2.9", "Sorry, entered number is less than 3.00", " 20.00"},
      {kIntervalARow, 29, 6, "3.13", "", "  3.25"},
      {12, 30, 4, "10.5", "Sorry, entered number is greater than 10.0", " 2.5"},
      {12, 30, 4, "1.2", "", " 1.0"},
      {4, 71, 3, "12", "", " 10"},
      {7, 70, 3, "Y", "", " Y "},
      {11, 70, 4, "30", "", "  40"},
      {11, 70, 4, "29", "", "  20"},
      {13, 70, 4, "310", "Sorry, entered number is greater than 300", " 140"},
      {14, 71, 3, "7", "", "  5"},
      {14, 71, 3, "8", "", " 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Up, not Enter: from ANI Interval, Enter would move onto the Channel List field.
    enter(s, c.row, c.col, c.width, c.typed, Key::Up);
    if (*c.message) {
      ASSERT_TRUE(s.wait_for(c.message)) << s.dump();
      s.press(Key::Enter);
      ASSERT_TRUE(s.wait_gone(c.message));
    }
    EXPECT_TRUE(shows(s, c.row, c.col, c.shown)) << s.dump();
  }
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(kGroupTitle));
  const std::vector<std::uint8_t> b = save_image(s, "limits.cfg");
  std::vector<std::uint8_t> expected = loaded;
  const std::size_t g = group_at(1);
  expected[g + 0x07] = 0x80;  // NSQ, time-out 61.0 s: code 121
  expected[g + 0x08] = 121;
  expected[g + 0x09] = 12;            // interval A 3.25 ms
  expected[g + 0x0B] = 19;            // RX scan hold 1.0 s
  expected[g + 0x0D] = 1;             // un-key delay 10 ms
  expected[g + 0x0E] = 10 * 8 + 7;    // rate 1.0 s, ratio 8
  expected[g + 0x10] &= 0xBF & 0x7F;  // ANI in use, PTT ANI on
  expected[g + 0x11] = 0x11;          // ANI rate 20 ms, 1 repetition
  expected[g + 0x12] = 0x72;          // ANI delay 140 ms, interval 10 s
  for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(b[g + i], expected[g + i]) << "group 1 byte " << i;
  EXPECT_TRUE(b == expected) << "nothing but group 1 changed";
}

// A priority channel is 0 or a defined channel; the key that ends the message is the form's,
// so F1 opens the field's help.
TEST(GroupForm, PriorityChannelsMustBeDefined) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  const std::vector<std::uint8_t> loaded = demo_image();
  load_image(s, loaded);
  open_groups(s);
  struct Case {
    const char* typed;
    const char* message;
  } cases[] = {
      {"321", "Sorry, entered channel is outside valid range <1..320>."},
      {"25", "Sorry, channel 25 has not yet been defined.  Press <F1> for help."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    enter(s, kPri1Row, 30, 3, c.typed);
    ASSERT_TRUE(s.wait_for(c.message)) << s.dump();
    s.press(Key::F1);
    EXPECT_TRUE(s.wait_for("PRIORITY CHANNEL")) << "F1 ended the message and opened the help";
    s.press(Key::Esc);
    ASSERT_TRUE(s.wait_gone("PRIORITY CHANNEL"));
    EXPECT_TRUE(shows(s, kPri1Row, 30, "  0"));
    EXPECT_TRUE(cursor_at(s, kPri1Row, 30)) << "the cursor stays on the field";
  }
  s.keys("12");
  s.press(Key::Enter);
  ASSERT_TRUE(cursor_at(s, kPri1Row + 1, 30)) << "a defined channel is taken" << s.dump();
  s.keys("0");
  s.press(Key::Enter);
  ASSERT_TRUE(cursor_at(s, kRatioRow, 31));
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(kGroupTitle));
  const std::vector<std::uint8_t> b = save_image(s, "priority.cfg");
  EXPECT_EQ(big16(b, group_at(1) + 3), 0x000B) << "priority channel 1 is channel 12";
  EXPECT_EQ(big16(b, group_at(1) + 5), 0xFE00) << "no priority channel 2; its code kept";
}

// A value a check replaces stops PgDn and F10 alike: the form stays on the group, showing the
// replaced value, and only what the user then accepts reaches the image.
TEST(GroupForm, AReplacedValueStopsTheStepAndTheAccept) {
  for (const Key leave : {Key::PgDn, Key::F10}) {
    SCOPED_TRACE(harness::key_name(leave));
    ArvRun run(StartOptions{});
    Session& s = run.session();
    const std::vector<std::uint8_t> loaded = demo_image();
    load_image(s, loaded);
    open_groups(s);
    enter(s, kRatioRow, 31, 2, "1", leave);
    ASSERT_TRUE(s.wait_for("Sorry, entered number is less than 2")) << s.dump();
    s.press(Key::Esc);  // ends only the message
    ASSERT_TRUE(s.wait_gone("Sorry, entered number is less than 2"));
    EXPECT_TRUE(shows(s, kRatioRow, 31, " 8")) << "the default, shown";
    EXPECT_TRUE(cursor_at(s, kRatioRow, 31)) << "the cursor stays on the field";
    EXPECT_TRUE(shows(s, 0, 31, " 1")) << "still group 1";
    s.keys("3");
    s.press(Key::F10);
    ASSERT_TRUE(s.wait_gone(kGroupTitle)) << s.dump();
    std::vector<std::uint8_t> expected = loaded;
    expected[group_at(1) + 0x0E] =
        static_cast<std::uint8_t>((loaded[group_at(1) + 0x0E] & 0xF8) | (3 - 1));
    EXPECT_EQ(save_image(s, "replaced.cfg"), expected);
  }
}

// PgUp and PgDn step from a group number typed outside 1..16 as they step from any other, and
// the range check then has its say: 20 back is 19, which shows the limit's message and group
// 16; 20 on is past the last group, which is group 1. Group 16 is a copy of group 2 (an
// erased one would bring its own messages).
TEST(GroupForm, SteppingFromATypedGroupNumber) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  std::vector<std::uint8_t> b = demo_image();
  for (std::size_t i = 0; i < 32; ++i) b[group_at(16) + i] = b[group_at(2) + i];
  load_image(s, b);
  open_groups(s);
  struct Step {
    const char* typed;
    Key key;
    const char* message;  // "" when none
    const char* number;   // the group shown then
  } steps[] = {
      {"20", Key::PgUp, "Sorry, entered number is greater than 16", "16"},
      {"2", Key::PgDn, "", " 3"},
      {"20", Key::PgDn, "", " 1"},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(std::string(st.typed) + " " + harness::key_name(st.key));
    ASSERT_TRUE(go_to(s, kNumberRow, 31, 2));
    s.keys(st.typed);
    s.press(st.key);
    if (*st.message) {
      ASSERT_TRUE(s.wait_for(st.message)) << s.dump();
      s.press(Key::Enter);
      ASSERT_TRUE(s.wait_gone(st.message));
    }
    EXPECT_TRUE(shows(s, kNumberRow, 31, st.number)) << s.dump();
  }
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find("Sorry"), std::string::npos) << s.dump();
  EXPECT_TRUE(shows(s, 1, 31, "OP")) << "group 1's record is shown";
}

// Esc after a priority channel's message ends only the message: the form and the edits made
// before it stay, and F10 then writes them.
TEST(GroupForm, EscAfterAPriorityMessageEndsOnlyTheMessage) {
  const char* messages[] = {"Sorry, entered channel is outside valid range <1..320>.",
                            "Sorry, channel 25 has not yet been defined.  Press <F1> for help."};
  const char* typed[] = {"321", "25"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(typed[i]);
    ArvRun run(StartOptions{});
    Session& s = run.session();
    const std::vector<std::uint8_t> loaded = demo_image();
    load_image(s, loaded);
    open_groups(s);
    s.press(Key::PgDn);  // an edit on group 2, kept in the table
    ASSERT_TRUE(shows(s, 1, 31, "MT"));
    enter(s, kRatioRow, 31, 2, "3", Key::Up);
    ASSERT_TRUE(shows(s, kRatioRow, 31, " 3"));
    enter(s, kPri1Row, 30, 3, typed[i]);
    ASSERT_TRUE(s.wait_for(messages[i])) << s.dump();
    s.press(Key::Esc);
    ASSERT_TRUE(s.wait_gone(messages[i]));
    ASSERT_TRUE(s.wait_idle());
    EXPECT_NE(s.screen().find(kGroupTitle), std::string::npos) << "the form stays\n" << s.dump();
    EXPECT_TRUE(cursor_at(s, kPri1Row, 30));
    EXPECT_TRUE(shows(s, kPri1Row, 30, "  0"));
    s.keys("12");
    s.press(Key::F10);
    ASSERT_TRUE(s.wait_gone(kGroupTitle));
    std::vector<std::uint8_t> expected = loaded;
    expected[group_at(2) + 0x0E] =
        static_cast<std::uint8_t>((loaded[group_at(2) + 0x0E] & 0xF8) | (3 - 1));
    expected[group_at(2) + 4] = 11;  // priority channel 1: channel 12
    EXPECT_EQ(save_image(s, "priority.cfg"), expected);
  }
}

// Stepping takes the shown group's edits into the table, not into the image: Esc after a step
// drops the edits of both groups, F10 writes both.
TEST(GroupForm, EditsOfGroupsSteppedThroughAreWrittenOnlyOnF10) {
  for (const Key leave : {Key::Esc, Key::F10}) {
    SCOPED_TRACE(harness::key_name(leave));
    ArvRun run(StartOptions{});
    Session& s = run.session();
    const std::vector<std::uint8_t> loaded = demo_image();
    load_image(s, loaded);
    open_groups(s);
    s.press(Key::PgDn);
    ASSERT_TRUE(shows(s, 1, 31, "MT"));
    enter(s, kRatioRow, 31, 2, "3");
    ASSERT_TRUE(shows(s, kRatioRow, 31, " 3"));
    s.press(Key::PgDn);
    ASSERT_TRUE(shows(s, 1, 31, "EM"));
    EXPECT_TRUE(cursor_at(s, kRatioRow + 1, 31)) << "the cursor keeps its field";
    enter(s, kRatioRow, 31, 2, "5", Key::Up);
    ASSERT_TRUE(shows(s, kRatioRow, 31, " 5"));
    s.press(leave);
    ASSERT_TRUE(s.wait_gone(kGroupTitle));
    std::vector<std::uint8_t> expected = loaded;
    std::vector<std::string> questions;
    if (leave == Key::F10) {
      expected[group_at(2) + 0x0E] =
          static_cast<std::uint8_t>((loaded[group_at(2) + 0x0E] & 0xF8) | 2);
      expected[group_at(3) + 0x0E] =
          static_cast<std::uint8_t>((loaded[group_at(3) + 0x0E] & 0xF8) | 4);
    } else {
      questions.push_back(kCurrent);  // nothing changed: the file is still current
    }
    EXPECT_EQ(save_image(s, "stepped.cfg", questions), expected);
  }
}

// An erased group shows codes no form value gives; stepping away or F10 replaces them by the
// defaults, each with its message, before the group is taken into the table.
TEST(GroupForm, AnErasedGroupTakesTheDefaultsWhenLeft) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  std::vector<std::uint8_t> loaded = demo_image();
  load_image(s, loaded);
  open_groups(s);
  s.keys("4");
  s.press(Key::Enter);
  ASSERT_TRUE(shows(s, 0, 31, " 4"));
  EXPECT_TRUE(shows(s, kTimeOutRow, 28, " 4096.0")) << s.dump();
  EXPECT_TRUE(shows(s, kRateRow, 31, " 3.1"));
  const char* messages[] = {"Sorry, entered number is greater than 2.0",
                            "Sorry, entered number is greater than 1830.0",
                            "Sorry, entered number is greater than 320"};
  for (const Key leave : {Key::PgDn, Key::F10}) {  // group 4, then group 5
    s.press(leave);
    for (const char* m : messages) {
      ASSERT_TRUE(s.wait_for(m)) << harness::key_name(leave) << s.dump();
      s.press(Key::Enter);
      ASSERT_TRUE(s.wait_gone(m));
    }
  }
  ASSERT_TRUE(s.wait_gone(kGroupTitle));
  const std::vector<std::uint8_t> b = save_image(s, "erased.cfg");
  for (const int g : {4, 5}) {
    SCOPED_TRACE(g);
    EXPECT_EQ(big16(b, group_at(g) + 7), 0xEE0F) << "no lock-out, time-out 1800.0 s";
    EXPECT_EQ(b[group_at(g) + 0x0D], 0) << "un-key delay 0 ms";
    EXPECT_EQ(b[group_at(g) + 0x0E], 10 * 8 + 7) << "rate 1.0 s, ratio 8";
  }
  for (std::size_t i = 0; i < 32; ++i)
    EXPECT_EQ(b[group_at(6) + i], 0xFF) << "a group not shown stays erased";
}

// Without a valid model number the command asks for one first; when none is entered it goes
// back to the top bar without showing the form.
TEST(GroupForm, AnInvalidModelNumberLeadsToRadioIdFirst) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  open_menu(s, {"Edit", "Groups"});
  ASSERT_TRUE(s.wait_for("Model Number is not Valid.")) << s.dump();
  EXPECT_TRUE(s.wait_for("Please enter a valid model number before continuing."));
  ASSERT_TRUE(s.wait_for(kAnyKey));
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for(kRadioIdTitle)) << s.dump();
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone(kRadioIdTitle));
  EXPECT_TRUE(on_bar(s, "Command:"));
  EXPECT_EQ(s.screen().find(kGroupTitle), std::string::npos);
}

// The choice fields change only through their lists (F2); the name and the id code are
// upper-cased text; all reach the record on F10.
TEST(GroupForm, ChoicesNameAndIdCodeReachTheImage) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  const std::vector<std::uint8_t> loaded = demo_image();
  load_image(s, loaded);
  open_groups(s);
  enter(s, 1, 31, 2, "ab");
  ASSERT_TRUE(shows(s, 1, 31, "AB"));
  ASSERT_TRUE(go_to(s, 6, 28, 9));
  s.keys("x");
  EXPECT_TRUE(s.wait_for("This is a protected field - no edit privileges")) << s.dump();
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_gone("This is a protected field - no edit privileges"));
  EXPECT_TRUE(shows(s, 6, 28, "NSQ      "));
  ASSERT_TRUE(go_to(s, 6, 28, 9));  // the key that ended the message moved on
  s.press(Key::F2);
  ASSERT_TRUE(s.wait_for("Signaling"));
  s.press(Key::Down, 2);  // from NSQ, the current choice, to Special
  s.press(Key::Enter);
  ASSERT_TRUE(shows(s, 6, 28, "Special  ")) << s.dump();
  ASSERT_TRUE(go_to(s, 5, 70, 5));
  s.press(Key::F2);
  ASSERT_TRUE(s.wait_for("DTMF"));
  s.press(Key::Down, 2);  // from None to DTMF
  s.press(Key::Enter);
  ASSERT_TRUE(shows(s, 5, 70, "DTMF ")) << s.dump();
  enter(s, 6, 64, 10, "12*# 9");
  ASSERT_TRUE(shows(s, 6, 64, "12*# 9    "));
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(kGroupTitle));
  const std::vector<std::uint8_t> b = save_image(s, "choices.cfg");
  const std::size_t g = group_at(1);
  EXPECT_EQ(text_at(b, g, 2), "AB");
  EXPECT_EQ(big16(b, g + 7), 0xC077) << "Special, time-out 60.0 s kept";
  EXPECT_EQ(b[g + 0x10], 0xF1) << "DTMF, no ANI";
  EXPECT_EQ(b[g + 0x13], 4) << "the id code ends at the blank";
  const std::vector<std::uint8_t> digits(b.begin() + static_cast<long>(g + 0x14),
                                         b.begin() + static_cast<long>(g + 0x19));
  EXPECT_EQ(digits, (std::vector<std::uint8_t>{0x12, 0xBC, 0xFF, 0xFF, 0xFF}));
}

// A priority channel the image names but the radio does not have is cleared when F10 checks
// every field; the key that ends that message ends only the message, not a menu item too.
TEST(GroupForm, AnUndefinedPriorityFromTheImageIsClearedOnF10) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  std::vector<std::uint8_t> loaded = demo_image();
  loaded[group_at(1) + 3] = 0x00;
  loaded[group_at(1) + 4] = 29;  // channel 30, not defined
  load_image(s, loaded);
  open_groups(s);
  ASSERT_TRUE(shows(s, kPri1Row, 30, " 30"));
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_for("Sorry, channel 30 has not yet been defined.  Press <F1> for help."));
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_gone(kGroupTitle));
  EXPECT_TRUE(stays_on_bar(s, "Edit:")) << "Enter did not run a menu item" << s.dump();
  const std::vector<std::uint8_t> b = save_image(s, "cleared.cfg");
  EXPECT_EQ(big16(b, group_at(1) + 3), 0xFE1D) << "no priority channel 1, its code kept";
}

}  // namespace
}  // namespace e2e
