/*
 * Draws menu bars and runs the key loop behind them. Both loops work on shapes that leave out the
 * items' command type, so one compiled copy serves the header's templates; the tree loop reaches a
 * command only through the callback it is given. Each pass draws the bar, reads a key, tries it as
 * a movement and then looks at F1, Esc and Enter. The tree loop also keeps a stack of bar indexes:
 * a lower bar is pushed on it, and Esc or a positive menu code takes bars off.
 */
#include "kit/menu.h"

#include <algorithm>
#include <cctype>

#include "kit/help.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "kit/window.h"

namespace kit {

namespace detail {
namespace {

// The bar's own window and the line that shows the highlighted item's description.
struct BarView {
  Window bar;
  Window description;
  // The shape both windows are defined for, compared by address, so a shape must stay where it is
  // while the view uses it. Null forces a new definition.
  const BarShape* shown = nullptr;

  void use(const BarShape& b) {
    if (shown == &b) return;
    shown = &b;
    bar.define(WindowSpec{.top = b.top,
                          .left = b.left,
                          .rows = b.rows,
                          .cols = b.cols,
                          .border = b.border,
                          .title = "",
                          .attr = b.attr});
    if (b.description_row >= 0)
      description.define(WindowSpec{.top = b.description_row,
                                    .left = b.description_col,
                                    .rows = 1,
                                    .cols = kScreenCols - b.description_col,
                                    .attr = b.attr});
  }

  void draw(const BarShape& b, std::size_t sel) {
    use(b);
    bar.clear();
    const int row = b.border ? 0 : 0;
    bar.write(row, 0, b.title);
    for (std::size_t i = 0; i < b.items.size(); ++i)
      bar.write(row, b.items[i].col, b.items[i].text, i == sel ? b.highlight : b.attr);
    if (b.note && !b.note->empty()) {
      const int width = b.border ? b.cols - 2 : b.cols;
      // Right-aligned with one blank column after it: 76 columns and a note of 10 characters give
      // column 65. A note too long for the row starts at 0.
      const int col = std::max(0, width - static_cast<int>(b.note->size()) - 1);
      bar.write(row, col, *b.note, attr::kAlert);
    }
    bar.show();
    if (b.description_row >= 0) {
      description.clear();
      if (sel < b.items.size()) description.write(0, 0, b.items[sel].description);
      description.show();
    }
    cursor(false);
    refresh();
  }
};

// Moves the highlight for a movement key; false when the key is not one.
bool move_highlight(const BarShape& b, int k, std::size_t& sel) {
  const std::size_t n = b.items.size();
  if (n == 0) return false;
  switch (k) {
    case key::kLeft:
    case key::kShiftTab:
    case key::kUp:
      // Adding n first keeps the unsigned index from passing below zero: with 3 items, 0 becomes
      // (0 + 3 - 1) % 3 = 2.
      sel = (sel + n - 1) % n;
      return true;
    case key::kRight:
    case key::kTab:
    case key::kDown:
      sel = (sel + 1) % n;
      return true;
    case key::kHome:
      sel = 0;
      return true;
    case key::kEnd:
      sel = n - 1;
      return true;
    default:
      break;
  }
  if (k > 0x20 && k < 0x7F) {
    // The search begins after the highlight and ends on it, so repeating a letter cycles through
    // the items that share it, and a sole match keeps the highlight.
    for (std::size_t d = 1; d <= n; ++d) {
      const std::size_t i = (sel + d) % n;
      const auto& t = b.items[i].text;
      if (!t.empty() && std::toupper(static_cast<unsigned char>(t[0])) == std::toupper(k)) {
        sel = i;
        return true;
      }
    }
    // No item starts with this character. The key still counts as handled, so the caller goes on
    // to the next one.
    error_bell();
    return true;
  }
  return false;
}

void item_help(const ItemShape& item) {
  show_help(item.help.empty() ? std::string_view(kMenuHelp) : item.help);
}

}  // namespace

int run_shapes(const std::vector<BarShape>& bars, std::size_t first, const RunItem& run) {
  if (bars.empty()) return 1;
  std::vector<std::size_t> stack{0};
  // Each bar keeps its own highlight, so going back finds it where it was; only entering a lower
  // bar resets it.
  std::vector<std::size_t> sel(bars.size(), 0);
  sel[0] = first < bars[0].items.size() ? first : 0;
  BarView view;
  for (;;) {
    const std::size_t b = stack.back();
    const BarShape& bar = bars[b];
    view.draw(bar, sel[b]);
    const int k = read_key();
    if (move_highlight(bar, k, sel[b])) continue;
    if (k == key::kF1 && sel[b] < bar.items.size()) {
      item_help(bar.items[sel[b]]);
      continue;
    }
    if (k == key::kEsc) {
      if (!bar.esc_leaves) continue;
      if (stack.size() == 1) return 1;
      stack.pop_back();
      continue;
    }
    if (k != key::kEnter || sel[b] >= bar.items.size()) continue;
    const ItemShape& item = bar.items[sel[b]];
    // An index outside the tree counts as no lower bar, and Enter runs the item's command.
    if (item.submenu >= 0 && static_cast<std::size_t>(item.submenu) < bars.size()) {
      stack.push_back(static_cast<std::size_t>(item.submenu));
      sel[static_cast<std::size_t>(item.submenu)] = 0;
      continue;
    }
    const int code = run(b, sel[b]);
    // Keys typed while the command ran were meant for screens that have gone.
    flush_typeahead();
    view.shown = nullptr;  // the command may have changed the screen: draw the bar anew
    if (code == menu_code::kLeave) return menu_code::kLeave;
    if (code == menu_code::kToTop) {
      stack.resize(1);
    } else if (code > 0) {
      // A code n goes back n bars: with three on the stack, 2 returns to the top bar, while 3
      // would pass it and ends the run.
      if (static_cast<std::size_t>(code) >= stack.size()) return 1;
      stack.resize(stack.size() - static_cast<std::size_t>(code));
    }
  }
}

// Enter returns the index even for an item that has a lower bar. On a bar without items Enter does
// nothing, so only Esc, where allowed, ends the loop.
int choose_shape(const BarShape& bar, std::size_t first) {
  std::size_t sel = first < bar.items.size() ? first : 0;
  BarView view;
  for (;;) {
    view.draw(bar, sel);
    const int k = read_key();
    if (move_highlight(bar, k, sel)) continue;
    if (k == key::kF1 && sel < bar.items.size()) {
      item_help(bar.items[sel]);
      continue;
    }
    if (k == key::kEsc && bar.esc_leaves) return -1;
    if (k == key::kEnter && sel < bar.items.size()) return static_cast<int>(sel);
  }
}

}  // namespace detail

int help_command() {
  show_help(kGeneralHelp);
  return menu_code::kStay;
}

}  // namespace kit
