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
constexpr int kNumberRow = 0, kPri1Row = 2, kRatioRow = 4, kRateRow = 5, kTimeOutRow = 7,
              kIntervalARow = 9;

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

}  // namespace
}  // namespace e2e
