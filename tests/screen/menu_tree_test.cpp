/*
 * Checks the content and the wiring of the menu bars against tables written out by hand.
 * main_menu_tree yields bars in one vector, and an item leads to a lower bar through submenu, an
 * index into that vector; a negative submenu marks an item that carries a command instead. Some
 * tests walk from parent to child by this index, while the full table in
 * EveryItemTextDescriptionHelpKeyAndAction also fixes the order of the bars and their items. The
 * last test carries the commands on to handler_for, which turns them into something to call. A
 * change to a menu's wording or order therefore has to be made in these tables too.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "app/menu.h"
#include "app/menu_tree.h"
#include "kit/menu.h"
#include "screen/menu_bars.h"

namespace app {
namespace {

using Bar = kit::MenuBar<Command>;
using Item = kit::MenuItem<Command>;
using kit::menu_code::kLeave;
using kit::menu_code::kToTop;

// Reduces a bar to its item texts in order, so that one EXPECT_EQ against a list of strings
// catches a missing, extra, renamed or moved item at once.
template <class C>
std::vector<std::string> texts(const kit::MenuBar<C>& bar) {
  std::vector<std::string> out;
  for (const kit::MenuItem<C>& item : bar.items) out.emplace_back(item.text);
  return out;
}

// The flag adds Model-Table between Setup and Quit and leaves the other items in their order. That
// makes Model-Table item 6 and moves Quit from 6 to 7, which is why items[6] is read from the tree
// built with true.
TEST(MenuTree, CommandBarWithAndWithoutModelTable) {
  using V = std::vector<std::string>;
  EXPECT_EQ(texts(main_menu_tree(false).top()),
            (V{"Help", "File", "Radio", "Edit", "Printouts", "Setup", "Quit"}));
  EXPECT_EQ(texts(main_menu_tree(true).top()),
            (V{"Help", "File", "Radio", "Edit", "Printouts", "Setup", "Model-Table", "Quit"}));
  const MenuTree with_switch = main_menu_tree(true);
  const Item& mtab = with_switch.top().items[6];
  EXPECT_EQ(mtab.help, "*MTAB");
  EXPECT_EQ(mtab.command, Command::ModelTable);
  EXPECT_EQ(mtab.description, "Configure valid radio model numbers.");
}

TEST(MenuTree, EveryBarOpensFromItsParent) {
  using V = std::vector<std::string>;
  // One link of the tree: the title of the upper bar, the text of the item chosen there, and the
  // title and item texts of the bar it must open.
  struct Case {
    const char* parent;
    const char* item;
    const char* bar;
    V items;
  } cases[] = {
      {"Command:", "File", "File:", {"Load", "Save"}},
      {"Command:", "Radio", "Radio:", {"Upload", "Download/Verify", "Download", "Verify", "Test"}},
      {"Command:",
       "Edit",
       "Edit:",
       {"Radio-ID", "Channels", "Groups", "Options", "Manual", "Clear"}},
      {"Command:", "Printouts", "Printouts:", {"Channel", "Group", "Option", "Manual"}},
      {"Radio:",
       "Test",
       "Radio Test:",
       {"RX-TX", "Mute", "Beep", "DTMF", "Lamp", "Display", "Key"}},
      {"Radio Test:", "Mute", "Mute Test:", {"Unmute", "Mute"}},
  };
  MenuTree tree = main_menu_tree(false);
  // The top bar and the six bars in the table above; a bar added to the tree without a case here
  // fails this count.
  EXPECT_EQ(tree.bars.size(), 7u);
  for (const Case& c : cases) {
    const Bar* parent = tree.find(c.parent);
    ASSERT_NE(parent, nullptr) << c.parent;
    // Stays at -1 when no item has the wanted text, and is also negative when the item found runs
    // a command. Either way ASSERT_GE stops the test before the value is used as an index.
    int opened = -1;
    for (const Item& item : parent->items) {
      if (item.text == c.item) opened = item.submenu;
    }
    ASSERT_GE(opened, 0) << c.item;
    const Bar& bar = tree.bars[static_cast<std::size_t>(opened)];
    EXPECT_EQ(bar.title, c.bar);
    EXPECT_EQ(texts(bar), c.items) << c.bar;
    EXPECT_TRUE(bar.esc_leaves) << c.bar;
  }
  // Escape leaves the lower bars but not the top one, which has no bar above it.
  EXPECT_FALSE(tree.top().esc_leaves);
}

TEST(MenuTree, ItemColumnsFollowTitleAndTexts) {
  MenuTree tree = main_menu_tree(true);
  // "Command:" is 8 long: Help at 10, File at 16, Radio 22, Edit 29, Printouts 35,
  // Setup 46, Model-Table 53, Quit 66.
  std::vector<int> want = {10, 16, 22, 29, 35, 46, 53, 66};
  // The first item starts two columns after the title, and the next ones two columns after the end
  // of the text before: Help is at 8 + 2 = 10, and File at 10 + 4 + 2 = 16.
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(kit::item_column(tree.top(), i), want[i]) << i;
  }
  // Key is item 6. The title takes 11 + 2 = 13 columns, and the six texts before Key take their
  // own length plus 2, such as 5 + 2 = 7 for RX-TX and 7 + 2 = 9 for Display, 53 in all.
  EXPECT_EQ(kit::item_column(*tree.find("Radio Test:"), 6), 13 + 7 + 6 + 6 + 6 + 6 + 9);
  // The widest bar still fits in the 76 columns left of the indicator slot.
  for (const Bar& bar : tree.bars) {
    // Needs a bar with at least one item: size() is unsigned, so an empty bar would give a huge
    // index here.
    std::size_t last = bar.items.size() - 1;
    // Start column plus length is the column just past the last text. With Model-Table present the
    // top bar ends at 66 + 4 = 70, which leaves 6 columns before the limit.
    EXPECT_LE(kit::item_column(bar, last) + static_cast<int>(bar.items[last].text.size()), 76)
        << bar.title;
  }
}

TEST(MenuTree, EveryCommandItemHasAHelpKeyButHelp) {
  // Both forms of the tree are walked, so the check on the help key covers Model-Table as well as
  // the items common to both.
  for (bool mtab : {false, true}) {
    for (const Bar& bar : main_menu_tree(mtab).bars) {
      for (const Item& item : bar.items) {
        EXPECT_FALSE(item.description.empty()) << item.text;
        if (item.text == "Help") {
          EXPECT_TRUE(item.help.empty());
        } else {
          // This has to be an ASSERT, because the next line reads the first character of the key.
          ASSERT_FALSE(item.help.empty()) << item.text;
          EXPECT_EQ(item.help[0], '*') << item.text;
        }
      }
    }
  }
}

// One item as the user meets it: text, the description shown while it is highlighted, the
// help key F1 looks up, and what Enter does (the bar it opens or the command it runs).
template <class C>
struct Row {
  // Title of the bar that holds the item, repeated in each row so that an item that has moved to
  // another bar is noticed.
  const char* bar;
  const char* text;
  const char* description;
  const char* help;
  const char* opens;  // the title of the bar it opens, or null for a command
  // Compared only when opens is null. Rows that open a bar still need some value here, and the
  // tables use C::Help for it.
  C command;
};

// Every item of `bars`, in bar order, against `rows`; an item's lower bar is looked up in
// `tree`.
template <class C, std::size_t N>
void expect_rows(const std::vector<kit::MenuBar<C>>& bars, const std::vector<kit::MenuBar<C>>& tree,
                 const Row<C> (&rows)[N]) {
  std::size_t next = 0;  // the row the next item must match
  for (const kit::MenuBar<C>& bar : bars) {
    for (const kit::MenuItem<C>& item : bar.items) {
      // Guards the read of rows below. A failed ASSERT returns from this function only, so the
      // calling test goes on with its next table; it is also why the function returns void.
      ASSERT_LT(next, N) << "an item too many: " << item.text;
      const Row<C>& want = rows[next++];
      // Puts the wanted bar and text into the message of any check that fails in this pass, since
      // the checks themselves do not say which row they belong to.
      SCOPED_TRACE(std::string(want.bar) + " " + want.text);
      EXPECT_EQ(bar.title, want.bar);
      EXPECT_EQ(item.text, want.text);
      EXPECT_EQ(item.description, want.description);
      EXPECT_EQ(item.help, want.help);
      if (want.opens != nullptr) {
        // Both ends are checked before the index is used. With an empty tree, a row that names a
        // bar to open therefore fails here instead of reading outside the vector.
        ASSERT_GE(item.submenu, 0);
        ASSERT_LT(static_cast<std::size_t>(item.submenu), tree.size());
        EXPECT_EQ(tree[static_cast<std::size_t>(item.submenu)].title, want.opens);
      } else {
        EXPECT_LT(item.submenu, 0);
        EXPECT_EQ(item.command, want.command);
      }
    }
  }
  // Catches the opposite case, where the bars run out before the rows do.
  EXPECT_EQ(next, N) << "items missing from the bars";
}

// Every item of every bar, in bar order: the main tree, then the two small bars.
TEST(MenuTree, EveryItemTextDescriptionHelpKeyAndAction) {
  using C = Command;
  // The rows must follow the order of tree.bars, since expect_rows pairs items and rows by
  // position alone. One row out of place makes the rows after it fail too, until the two lists
  // line up again.
  const Row<Command> rows[] = {
      {"Command:", "Help", "Press <Enter> to access on-line help facility.", "", nullptr, C::Help},
      {"Command:", "File", "Save or Load Configuration Data to/from a disk.", "*DISK",
       "File:", C::Help},
      {"Command:", "Radio", "Communicate with connected Arvello radio.", "*RADIO",
       "Radio:", C::Help},
      {"Command:", "Edit", "Edit local Configuration Data.", "*EDIT", "Edit:", C::Help},
      {"Command:", "Printouts", "Generate and print selected reports.", "*PRINT",
       "Printouts:", C::Help},
      {"Command:", "Setup", "Change program usage setup.", "*SET", nullptr, C::Setup},
      {"Command:", "Model-Table", "Configure valid radio model numbers.", "*MTAB", nullptr,
       C::ModelTable},
      {"Command:", "Quit", "End session and return to DOS.", "*QUIT", nullptr, C::Quit},
      {"File:", "Load", "Read Configuration Data from disk file.", "*LOAD", nullptr, C::Load},
      {"File:", "Save", "Write Configuration Data to disk file.", "*SAVE", nullptr, C::Save},
      {"Radio:", "Upload", "Get Configuration Data from radio.", "*ULOAD", nullptr, C::Upload},
      {"Radio:", "Download/Verify", "Send Configuration Data to radio verifying each block.",
       "*RDLOAD", nullptr, C::DownloadVerify},
      {"Radio:", "Download", "Send Configuration Data to radio.", "*DLOAD", nullptr, C::Download},
      {"Radio:", "Verify",
       "Compare local copy of configuration with radio's copy of configuration.", "*VERIFY",
       nullptr, C::Verify},
      {"Radio:", "Test", "Exercise radio functionality.", "*TEST", "Radio Test:", C::Help},
      {"Edit:", "Radio-ID", "Edit radio identification fields.", "*RID", nullptr, C::RadioId},
      {"Edit:", "Channels", "Edit radio channel related parameters.", "*CH", nullptr, C::Channels},
      {"Edit:", "Groups", "Edit radio group related parameters.", "*GR", nullptr, C::Groups},
      {"Edit:", "Options", "Edit radio usage options.", "*OPT", nullptr, C::Options},
      {"Edit:", "Manual", "Directly access local Configuration Data memory.", "*PR1", nullptr,
       C::Manual},
      {"Edit:", "Clear", "Erase and initialize local Configuration Data memory.", "*CLEAR", nullptr,
       C::Clear},
      {"Printouts:", "Channel", "Generate list of all programmed channels.", "*PRCH", nullptr,
       C::ChannelReport},
      {"Printouts:", "Group", "Generate parameters of all programmed channel groups.", "*PRGR",
       nullptr, C::GroupReport},
      {"Printouts:", "Option", "Generate report of options with radio identification data.",
       "*PROPT", nullptr, C::OptionReport},
      {"Printouts:", "Manual", "Generate configuration report in hexadecimal notation.", "*PRWS",
       nullptr, C::DumpReport},
      {"Radio Test:", "RX-TX", "Receive / Transmit tests.", "*TSTRX", nullptr, C::RxTxTest},
      {"Radio Test:", "Mute", "Mute / Unmute test.", "*TSTMUTE", "Mute Test:", C::Help},
      {"Radio Test:", "Beep", "Exercise tone generator with single tones.", "*TSTBEEP", nullptr,
       C::BeepTest},
      {"Radio Test:", "DTMF", "Exercise tone generator with DTMF tones.", "*TSTDTMF", nullptr,
       C::DtmfTest},
      {"Radio Test:", "Lamp", "Perform various lamp tests.", "*TSTLAMP", nullptr, C::LampTest},
      {"Radio Test:", "Display", "Send characters to the LED display.", "*TSTDSP", nullptr,
       C::DisplayTest},
      {"Radio Test:", "Key", "Receive key codes from radio on button presses.", "*TSTKEY", nullptr,
       C::KeyTest},
      {"Mute Test:", "Unmute", "Defeat all squelch muting.", "*TSTMUTE", nullptr, C::Unmute},
      {"Mute Test:", "Mute", "Turn receive audio off.", "*TSTMUTE", nullptr, C::Mute},
  };
  const MenuTree tree = main_menu_tree(true);
  expect_rows(tree.bars, tree.bars, rows);

  using D = screen::Disposition;
  const Row<D> disposition[] = {
      {"Disposition:", "Browse", "Use scroll keys to view report in window, then <ESC> to exit.",
       "*REP-BROWSE", nullptr, D::Browse},
      {"Disposition:", "Print", "Print to printer on prn:", "*REP-PRINT", nullptr, D::Print},
      {"Disposition:", "File", "Print to a specified disk file.", "*REP-FILE", nullptr, D::File},
  };
  // The braced lists take no part in template deduction, so the type of the command comes from the
  // row table alone. The tree may be empty because no row here opens a bar.
  expect_rows({screen::disposition_bar()}, {}, disposition);

  using M = screen::RxTxMode;
  const Row<M> mode[] = {
      {"RX/TX Mode:", "RX", "Switch radio into receive mode.", "*TSTRX", nullptr, M::Rx},
      {"RX/TX Mode:", "TX", "Switch radio into transmit mode.", "*TSTRX", nullptr, M::Tx},
  };
  expect_rows({screen::rxtx_mode_bar()}, {}, mode);
}

// Adds what expect_rows does not look at: that Escape leaves these two bars as well.
TEST(MenuTree, SmallBars) {
  using V = std::vector<std::string>;
  const kit::MenuBar<screen::Disposition>& d = screen::disposition_bar();
  EXPECT_EQ(d.title, "Disposition:");
  EXPECT_EQ(texts(d), (V{"Browse", "Print", "File"}));
  EXPECT_EQ(d.items[1].description, "Print to printer on prn:");
  EXPECT_EQ(d.items[2].help, "*REP-FILE");
  EXPECT_TRUE(d.esc_leaves);
  const kit::MenuBar<screen::RxTxMode>& r = screen::rxtx_mode_bar();
  EXPECT_EQ(r.title, "RX/TX Mode:");
  EXPECT_EQ(texts(r), (V{"RX", "TX"}));
  EXPECT_EQ(r.items[1].command, screen::RxTxMode::Tx);
  EXPECT_TRUE(r.esc_leaves);
}

// The items carry their commands; the table turns each into its handler.
TEST(MenuTree, ItemsRunTheirCommandsThroughTheTable) {
  // The handlers hold this vector by reference and note each call in it, so it must outlive the
  // table and the handlers taken from it.
  std::vector<Command> called;
  // Only two commands have entries, with different return codes, so that a mix-up between them
  // shows in the result as well as in called.
  HandlerTable table = {
      {Command::Quit,
       [&] {
         called.push_back(Command::Quit);
         return kLeave;
       }},
      {Command::Load,
       [&] {
         called.push_back(Command::Load);
         return kToTop;
       }},
  };
  const MenuTree tree = main_menu_tree(true);
  for (const Bar& bar : tree.bars) {
    for (const Item& item : bar.items) {
      if (item.submenu < 0) {
        // Most commands are not in the table, so this also shows that handler_for never gives back
        // an empty handler for an item of the menu.
        EXPECT_TRUE(handler_for(table, item.command)) << item.text;
      }
    }
  }
  // Quit is the last item of the top bar, Load the first of "File:" (bar 1).
  ASSERT_EQ(tree.bars[1].title, "File:");
  EXPECT_EQ(handler_for(table, tree.bars[0].items.back().command)(), kLeave);
  EXPECT_EQ(handler_for(table, tree.bars[1].items[0].command)(), kToTop);
  // Just the two explicit calls are recorded, in call order; looking a handler up in the loop
  // above must not run it.
  EXPECT_EQ(called, (std::vector<Command>{Command::Quit, Command::Load}));
  // A command the table lacks runs the not-yet-implemented handler.
  Handler save = handler_for(table, Command::Save);
  // target gives null unless the handler holds a plain function pointer of exactly this type. A
  // lambda around not_yet_implemented would fail here, before the pointer is followed.
  ASSERT_NE(save.target<int (*)()>(), nullptr);
  EXPECT_EQ(*save.target<int (*)()>(), &not_yet_implemented);
}

}  // namespace
}  // namespace app
