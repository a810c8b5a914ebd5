// Menu codes: what every command returns to the menu that ran it, so the menu knows where the
// user lands afterwards. Domain commands (a transfer, say) return them without any screen.
#pragma once

namespace base::menu_code {
constexpr int kStay = 0;    // on the bar that holds the item
constexpr int kToTop = -1;  // back on the tree's top bar
constexpr int kLeave = -2;  // out of the menus: run_menu returns
// n > 0: back n bars (past the top bar: run_menu returns).
}  // namespace base::menu_code
