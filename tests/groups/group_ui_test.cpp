// The rules of the group form and the channel list grid that need no screen: stepping between
// groups, the roundings of the timing fields, the room a group has in the shared pool and the
// grid that room gives, and the Groups command behind a shut model-number gate.
#include <gtest/gtest.h>

#include <vector>

#include "groups/list_codec.h"
#include "groups/ui/channel_list.h"
#include "groups/ui/group_form.h"
#include "image/address_map.h"
#include "kit/menu.h"

namespace groups::ui {
namespace {

TEST(GroupStepping, PgUpAndPgDnWrapBetweenTheFirstAndTheLastGroup) {
  struct Case {
    std::int64_t from, previous, next;
  } cases[] = {{1, 16, 2},
               {16, 15, 1},
               {7, 6, 8},
               // a number typed outside the range steps as it is; the range check follows
               {20, 19, 1},
               {0, -1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(previous_group(c.from), c.previous) << c.from;
    EXPECT_EQ(next_group(c.from), c.next) << c.from;
  }
}

// A value goes to the nearest multiple of its step: 313 by 25 lies twelve below 325 and thirteen
// above 300, so it becomes 325. A value already on a step, zero included, stays as it is.
TEST(GroupRounding, TimingFieldsKeepToTheirSteps) {
  struct Case {
    std::int32_t value, step, rounded;
  } cases[] = {
      {123, 5, 125},                                  // time-out 12.3 s
      {122, 5, 120},                                  // 12.2 s
      {310, 25, 300},                                 // interval A 3.10 ms
      {313, 25, 325},                                 // 3.13 ms
      {30, 20, 40},                                   // ANI rate 30 ms: halfway goes up
      {29, 20, 20},   {7, 5, 5},         {8, 5, 10},  // ANI interval
      {0, 5, 0},      {18300, 5, 18300},
  };
  for (const Case& c : cases)
    EXPECT_EQ(round_to_step(c.value, c.step), c.rounded) << c.value << " by " << c.step;
}

// Lists built from a pool of (group, channel) entries in order.
GroupLists lists_of(const std::vector<std::pair<int, int>>& entries) {
  // Entries after the given ones keep their default value and count as free. The loop does not
  // check its index, so callers pass at most kPoolEntries pairs.
  PoolTable pool(kPoolEntries);
  // The pairs count groups and channels from 1 but the table stores them from 0: (1, 3) becomes
  // group index 0 and channel code 2.
  for (std::size_t i = 0; i < entries.size(); ++i)
    pool[i] = {true, static_cast<std::uint16_t>(entries[i].first - 1),
               static_cast<std::uint16_t>(entries[i].second - 1)};
  GroupLists lists;
  GS_build(lists, pool);
  return lists;
}
// The parentheses choose the constructor that takes a count and a value: many(2, 5, 300) gives 300
// copies of (2, 5), each filling its own pool entry.
std::vector<std::pair<int, int>> many(int group, int channel, int times) {
  return std::vector<std::pair<int, int>>(static_cast<std::size_t>(times), {group, channel});
}

// Room is the group's own entries plus the free ones: 10 own and 300 elsewhere leave 10 of 320
// free, which makes 20. The expected rows are the room divided by 16, rounded up, so 20 cells need
// 2 rows.
TEST(ChannelListRoom, ARoomsCellsFillTheGridColumnByColumn) {
  std::vector<std::pair<int, int>> ten_and_300;
  for (int ch = 1; ch <= 10; ++ch) ten_and_300.push_back({1, ch});
  const auto others = many(2, 5, 300);
  ten_and_300.insert(ten_and_300.end(), others.begin(), others.end());
  std::vector<std::pair<int, int>> five_and_full = many(1, 3, 5);
  const auto rest = many(4, 9, 315);
  five_and_full.insert(five_and_full.end(), rest.begin(), rest.end());
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> pool;
    int room, rows, top, window_rows;
  } cases[] = {
      {"empty pool", {}, 320, 20, 0, 24},
      {"10 own, 300 elsewhere", ten_and_300, 20, 2, 17, 6},
      {"5 own, pool full", five_and_full, 5, 1, 18, 5},
      {"one entry free", many(3, 1, 319), 1, 1, 18, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GroupLists lists = lists_of(c.pool);
    ASSERT_EQ(list_room(lists, 0), c.room);
    const ListGrid g = list_grid(c.room);
    EXPECT_EQ(g.rows, c.rows);
    EXPECT_EQ(g.window_top, c.top);
    EXPECT_EQ(g.window_rows, c.window_rows);
    // Integer division finds the last cell's grid column: cell 19 with 2 rows is in grid column 9,
    // at 9 * 4 + 3 = 39.
    EXPECT_EQ(g.cell_col(c.room - 1), (c.room - 1) / c.rows * 4 + 3);
  }
  const ListGrid twenty = list_grid(20);
  const int rows[] = {0, 1, 0, 1}, cols[] = {3, 3, 7, 7};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(twenty.cell_row(i), rows[i]) << i;
    EXPECT_EQ(twenty.cell_col(i), cols[i]) << i;
  }
  EXPECT_EQ(list_grid(320).cell_col(319), 63);
  EXPECT_EQ(list_grid(320).cell_row(319), 19);
}

// Group index 0 owns nothing and no entry is free, so it has no room.
TEST(ChannelListRoom, APoolFullOfOtherGroupsLeavesNone) {
  const GroupLists lists = lists_of(many(2, 1, 320));
  EXPECT_EQ(list_room(lists, 0), 0);
  EXPECT_EQ(list_room(lists, 1), 320) << "the owner keeps its own places";
}

TEST(GroupsCommand, AShutGateEndsItBeforeAnythingIsMade) {
  Status st = kOk;
  comm::Workspace ws;
  ws.configuration = image::PROM_creat(image::kImageSize, image::kImageFill, st);
  const image::PromPtr& prom = ws.configuration;
  ASSERT_TRUE(prom);
  int asked = 0;
  GroupPosition position{.group = 7};
  const std::function<bool()> gate = [&] {
    ++asked;
    return false;
  };
  EXPECT_EQ(groups_command(ws, nullptr, position, gate), kit::menu_code::kToTop);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(position.group, 7);
  for (std::uint16_t a = image::kGroupBase; a < image::kPoolBase + 2 * kPoolEntries; ++a)
    ASSERT_EQ(*image::PROM_ptr(prom.get(), a), image::kImageFill) << a;
}

}  // namespace
}  // namespace groups::ui
