// Menu bars: one row with a title at column 0 and the items after it, each two columns after
// the end of the one before (item i starts at title length + 2 + the sum of (length + 2) of
// the items before it). The highlighted item's description shows on the row below.
//
// Keys: Left/Right (and Shift-Tab/Tab) move the highlight, wrapping; Home/End go to the first
// and last item; a letter moves to the next item that starts with it; Enter opens the item's
// lower bar or calls its action; F1 shows the item's help ("*MENU HELP" when it has none);
// Esc goes back one bar, except on a bar whose esc_goes_back is false.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kit {

// Menu codes an action returns: where the user lands afterwards.
namespace menu_code {
constexpr int kStay = 0;    // on the bar that holds the item
constexpr int kToTop = -1;  // back on the tree's top bar
constexpr int kLeave = -2;  // out of the menus: run_menu returns
// n > 0: back n bars (past the top bar: run_menu returns).
}  // namespace menu_code

struct MenuItem {
  std::string text;
  std::string description;
  std::string help;             // help key; empty: "*MENU HELP"
  int submenu = -1;             // index of the lower bar in the tree, or -1
  std::function<int()> action;  // called on Enter when there is no lower bar
  int col = -1;                 // column inside the bar; -1: the placement rule
};

struct MenuBar {
  std::string title;
  std::vector<MenuItem> items;
  bool esc_goes_back = true;  // false: Esc does nothing on this bar
  // Where the bar is drawn: a 1 x 76 row at 0,0 with descriptions on screen row 1 unless
  // told otherwise. A bordered bar (a small menu inside a box) draws its items on its inside
  // row. description_row -1: no description line.
  int top = 0;
  int left = 0;
  int rows = 1;
  int cols = 76;
  bool border = false;
  int description_row = 1;
  int description_col = 0;
  int attr = 1;       // logical attribute of the bar
  int highlight = 2;  // logical attribute of the highlighted item
};

struct MenuTree {
  std::vector<MenuBar> bars;  // bar 0 is the top bar
};

// Column of item `index` on a bar, inside the bar (the item's own col when it has one).
int item_column(const MenuBar& bar, std::size_t index);

// Runs the tree from its top bar until an action returns kLeave (the result is kLeave) or the
// user goes back past the top bar (Esc on a top bar that allows it, or a code n that passes
// it; the result is 1). `first` is the item highlighted first on the top bar.
int run_menu(MenuTree& tree, std::size_t first = 0);

// Runs one bar alone and returns the index of the item chosen with Enter, or -1 when the bar
// was left with Esc (only when esc_goes_back). Actions are not called.
int choose_from_bar(const MenuBar& bar, std::size_t first = 0);

// The kit's help command, for a menu item: shows "*HELP". Returns kStay.
int help_command();

}  // namespace kit
