// The CHANNEL LIST grid through the real program: its window and cells for the room the pool
// leaves a group, no room at all, the cell checks, removing and repeating channels, and what
// an accepted grid leaves in the image and the change flags, read back through a saved file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/groups/groups_e2e.h"

namespace e2e {
namespace {

using harness::Key;
using harness::Session;

constexpr const char* kGridTitle = " CHANNEL LIST - GROUP ";
constexpr const char* kCurrent = "File is current with PROM data!  Save anyway?";
constexpr int kWindowLeft = 4;

// The grid's window on the screen, from its title on the top border.
struct Grid {
  int top = -1;
  int rows = 0;  // rows of cells
  int cell_row(int i) const { return top + 1 + i % rows; }
  int cell_col(int i) const { return kWindowLeft + 1 + (i / rows) * 4 + 3; }
};

// Opens the grid from the Group Number field (Up wraps round to the Channel List field).
Grid open_grid(Session& s, int rows) {
  s.press(Key::Up);
  Grid g;
  g.rows = rows;
  if (!s.wait_for(kGridTitle)) {
    ADD_FAILURE() << "no grid" << s.dump();
    return g;
  }
  for (int r = 0; r < s.rows(); ++r)
    if (s.row(r).find(kGridTitle) != std::string::npos) g.top = r;
  // The grid is drawn whole once the cursor shows in its first cell.
  if (!s.wait_until(
          [&](Session& x) {
            return x.cursor_visible() && x.cursor() == std::make_pair(g.cell_row(0), g.cell_col(0));
          },
          "the cursor in the first cell"))
    ADD_FAILURE() << s.dump();
  return g;
}

bool cursor_in_cell(Session& s, const Grid& g, int i) {
  return s.wait_until(
      [&](Session& x) { return x.cursor() == std::make_pair(g.cell_row(i), g.cell_col(i)); },
      "the cursor in cell " + std::to_string(i));
}

std::vector<PoolEntry> entries(int group, std::vector<int> channels) {
  std::vector<PoolEntry> out;
  for (int c : channels) out.push_back({group, c});
  return out;
}
std::vector<PoolEntry> repeated(int group, int channel, int times) {
  return entries(group, std::vector<int>(static_cast<std::size_t>(times), channel));
}
std::vector<PoolEntry> operator+(std::vector<PoolEntry> a, const std::vector<PoolEntry>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The room the pool leaves group 1 decides the cells: (room + 15) / 16 rows filled column by
// column, in a window of rows + 4 lines that ends at screen row 22 where it can.
TEST(ChannelList, TheGridFitsTheRoomTheGroupHas) {
  struct Case {
    const char* name;
    std::vector<PoolEntry> pool;
    int room, rows, top;
    std::vector<int> first;  // channels expected in the first cells
  } cases[] = {
      {"empty pool", {}, 320, 20, 0, {}},
      {"10 of its own, 300 elsewhere",
       entries(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + repeated(2, 11, 300),
       20,
       2,
       17,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"5 of its own, the pool full",
       entries(1, {21, 22, 23, 24, 1}) + repeated(3, 2, 315),
       5,
       1,
       18,
       {21, 22, 23, 24, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArvRun run(StartOptions{});
    Session& s = run.session();
    std::vector<std::uint8_t> b = demo_image();
    set_pool(b, c.pool);
    load_image(s, b);
    open_groups(s);
    const Grid g = open_grid(s, c.rows);
    ASSERT_EQ(g.top, c.top) << s.dump();
    const int height = c.rows + 4;
    EXPECT_EQ(s.text(g.top, kWindowLeft, 1), "┌");
    EXPECT_EQ(s.text(g.top, kWindowLeft + 71, 1), "┐");
    EXPECT_EQ(s.text(g.top + height - 1, kWindowLeft, 1), "└") << s.dump();
    EXPECT_EQ(s.text(g.top + height - 1, kWindowLeft + 71, 1), "┘");
    EXPECT_NE(s.row(g.top).find(" CHANNEL LIST - GROUP 1 "), std::string::npos);
    EXPECT_EQ(s.text(g.top + 1 + c.rows, kWindowLeft + 1 + (70 - 40) / 2, 40),
              "<F10> Normal Exit   <Esc> Abort Changes ");
    for (int i = 0; i < c.room; ++i) {
      const int channel =
          i < static_cast<int>(c.first.size()) ? c.first[static_cast<std::size_t>(i)] : 0;
      char shown[8];
      std::snprintf(shown, sizeof shown, "%3d", channel);
      ASSERT_EQ(s.text(g.cell_row(i), g.cell_col(i), 3), shown) << "cell " << i << s.dump();
    }
    // Nothing past the last cell: the next column of its row is blank.
    EXPECT_EQ(s.text(g.cell_row(c.room - 1), g.cell_col(c.room - 1) + 4, 3), "   ");
    EXPECT_TRUE(cursor_in_cell(s, g, 0));
    // Moving on from the last cell goes round to the first instead of ending the grid.
    s.press(Key::Up);
    EXPECT_TRUE(cursor_in_cell(s, g, c.room - 1));
    s.press(Key::Enter);
    EXPECT_TRUE(cursor_in_cell(s, g, 0));
    EXPECT_TRUE(s.wait_for(kGridTitle));
    s.press(Key::Esc);
    ASSERT_TRUE(s.wait_gone(kGridTitle));
    EXPECT_TRUE(s.wait_for(kGroupTitle)) << "back in the group form";
  }
}

TEST(ChannelList, NoRoomOpensNoGrid) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  std::vector<std::uint8_t> b = demo_image();
  set_pool(b, repeated(2, 11, 320));
  load_image(s, b);
  open_groups(s);
  s.press(Key::Up);
  ASSERT_TRUE(s.wait_for("No more room for channels")) << s.dump();
  EXPECT_TRUE(s.wait_for("to be added to any group."));
  ASSERT_TRUE(s.wait_for(kAnyKey));
  EXPECT_EQ(s.screen().find(kGridTitle), std::string::npos);
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_gone("No more room for channels"));
  EXPECT_TRUE(s.wait_for(kGroupTitle));
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.screen().find(kGridTitle), std::string::npos);
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(kGroupTitle));
  EXPECT_EQ(pool_words(save_image(s, "full.cfg")), pool_words(b));
}

// Cells take 0 or a defined channel; the key that ends a message is the grid's. Accepting drops
// the emptied cells, keeps a channel entered twice, and writes the pool group by group.
TEST(ChannelList, CellsRemoveRepeatAndRefuseChannels) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  const std::vector<std::uint8_t> loaded = demo_image();  // group 1 holds 1 2 3 4 5 6 24
  load_image(s, loaded);
  open_groups(s);
  const Grid g = open_grid(s, 19);  // room 320 - 24 + 7 = 303
  ASSERT_EQ(g.top, 0) << s.dump();
  const auto type_in = [&](int cell, const std::string& text) {
    ASSERT_TRUE(cursor_in_cell(s, g, cell)) << s.dump();
    s.keys(text);
    s.press(Key::Enter);
  };
  s.press(Key::Enter);
  type_in(1, "0");
  ASSERT_TRUE(cursor_in_cell(s, g, 2));
  s.press(Key::Enter, 5);
  type_in(7, "12");
  type_in(8, "12");
  type_in(9, "400");
  ASSERT_TRUE(s.wait_for("Sorry, entered channel is outside valid range <1..320>.")) << s.dump();
  s.press(Key::Enter);  // ends the message and, kept for the grid, moves on
  ASSERT_TRUE(cursor_in_cell(s, g, 10));
  EXPECT_EQ(s.text(g.cell_row(9), g.cell_col(9), 3), "  0");
  s.keys("30");
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for("Sorry, channel 30 has not yet been defined.  Press <F1> for help."));
  s.press(Key::F1);
  EXPECT_TRUE(s.wait_for("CHANNEL LIST ENTRY")) << "F1 ended the message and opened the help";
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone("CHANNEL LIST ENTRY"));
  EXPECT_TRUE(cursor_in_cell(s, g, 10)) << "the cursor stays on the cell";
  EXPECT_EQ(s.text(g.cell_row(10), g.cell_col(10), 3), "  0");
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(kGridTitle));
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(kGroupTitle));
  std::vector<std::uint8_t> expected = loaded;
  set_pool(expected, entries(1, {1, 3, 4, 5, 6, 24, 12, 12}) +
                         entries(2, {11, 12, 13, 14, 15, 16, 17, 18}) +
                         entries(3, {19, 20, 21, 22, 23, 7, 8, 9, 10}));
  EXPECT_EQ(pool_words(save_image(s, "lists.cfg")), pool_words(expected));
}

