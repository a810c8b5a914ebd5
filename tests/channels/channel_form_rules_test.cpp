// The rules the CHANNEL DATA FORM applies when a field is left, and the command's model check.
#include <gtest/gtest.h>

#include "channels/ui/channel_form.h"

namespace channels::ui {
namespace {

TEST(ChannelFormRules, FrequencySnapsToTheChannelStep) {
  struct Case {
    std::int32_t typed, step, kept;
  } cases[] = {
      // clang-format off
      {1514062, 125, 1514125},  // 151.4062 at 12.5 kHz
      {1514060, 125, 1514000},  // below the half step: down
      {1514061, 125, 1514000},  // 61 of 125 is the last to go down
      {1514000, 125, 1514000},
      {0, 125, 0},              // not programmed stays so
      {1514011, 25, 1514000},   // 2.5 kHz
      {1514012, 25, 1514025},   // half of an odd step rounds up from 12
      {1514062, 0, 1514062},    // no step set: nothing to round to
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(snap_to_step(c.typed, c.step), c.kept) << c.typed;
}

TEST(ChannelFormRules, BurstToneSnapsToAProducibleTone) {
  struct Case {
    std::int32_t typed, kept;
  } cases[] = {
      {17500, 17361}, {18000, 17857}, {7022, 7022}, {6944, 6944}, {31250, 31250}, {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(snap_to_tone(c.typed), c.kept) << c.typed;
  // A snapped tone is a fixed point: snapping it again changes nothing.
  for (std::int32_t tone = 6944; tone <= 31250; tone += 7)
    ASSERT_EQ(snap_to_tone(snap_to_tone(tone)), snap_to_tone(tone)) << tone;
}

TEST(ChannelFormRules, PagingGoesRound) {
  struct Case {
    int number, delta, next;
  } cases[] = {{1, -1, 320}, {320, +1, 1}, {1, +1, 2}, {320, -1, 319}, {999, +1, 1}};
  for (const Case& c : cases) EXPECT_EQ(step_channel(c.number, c.delta, 320), c.next) << c.number;
}

// Without a valid model the command goes back to the top bar before it touches the image or
// the screen (neither exists here).
TEST(ChannelsCommand, RefusedByTheModelCheck) {
  int asked = 0;
  const std::function<bool()> gate = [&asked] {
    ++asked;
    return false;
  };
  comm::Workspace ws;  // without an image: the command must not reach it
  EXPECT_EQ(channels_command(ws, nullptr, gate), -1);
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace channels::ui
