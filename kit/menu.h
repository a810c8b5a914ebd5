// Menu bars: one row with a title at column 0 and the items after it, each two columns after
// the end of the one before (item i starts at title length + 2 + the sum of (length + 2) of
// the items before it). The highlighted item's description shows on the row below.
//
// Keys: Left/Right (and Shift-Tab/Tab) move the highlight, wrapping; Home/End go to the first
// and last item; a letter moves to the next item that starts with it; Enter opens the item's
// lower bar or runs its command; F1 shows the item's help ("*MENU HELP" when it has none);
// Esc leaves the bar (back one bar; off a top bar, out of the tree), except on a bar whose
// esc_leaves is false.
//
// An item carries its command as data of the caller's choosing (an enum the caller resolves,
// or a MenuAction called as it is); run_menu hands the chosen item's command to the caller's
// runner, which returns a menu code.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/menu_code.h"

namespace kit {

// Menu codes a command returns (base/menu_code.h): where the user lands afterwards.
namespace menu_code = base::menu_code;

// A command that is its own handler: called on Enter, returns a menu code.
using MenuAction = std::function<int()>;

template <class Command = MenuAction>
struct MenuItem {
  std::string text;
  std::string description;
  std::string help;   // help key; empty: "*MENU HELP"
  int submenu = -1;   // index of the lower bar in the tree, or -1
  Command command{};  // run on Enter when there is no lower bar
  int col = -1;       // column inside the bar; -1: the placement rule
};

template <class Command = MenuAction>
struct MenuBar {
  std::string title;
  std::vector<MenuItem<Command>> items;
  bool esc_leaves = true;  // false: Esc does nothing on this bar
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
  // A text of the caller's drawn at the right end of the bar's row (in the message
  // attribute) each time the bar is drawn, so that its commands can say what they left
  // going; null or empty: none.
  const std::string* note = nullptr;
};

template <class Command = MenuAction>
struct MenuTree {
  std::vector<MenuBar<Command>> bars;  // bar 0 is the top bar

  const MenuBar<Command>& top() const { return bars.front(); }
  // The bar with this title, or null.
  const MenuBar<Command>* find(std::string_view title) const {
    for (const MenuBar<Command>& bar : bars) {
      if (bar.title == title) return &bar;
    }
    return nullptr;
  }
};

// Column of item `index` on a bar, inside the bar (the item's own col when it has one).
template <class Command>
int item_column(const MenuBar<Command>& bar, std::size_t index) {
  if (index < bar.items.size() && bar.items[index].col >= 0) return bar.items[index].col;
  int col = static_cast<int>(bar.title.size()) + 2;
  for (std::size_t i = 0; i < index && i < bar.items.size(); ++i)
    col += static_cast<int>(bar.items[i].text.size()) + 2;
  return col;
}

namespace detail {

// What the bar loop draws and reads keys against, whatever the items carry.
struct ItemShape {
  std::string_view text;
  std::string_view description;
  std::string_view help;
  int submenu = -1;
  int col = 0;  // resolved: the item's own column or the placement rule's
};

struct BarShape {
  std::string_view title;
  std::vector<ItemShape> items;
  bool esc_leaves = true;
  int top = 0;
  int left = 0;
  int rows = 1;
  int cols = 76;
  bool border = false;
  int description_row = 1;
  int description_col = 0;
  int attr = 1;
  int highlight = 2;
  const std::string* note = nullptr;
};

template <class Command>
BarShape shape_of(const MenuBar<Command>& bar) {
  BarShape s{.title = bar.title,
             .esc_leaves = bar.esc_leaves,
             .top = bar.top,
             .left = bar.left,
             .rows = bar.rows,
             .cols = bar.cols,
             .border = bar.border,
             .description_row = bar.description_row,
             .description_col = bar.description_col,
             .attr = bar.attr,
             .highlight = bar.highlight,
             .note = bar.note};
  for (std::size_t i = 0; i < bar.items.size(); ++i) {
    const MenuItem<Command>& item = bar.items[i];
    s.items.push_back({.text = item.text,
                       .description = item.description,
                       .help = item.help,
                       .submenu = item.submenu,
                       .col = item_column(bar, i)});
  }
  return s;
}

// Runs the item `item` of bar `bar` (an item without a lower bar); returns its menu code.
using RunItem = std::function<int(std::size_t bar, std::size_t item)>;

int run_shapes(const std::vector<BarShape>& bars, std::size_t first, const RunItem& run);
int choose_shape(const BarShape& bar, std::size_t first);

}  // namespace detail

// Runs the tree from its top bar until a command returns kLeave (the result is kLeave) or the
// user goes back past the top bar (Esc on a top bar that allows it, or a code n that passes
// it; the result is 1). Enter on an item without a lower bar calls run(item.command), which
// returns the menu code. `first` is the item highlighted first on the top bar.
template <class Command, class Run>
requires std::invocable<Run&, const Command&>
int run_menu(const MenuTree<Command>& tree, Run&& run, std::size_t first = 0) {
  std::vector<detail::BarShape> shapes;
  shapes.reserve(tree.bars.size());
  for (const MenuBar<Command>& bar : tree.bars) shapes.push_back(detail::shape_of(bar));
  return detail::run_shapes(shapes, first, [&](std::size_t b, std::size_t i) -> int {
    return run(tree.bars[b].items[i].command);
  });
}

// A tree of MenuActions: each item's action is called as it is (an empty one stays).
inline int run_menu(const MenuTree<MenuAction>& tree, std::size_t first = 0) {
  return run_menu(
      tree, [](const MenuAction& action) { return action ? action() : menu_code::kStay; }, first);
}

// Runs one bar alone and returns the index of the item chosen with Enter, or -1 when the bar
// was left with Esc (only when esc_leaves). Commands are not run.
template <class Command>
int choose_from_bar(const MenuBar<Command>& bar, std::size_t first = 0) {
  return detail::choose_shape(detail::shape_of(bar), first);
}

// The kit's help command, for a menu item: shows "*HELP". Returns kStay.
int help_command();

}  // namespace kit
