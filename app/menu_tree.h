// The menu tree as data: every bar, its items with their texts, descriptions and help keys,
// and what each item does (opens a lower bar or runs a command). Running it on the screen is
// menu.cpp's business; what each command does is the handler table's (app/handlers.cpp).
#pragma once

#include <functional>
#include <map>
#include <string_view>
#include <vector>

namespace app {

// Every command a menu item can run.
enum class Command {
  Help,
  Setup,
  ModelTable,
  Quit,
  Load,
  Save,
  Upload,
  DownloadVerify,
  Download,
  Verify,
  RadioId,
  Channels,
  Groups,
  Options,
  Manual,
  Clear,
  ChannelReport,
  GroupReport,
  OptionReport,
  DumpReport,
  RxTxTest,
  BeepTest,
  DtmfTest,
  LampTest,
  DisplayTest,
  KeyTest,
  Unmute,
  Mute,
  // The items of the two small bars other commands build.
  Browse,
  Print,
  ReportFile,
  RxMode,
  TxMode,
};

// Menu codes a handler returns: where the user lands afterwards.
constexpr int kStay = 0;    // on the bar that holds the item
constexpr int kToTop = -1;  // back on the "Command:" bar
constexpr int kLeave = -2;  // out of the menus (only Quit in the main tree)
// n > 0: back n bars.

using Handler = std::function<int()>;
using HandlerTable = std::map<Command, Handler>;

struct MenuItemSpec {
  std::string_view text;
  std::string_view description;
  std::string_view help;  // empty: the item has no help key of its own
  int submenu = -1;       // index of the lower bar in the tree, or -1 for a command
  Command command = Command::Help;
};

struct MenuBarSpec {
  std::string_view title;
  std::vector<MenuItemSpec> items;
  bool esc_leaves = true;  // false on the top bar: only Quit leaves the menus
};

// Bars are kept in one vector; bar 0 is the top bar.
struct MenuTree {
  std::vector<MenuBarSpec> bars;
  const MenuBarSpec& top() const { return bars.front(); }
  // The bar with this title, or null.
  const MenuBarSpec* find(std::string_view title) const;
};

// The main tree; "Model-Table" stands between Setup and Quit only with the model-table switch.
MenuTree main_menu_tree(bool model_table);
// The report Disposition bar (Browse, Print, File) and the RX/TX Mode bar (RX, TX); Esc leaves
// both.
MenuBarSpec disposition_bar();
MenuBarSpec rxtx_mode_bar();

// Column of item `index` on a bar: the title, two columns, then each earlier item and two.
int item_column(const MenuBarSpec& bar, std::size_t index);

}  // namespace app
