/*
 * Checks the parts of the shell that can be tested by values alone, without a screen session: the
 * choice of the question on quitting, byte and text conversion, the trace line, and the sizes and
 * line breaks of message boxes. The tests are independent, but the trace text is state that lasts
 * between calls, so the order of calls within its test matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/quit.h"
#include "base/bytes.h"
#include "link/plain_words.h"
#include "screen/boxes.h"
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
    // Most cases fill the flags by position, so a field added or moved in ChangeFlags changes what
    // these rows mean.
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
  // With one copy current and the other stale, the question names the stale one: {true, false,
  // true, true, true} gives kFile. When both are stale the answer is kNever, the same as for data
  // that was never saved.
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

  // Source and target may be the same buffer. Copying byte by byte from the far end would give 4 3
  // 3 4, as the first two bytes are overwritten before they are read.
  std::uint8_t in_place[4] = {1, 2, 3, 4};
  swap_long(in_place, in_place);
  EXPECT_EQ(std::memcmp(in_place, "\x04\x03\x02\x01", 4), 0);
  swap_word(in_place, in_place);
  EXPECT_EQ(std::memcmp(in_place, "\x03\x04\x02\x01", 4), 0);
}

TEST(Bytes, CleanTextBlanksHighCharacters) {
  // The literal is split because C is a hex digit and would otherwise be read as part of the \xFF
  // escape. 0x7F is the highest value that is kept.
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
  // 20 characters over the limit, to show that both ways of setting the trace cut the text at 80.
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
  // The last step is the target itself, not a third quarter added on, so it takes up what rounding
  // left over: left goes 37, 31, 25 and then 10.
  EXPECT_EQ(m.step[3], (Rect{5, 10, 10, 60}));
  // The title box: rows 5 -> 9 (+1), columns 5 -> 59 (54, quarter 13).
  GrowSteps t = grow_steps(kGrowStart, kTitleBox);
  EXPECT_EQ(t.step[1], (Rect{8, 31, 6, 18}));
  EXPECT_EQ(t.step[2], (Rect{7, 25, 7, 31}));
  EXPECT_EQ(t.step[3], (Rect{5, 10, 9, 59}));
}

TEST(Boxes, LongLinesWrapAtABlankAndLoseNothing) {
  using Rows = std::vector<std::string>;
  // The width is 58. The question about uploading has 62 characters and breaks after 54; the blank
  // at the break goes, while the double blank inside the row stays. An empty text still gives one
  // empty row.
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
  // Goes through all 256 codes of both layers, so a line of words added for a new code is checked
  // without a change here.
  for (int layer : {0x0100, 0x0500}) {
    for (int code = layer; code < layer + 0x100; ++code) {
      const std::string_view words = comm::plain_words(static_cast<Status>(code));
      // An empty text would wrap to one row and pass, and would also be counted as a line.
      if (words.empty()) continue;
      ++lines;
      EXPECT_LE(wrap_text(words, width).size(), 2u) << words;
    }
  }
  // Without this count the test would pass even if plain_words had no words for any code.
  EXPECT_GE(lines, 7);  // one for each link status at least
}

}  // namespace
}  // namespace screen