// Esc after a cell's message ends only the message: the grid stays with the cell emptied, and
// what is typed next is taken when the grid is accepted.
TEST(ChannelList, EscAfterACellMessageEndsOnlyTheMessage) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  const std::vector<std::uint8_t> loaded = demo_image();  // group 1 holds 1 2 3 4 5 6 24
  load_image(s, loaded);
  open_groups(s);
  const Grid g = open_grid(s, 19);
  s.press(Key::Enter, 7);
  ASSERT_TRUE(cursor_in_cell(s, g, 7)) << s.dump();
  for (const char* typed : {"400", "30"}) {
    SCOPED_TRACE(typed);
    s.keys(typed);
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_for("Sorry, ")) << s.dump();
    s.press(Key::Esc);
    ASSERT_TRUE(s.wait_gone("Sorry, "));
    ASSERT_TRUE(s.wait_idle());
    EXPECT_NE(s.screen().find(kGridTitle), std::string::npos) << "the grid stays\n" << s.dump();
    EXPECT_TRUE(cursor_in_cell(s, g, 7));
    EXPECT_EQ(s.text(g.cell_row(7), g.cell_col(7), 3), "  0");
  }
  s.keys("12");
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(kGridTitle)) << s.dump();
  s.press(Key::F10);
  ASSERT_TRUE(s.wait_gone(kGroupTitle));
  std::vector<std::uint8_t> expected = loaded;
  set_pool(expected, entries(1, {1, 2, 3, 4, 5, 6, 24, 12}) +
                         entries(2, {11, 12, 13, 14, 15, 16, 17, 18}) +
                         entries(3, {19, 20, 21, 22, 23, 7, 8, 9, 10}));
  EXPECT_EQ(pool_words(save_image(s, "esc.cfg")), pool_words(expected));
}

