// The rules every channel editor applies to a value: rounding to the channel step and to a
// producible burst tone, and the band.
#include "channels/channel_rules.h"

#include <gtest/gtest.h>

namespace channels {
namespace {

TEST(ChannelRules, FrequencySnapsToTheChannelStep) {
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

TEST(ChannelRules, BurstToneSnapsToAProducibleTone) {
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

TEST(ChannelRules, BandTakesZeroAndItsLimits) {
  const radio::Band band = {.lower_limit = 4500000, .upper_limit = 4700000};
  struct Case {
    std::int32_t frequency;
    bool taken;
  } cases[] = {{0, true},        {4500000, true},  {4700000, true},
               {4499999, false}, {4700001, false}, {-4500000, false}};
  for (const Case& c : cases) EXPECT_EQ(in_band(c.frequency, band), c.taken) << c.frequency;
}

}  // namespace
}  // namespace channels
