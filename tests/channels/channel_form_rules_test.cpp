// The CHANNEL DATA FORM's paging and the command's model check.
#include <gtest/gtest.h>

#include "channels/ui/channel_form.h"

namespace channels::ui {
namespace {

TEST(ChannelFormRules, PagingGoesRound) {
  struct Case {
    int number, delta, next;
  } cases[] = {{1, -1, 320},
               {320, +1, 1},
               {1, +1, 2},
               {320, -1, 319},
               {999, +1, 1},
               // typed outside the range: stepped as it is, for the range check to judge
               {999, -1, 998},
               {0, -1, -1},
               {0, +1, 1}};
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