// Esc in the grid writes nothing. An accepted grid writes the pool at once and the flags say
// so: leaving the group form with Esc afterwards drops its record edits but not the list, and
// the image no longer counts as the file's.
TEST(ChannelList, AnAcceptedGridStaysWrittenAndUnsavedAfterTheFormsEsc) {
  ArvRun run(StartOptions{});
  Session& s = run.session();
  const std::vector<std::uint8_t> loaded = demo_image();
  load_image(s, loaded);
  open_groups(s);
  enter(s, kRatioRow, 31, 2, "3");  // a record edit, dropped by the Esc below
  ASSERT_TRUE(shows(s, kRatioRow, 31, " 3"));
  ASSERT_TRUE(go_to(s, 0, 31, 2));
  {
    const Grid g = open_grid(s, 19);
    ASSERT_TRUE(cursor_in_cell(s, g, 0));
    s.keys("0");
    s.press(Key::Enter);
    ASSERT_TRUE(cursor_in_cell(s, g, 1));
    s.press(Key::Esc);
    ASSERT_TRUE(s.wait_gone(kGridTitle));
  }
  s.press(Key::Down);  // round to the Group Number field, and back onto the list
  ASSERT_TRUE(cursor_at(s, 0, 31));
  {
    const Grid g = open_grid(s, 19);
    EXPECT_EQ(s.text(g.cell_row(0), g.cell_col(0), 3), "  1") << "Esc kept the list";
    s.press(Key::Enter, 7);
    ASSERT_TRUE(cursor_in_cell(s, g, 7));
    s.keys("9");
    s.press(Key::F10);
    ASSERT_TRUE(s.wait_gone(kGridTitle));
  }
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone(kGroupTitle));
  EXPECT_TRUE(s.wait_for("File Save Required"))
      << "the accepted grid changed the image" << s.dump();
  std::vector<std::uint8_t> expected = loaded;
  set_pool(expected, entries(1, {1, 2, 3, 4, 5, 6, 24, 9}) +
                         entries(2, {11, 12, 13, 14, 15, 16, 17, 18}) +
                         entries(3, {19, 20, 21, 22, 23, 7, 8, 9, 10}));
  // No "File is current" question: the save is needed.
  EXPECT_TRUE(save_image(s, "unsaved.cfg") == expected) << "the list written, group 1's record not";
}

}  // namespace
}  // namespace e2e
