// The menu tree of the real program: every bar, its items at their columns, each item's
// description while it is highlighted, and Esc on each kind of bar.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/e2e/shell/arv_start.h"

namespace shell_e2e {
namespace {

struct Item {
  const char* text;
  const char* description;
};

struct Bar {
  std::vector<const char*> path;  // the items that open it from "Command:"
  const char* title;
  std::vector<Item> items;
};

const std::vector<Bar> kBars = {
    {{},
     "Command:",
     {{"Help", "Press <Enter> to access on-line help facility."},
      {"File", "Save or Load Configuration Data to/from a disk."},
      {"Radio", "Communicate with connected Arvello radio."},
      {"Edit", "Edit local Configuration Data."},
      {"Printouts", "Generate and print selected reports."},
      {"Setup", "Change program usage setup."},
      {"Model-Table", "Configure valid radio model numbers."},
      {"Quit", "End session and return to DOS."}}},
    {{"File"},
     "File:",
     {{"Load", "Read Configuration Data from disk file."},
      {"Save", "Write Configuration Data to disk file."}}},
    {{"Radio"},
     "Radio:",
     {{"Upload", "Get Configuration Data from radio."},
      {"Download/Verify", "Send Configuration Data to radio verifying each block."},
      {"Download", "Send Configuration Data to radio."},
      {"Verify", "Compare local copy of configuration with radio's copy of configuration."},
      {"Test", "Exercise radio functionality."}}},
    {{"Edit"},
     "Edit:",
     {{"Radio-ID", "Edit radio identification fields."},
      {"Channels", "Edit radio channel related parameters."},
      {"Groups", "Edit radio group related parameters."},
      {"Options", "Edit radio usage options."},
      {"Manual", "Directly access local Configuration Data memory."},
      {"Clear", "Erase and initialize local Configuration Data memory."}}},
    {{"Printouts"},
     "Printouts:",
     {{"Channel", "Generate list of all programmed channels."},
      {"Group", "Generate parameters of all programmed channel groups."},
      {"Option", "Generate report of options with radio identification data."},
      {"Manual", "Generate configuration report in hexadecimal notation."}}},
    {{"Radio", "Test"},
     "Radio Test:",
     {{"RX-TX", "Receive / Transmit tests."},
      {"Mute", "Mute / Unmute test."},
      {"Beep", "Exercise tone generator with single tones."},
      {"DTMF", "Exercise tone generator with DTMF tones."},
      {"Lamp", "Perform various lamp tests."},
      {"Display", "Send characters to the LED display."},
      {"Key", "Receive key codes from radio on button presses."}}},
    {{"Radio", "Test", "Mute"},
     "Mute Test:",
     {{"Unmute", "Defeat all squelch muting."}, {"Mute", "Turn receive audio off."}}},
};

const Bar& bar_at(const std::vector<const char*>& path) {
  for (const Bar& b : kBars) {
    if (b.path.size() != path.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < path.size(); ++i) same = same && std::string(b.path[i]) == path[i];
    if (same) return b;
  }
  throw std::logic_error("no bar at that path");
}

std::vector<std::string> item_texts(const Bar& bar, bool model_table) {
  std::vector<std::string> out;
  for (const Item& i : bar.items) {
    if (model_table || std::string(i.text) != "Model-Table") out.emplace_back(i.text);
  }
  return out;
}

// Opens the bars of `path` from the Command bar, waiting for each to show.
void open_path(Session& s, const std::vector<const char*>& path, bool model_table) {
  std::vector<const char*> at;
  for (const char* item : path) {
    const Bar& bar = bar_at(at);
    ASSERT_TRUE(s.wait_for_at(0, 0, bar.title));
    choose(s, item_texts(bar, model_table), item);
    at.push_back(item);
  }
  ASSERT_TRUE(s.wait_for_at(0, 0, bar_at(at).title));
}

// Each item starts two columns after the end of the title or of the item before it; the
// highlighted one shows its description on row 1.
TEST(MenuWalk, EveryBarItemColumnAndDescription) {
  Session s = start_arv({"-m"});
  s.dismiss_title();
  for (const Bar& bar : kBars) {
    SCOPED_TRACE(bar.title);
    ASSERT_TRUE(s.wait_for_at(0, 0, "Command:"));
    open_path(s, bar.path, true);
    ASSERT_TRUE(s.wait_for_at(0, 0, bar.title));
    int col = static_cast<int>(std::string(bar.title).size()) + 2;
    for (const Item& item : bar.items) {
      EXPECT_EQ(ascii(s, 0, col, static_cast<int>(std::string(item.text).size())), item.text);
      col += static_cast<int>(std::string(item.text).size()) + 2;
    }
    EXPECT_LE(col - 2, 76);
    for (std::size_t i = 0; i < bar.items.size(); ++i) {
      const Item& item = bar.items[i];
      ASSERT_TRUE(
          s.wait_until([&](Session& t) { return ascii_row(t, 1).rfind(item.description, 0) == 0; },
                       std::string("description of ") + item.text));
      EXPECT_EQ(ascii_row(s, 1).find_first_not_of(' ', std::string(item.description).size()),
                std::string::npos);
      if (i + 1 < bar.items.size()) s.press(Key::Right);
    }
    // Back to the top bar, one Esc per bar opened.
    for (std::size_t i = 0; i < bar.path.size(); ++i) {
      const std::string before = ascii(s, 0, 0, 12);
      s.press(Key::Esc);
      ASSERT_TRUE(s.wait_until([&](Session& t) { return ascii(t, 0, 0, 12) != before; },
                               "the bar to change"));
    }
  }
}

TEST(MenuWalk, ModelTableOnlyWithTheSwitch) {
  struct Case {
    std::vector<std::string> args;
    bool model_table;
  } cases[] = {
      {{}, false}, {{"-m"}, true}, {{"x", "-m"}, false}, {{"-M"}, false}, {{"-q"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0]);
    Session s = start_arv(c.args);
    s.dismiss_title();
    ASSERT_TRUE(s.wait_for_at(0, 0, "Command:"));
    if (c.model_table) {
      EXPECT_EQ(ascii(s, 0, 46, 29), "Setup  Model-Table  Quit     ");
    } else {
      EXPECT_EQ(ascii(s, 0, 46, 29), "Setup  Quit                  ");
    }
  }
}

TEST(MenuWalk, EscGoesBackOneBarAndNeverLeavesTheTop) {
  Session s = start_arv();
  s.dismiss_title();
  ASSERT_TRUE(s.wait_for_at(0, 0, "Command:"));
  s.press(Key::Esc);
  s.settle();
  EXPECT_TRUE(s.running());
  EXPECT_EQ(ascii(s, 0, 0, 10), "Command:  ");

  struct Case {
    std::vector<const char*> path;
    std::vector<const char*> bars_on_esc;  // the bar after each Esc
  } cases[] = {
      {{"Radio", "Test", "Mute"}, {"Radio Test:", "Radio:", "Command:"}},
      {{"File"}, {"Command:"}},
      {{"Edit"}, {"Command:"}},
      {{"Printouts"}, {"Command:"}},
  };
  for (const Case& c : cases) {
    open_path(s, c.path, false);
    for (const char* bar : c.bars_on_esc) {
      SCOPED_TRACE(bar);
      s.press(Key::Esc);
      EXPECT_TRUE(s.wait_for_at(0, 0, std::string(bar) + " "));
    }
  }
}

TEST(MenuWalk, ModelTableSaysItIsBuiltIn) {
  Session s = start_arv({"-m"});
  s.dismiss_title();
  ASSERT_TRUE(s.wait_for_at(0, 0, "Command:"));
  choose(s, command_items(true), "Model-Table");
  ASSERT_TRUE(s.wait_for("The selected function has not yet been implemented."));
  EXPECT_TRUE(centred(s, 8, 11, 68, "The selected function has not yet been implemented."));
  EXPECT_EQ(ascii(s, 9, 11, 58), std::string(58, ' '));
  EXPECT_TRUE(centred(s, 5, 10, 69, " A T T E N T I O N ! "));
  EXPECT_EQ(ascii(s, 0, 76, 4), "LOOK");
  s.keys(" ");
  ASSERT_TRUE(s.wait_gone("The selected function"));
  // Menu code 0: still on the Command bar, Model-Table still highlighted.
  EXPECT_TRUE(s.wait_for_at(1, 0, "Configure valid radio model numbers."));
  EXPECT_EQ(ascii(s, 0, 0, 8), "Command:");
  EXPECT_EQ(ascii(s, 0, 76, 4), "MENU");
}

TEST(MenuWalk, HelpItemAndF1OnAnItem) {
  Session s = start_arv();
  s.dismiss_title();
  ASSERT_TRUE(s.wait_for_at(0, 0, "Command:"));
  choose(s, command_items(false), "Help");
  ASSERT_TRUE(s.wait_for(" HELP SCREEN "));
  EXPECT_TRUE(s.wait_for("ARVELLO Radio Programmer - using the program"));
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone(" HELP SCREEN "));
  EXPECT_TRUE(s.wait_for_at(0, 0, "Command:"));
  s.press(Key::Right);  // File
  ASSERT_TRUE(s.wait_for_at(1, 0, "Save or Load Configuration Data to/from a disk."));
  s.press(Key::F1);
  ASSERT_TRUE(s.wait_for(" HELP SCREEN "));
  EXPECT_TRUE(s.wait_for("FILE MENU"));  // the text of "*DISK"
  s.press(Key::Esc);
  ASSERT_TRUE(s.wait_gone(" HELP SCREEN "));
  EXPECT_TRUE(s.wait_for_at(1, 0, "Save or Load Configuration Data to/from a disk."));
}

}  // namespace
}  // namespace shell_e2e
