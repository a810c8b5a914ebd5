#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/quit.h"
#include "base/bytes.h"
#include "link/plain_words.h"
#include "screen/boxes.h"
#include "screen/range_check.h"
#include "screen/trace.h"

namespace screen {

using app::quit_question;
using base::clean_text;
using base::swap_long;
using base::swap_word;
namespace {

TEST(Quit, QuestionForEachStateOfTheFlags) {
  const char* kNever = "Configuration has not been saved to File or Radio.";
  const char* kFile = "Configuration has changed since last File Save.";
  const char* kRadio = "Configuration has changed since last Radio Download.";
  struct Case {
    const char* name;
    image::ChangeFlags flags;
    const char* question;  // null: leave without asking
  } cases[] = {
      {"right after start-up", {}, nullptr},
      {"clear image, stale file and radio", {true, false, true, false, false}, nullptr},
      {"edited, never saved", {.prom_has_data = true}, kNever},
      {"saved to file, file current", {true, true, false, false, true}, nullptr},
      {"loaded then edited", {true, false, false, false, true}, kFile},
      {"downloaded then edited", {false, false, true, false, true}, kRadio},
      {"downloaded, radio current", {false, false, true, true, true}, nullptr},
      {"both stale", {true, false, true, false, true}, kNever},
      {"file current, radio stale", {true, true, true, false, true}, kRadio},
      {"file stale, radio current", {true, false, true, true, true}, kFile},
      {"both current", {true, true, true, true, true}, nullptr},
  };
  for (const Case& c : cases) {
    auto q = quit_question(c.flags);
    if (c.question == nullptr) {
      EXPECT_FALSE(q.has_value()) << c.name;
    } else {
      ASSERT_TRUE(q.has_value()) << c.name;
      EXPECT_EQ(*q, c.question) << c.name;
    }
  }
}

TEST(RangeCheck, ReplacesBrokenValuesAndNamesTheLimit) {
  const fld_limits address{0, 0x1FFF, 0, 0, true, true};
  const fld_limits byte_value{0, 0xFF, 0, 0, false, false};
  const fld_limits frequency{300000, 8700000, 1514000, 4, false, true};
  const fld_limits odd_default{10, 20, 99, 1, false, false};
  struct Case {
    const char* name;
    fld_limits limits;
    FieldWidth width;
    std::int32_t value;
    RangeOutcome want;
  } cases[] = {
      {"address above range clamps",
       address,
       FieldWidth::Bits16,
       0x2000,
       {true, 0x1FFF, "Sorry, entered number is greater than 8191"}},
      {"address at maximum", address, FieldWidth::Bits16, 0x1FFF, {false, 0x1FFF, ""}},
      {"address at minimum", address, FieldWidth::Bits16, 0, {false, 0, ""}},
      {"byte above range gives default",
       byte_value,
       FieldWidth::Bits16,
       0x1FF,
       {true, 0, "Sorry, entered number is greater than 255"}},
      {"byte below range gives default",
       byte_value,
       FieldWidth::Bits16,
       -1,
       {true, 0, "Sorry, entered number is less than 0"}},
      {"frequency below, clamp low off",
       frequency,
       FieldWidth::Bits32,
       299999,
       {true, 1514000, "Sorry, entered number is less than 30.0000"}},
      {"frequency above, clamp high on",
       frequency,
       FieldWidth::Bits32,
       8700001,
       {true, 8700000, "Sorry, entered number is greater than 870.0000"}},
      {"frequency inside", frequency, FieldWidth::Bits32, 4500000, {false, 4500000, ""}},
      {"default outside the range is accepted",
       odd_default,
       FieldWidth::Bits32,
       99,
       {false, 99, ""}},
      {"above, default outside the range",
       odd_default,
       FieldWidth::Bits32,
       21,
       {true, 99, "Sorry, entered number is greater than 2.0"}},
      {"below with one decimal",
       odd_default,
       FieldWidth::Bits32,
       9,
       {true, 99, "Sorry, entered number is less than 1.0"}},
      // The 16-bit check sees only the low 16 bits: 0x10005 is 5, inside 0..0xFF.
      {"16-bit check ignores the high bits",
       byte_value,
       FieldWidth::Bits16,
       0x10005,
       {false, 5, ""}},
      {"32-bit check sees them",
       byte_value,
       FieldWidth::Bits32,
       0x10005,
       {true, 0, "Sorry, entered number is greater than 255"}},
      // 0xFFFF as a signed 16-bit number is -1: below a minimum of 0.
      {"16-bit value is signed",
       address,
       FieldWidth::Bits16,
       0xFFFF,
       {true, 0, "Sorry, entered number is less than 0"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check_range(c.value, c.limits, c.width), c.want) << c.name;
  }
}

TEST(RangeCheck, FixedText) {
  struct Case {
    std::int32_t value;
    int decimals;
    const char* want;
  } cases[] = {
      {300000, 4, "30.0000"},
      {125, 1, "12.5"},
      {8191, 0, "8191"},
      {5, 3, "0.005"},
      {0, 4, "0.0000"},
      {-5, 1, "-0.5"},
      {-1514000, 4, "-151.4000"},
      {42, -1, "42"},
      {-42, 0, "-42"},
      {2147483647, 9, "2.147483647"},
      {-2147483647 - 1, 4, "-214748.3648"},
  };
  for (const Case& c : cases) {
    char buffer[kFixedTextSize];
    EXPECT_STREQ(fixed_text(c.value, c.decimals, buffer), c.want) << c.value << "/" << c.decimals;
    EXPECT_EQ(fixed_text(c.value, c.decimals), c.want);
  }
}

TEST(Bytes, SwapReversesByteOrder) {
  const std::uint8_t big[4] = {0x12, 0x34, 0x56, 0x78};
  std::uint8_t out[4] = {};
  swap_long(big, out);
  EXPECT_EQ(out[0], 0x78);
  EXPECT_EQ(out[1], 0x56);
  EXPECT_EQ(out[2], 0x34);
  EXPECT_EQ(out[3], 0x12);

  std::uint32_t value = 0;
  swap_long(big, &value);  // on this little-endian host: the big-endian number
  EXPECT_EQ(value, 0x12345678u);
  std::uint16_t word = 0;
  swap_word(big + 2, &word);
  EXPECT_EQ(word, 0x5678u);

  std::uint8_t in_place[4] = {1, 2, 3, 4};
  swap_long(in_place, in_place);
  EXPECT_EQ(std::memcmp(in_place, "\x04\x03\x02\x01", 4), 0);
  swap_word(in_place, in_place);
  EXPECT_EQ(std::memcmp(in_place, "\x03\x04\x02\x01", 4), 0);
}

TEST(Bytes, CleanTextBlanksHighCharacters) {
  char text[] =
      "AB\xFF"
      "C\x80\x7F";
  EXPECT_STREQ(clean_text(text), "AB C \x7F");

  char sized[5] = {'\xFF', '\0', '\xC1', 'x', '\xFF'};
  clean_text(sized, sizeof sized);  // NULs do not stop it
  EXPECT_EQ(std::string(sized, 5), std::string(" \0 x ", 5));

  std::string s = "\xFF\xFFNAME\xFF";
  EXPECT_EQ(clean_text(s), "  NAME ");
}

TEST(Trace, HoldsEightyCharacters) {
  set_trace("RC1_init", 0x0105);
  EXPECT_STREQ(trace(), "RC1_init(0105)");
  format_trace("%s (IH-%04X)", "fleet.cfg", 0x203);
  EXPECT_STREQ(trace(), "fleet.cfg (IH-0203)");
  std::string longer(100, 'x');
  set_trace(longer);
  EXPECT_EQ(std::string(trace()), longer.substr(0, 80));
  format_trace("%s", longer.c_str());
  EXPECT_EQ(std::string(trace()), longer.substr(0, 80));
  set_trace("");
  EXPECT_STREQ(trace(), "");
}

TEST(Boxes, GrowInQuartersFromTheSmallBox) {
  // Message boxes: top 9 -> 5 (quarter -1), left 37 -> 10 (-27, quarter -6 toward zero),
  // rows 5 -> 10 (+1), columns 5 -> 60 (+13).
  GrowSteps m = grow_steps(kGrowStart, kMessageBox);
  EXPECT_EQ(m.step[0], (Rect{9, 37, 5, 5}));
  EXPECT_EQ(m.step[1], (Rect{8, 31, 6, 18}));
  EXPECT_EQ(m.step[2], (Rect{7, 25, 7, 31}));
  EXPECT_EQ(m.step[3], (Rect{5, 10, 10, 60}));
  // The title box: rows 5 -> 9 (+1), columns 5 -> 59 (54, quarter 13).
  GrowSteps t = grow_steps(kGrowStart, kTitleBox);
  EXPECT_EQ(t.step[1], (Rect{8, 31, 6, 18}));
  EXPECT_EQ(t.step[2], (Rect{7, 25, 7, 31}));
  EXPECT_EQ(t.step[3], (Rect{5, 10, 9, 59}));
}

TEST(Boxes, LongLinesWrapAtABlankAndLoseNothing) {
  using Rows = std::vector<std::string>;
  struct Case {
    std::string text;
    Rows rows;
  } cases[] = {
      {"Unable to communicate with radio.", {"Unable to communicate with radio."}},
      {"", {""}},
      {std::string(58, 'x'), {std::string(58, 'x')}},
      {"Uploading from radio now will overwrite edits.  Upload anyway?",
       {"Uploading from radio now will overwrite edits.  Upload", "anyway?"}},
      {std::string(60, 'y'), {std::string(58, 'y'), "yy"}},  // no blank: cut at the width
  };
  for (const Case& c : cases) EXPECT_EQ(wrap_text(c.text, 58), c.rows) << c.text;
}

// The ATTENTION box has rows 4 and 5 free under its trace line: every line in plain words
// about a link or transfer failure fits there.
TEST(Boxes, PlainWordsFitUnderTheTraceLine) {
  const int width = kMessageBox.cols - 2;
  int lines = 0;
  for (int layer : {0x0100, 0x0500}) {
    for (int code = layer; code < layer + 0x100; ++code) {
      const std::string_view words = comm::plain_words(static_cast<Status>(code));
      if (words.empty()) continue;
      ++lines;
      EXPECT_LE(wrap_text(words, width).size(), 2u) << words;
    }
  }
  EXPECT_GE(lines, 7);  // one for each link status at least
}

}  // namespace
}  // namespace screen
