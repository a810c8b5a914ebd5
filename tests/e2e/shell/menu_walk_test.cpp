// The menu tree of the real program: every bar, its items at their columns, each item's
// description while it is highlighted, and Esc on each kind of bar.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/help.h"
#include "tests/e2e/shell/arv_start.h"

namespace shell_e2e {
namespace {

struct Item {
  const char* text;
  const char* description;
  const char* help;  // the help key F1 shows; empty: the menu help
};

struct Bar {
  std::vector<const char*> path;  // the items that open it from "Command:"
  const char* title;
  std::vector<Item> items;
};

const std::vector<Bar> kBars = {
    {{},
     "Command:",
     {{"Help", "Press <Enter> to access on-line help facility.", ""},
      {"File", "Save or Load Configuration Data to/from a disk.", "*DISK"},
      {"Radio", "Communicate with connected Arvello radio.", "*RADIO"},
      {"Edit", "Edit local Configuration Data.", "*EDIT"},
      {"Printouts", "Generate and print selected reports.", "*PRINT"},
      {"Setup", "Change program usage setup.", "*SET"},
      {"Model-Table", "Configure valid radio model numbers.", "*MTAB"},
      {"Quit", "End session and return to DOS.", "*QUIT"}}},
    {{"File"},
     "File:",
     {{"Load", "Read Configuration Data from disk file.", "*LOAD"},
      {"Save", "Write Configuration Data to disk file.", "*SAVE"}}},
    {{"Radio"},
     "Radio:",
     {{"Upload", "Get Configuration Data from radio.", "*ULOAD"},
      {"Download/Verify", "Send Configuration Data to radio verifying each block.", "*RDLOAD"},
      {"Download", "Send Configuration Data to radio.", "*DLOAD"},
      {"Verify", "Compare local copy of configuration with radio's copy of configuration.",
       "*VERIFY"},
      {"Test", "Exercise radio functionality.", "*TEST"}}},
    {{"Edit"},
     "Edit:",
     {{"Radio-ID", "Edit radio identification fields.", "*RID"},
      {"Channels", "Edit radio channel related parameters.", "*CH"},
      {"Groups", "Edit radio group related parameters.", "*GR"},
      {"Options", "Edit radio usage options.", "*OPT"},
      {"Manual", "Directly access local Configuration Data memory.", "*PR1"},
      {"Clear", "Erase and initialize local Configuration Data memory.", "*CLEAR"}}},
    {{"Printouts"},
     "Printouts:",
     {{"Channel", "Generate list of all programmed channels.", "*PRCH"},
      {"Group", "Generate parameters of all programmed channel groups.", "*PRGR"},
      {"Option", "Generate report of options with radio identification data.", "*PROPT"},
      {"Manual", "Generate configuration report in hexadecimal notation.", "*PRWS"}}},
    {{"Radio", "Test"},
     "Radio Test:",
     {{"RX-TX", "Receive / Transmit tests.", "*TSTRX"},
      {"Mute", "Mute / Unmute test.", "*TSTMUTE"},
      {"Beep", "Exercise tone generator with single tones.", "*TSTBEEP"},
      {"DTMF", "Exercise tone generator with DTMF tones.", "*TSTDTMF"},
      {"Lamp", "Perform various lamp tests.", "*TSTLAMP"},
      {"Display", "Send characters to the LED display.", "*TSTDSP"},
      {"Key", "Receive key codes from radio on button presses.", "*TSTKEY"}}},
    {{"Radio", "Test", "Mute"},
     "Mute Test:",
     {{"Unmute", "Defeat all squelch muting.", "*TSTMUTE"},
      {"Mute", "Turn receive audio off.", "*TSTMUTE"}}},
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

// The first line of the help text the shipped help file holds for `key` (the menu help for
// an item without a key of its own), as the help window shows it on its first inside row.
std::string first_help_line(const std::string& key) {
  static const kit::HelpTexts texts = [] {
    kit::HelpTexts t;
    std::ifstream in(std::string(ARV_TEST_BINARY_DIR) + "/data/arv.hlp");
    std::string error;
    EXPECT_EQ(kit::parse_help(in, t, error), kOk) << error;
    return t;
  }();
  const auto it = texts.entries.find(key.empty() ? kit::kMenuHelp : key);
  if (it == texts.entries.end() || it->second.empty()) {
    ADD_FAILURE() << "no help text for " << key;
    return "?";
  }
  return it->second.front();
}

std::string without_trailing_blanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Each item starts two columns after the end of the title or of the item before it; the
// highlighted one shows its description on row 1, and F1 on it shows the help of its key.
TEST(MenuWalk, EveryBarItemColumnDescriptionAndHelp) {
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
      const std::string help = without_trailing_blanks(first_help_line(item.help));
      s.press(Key::F1);
      ASSERT_TRUE(s.wait_for(" HELP SCREEN "));
      EXPECT_TRUE(s.wait_until(
          [&](Session& t) { return without_trailing_blanks(ascii(t, 1, 1, 78)) == help; },
          std::string("the help of ") + item.text + ": " + help));
      s.press(Key::Esc);
      ASSERT_TRUE(s.wait_gone(" HELP SCREEN "));
      ASSERT_TRUE(s.wait_for_at(0, 0, bar.title));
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
  ASSERT_TRUE(s.wait_idle());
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
  // The box goes first and the LOOK indicator after it, in a later update of the screen: the
  // description on row 1 never left, so only MENU in the corner says the bar is back.
  EXPECT_TRUE(s.wait_for_at(0, 76, "MENU"));
  // Menu code 0: still on the Command bar, Model-Table still highlighted.
  EXPECT_EQ(ascii_row(s, 1).rfind("Configure valid radio model numbers.", 0), 0u);
  EXPECT_EQ(ascii(s, 0, 0, 8), "Command:");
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
