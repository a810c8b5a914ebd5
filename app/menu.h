// Running menus on the screen: the main tree, and the small bars other commands build.
//
// What each item does comes from a HandlerTable (Command -> Handler). The program's table is
// app/handlers.cpp, the one place that wires a command to its item; a command that is not in
// the table, or is wired to not_yet_implemented, says so in the ATTENTION box.
#pragma once

#include "app/menu_tree.h"
#include "kit/menu.h"

namespace app {

constexpr const char* kNotYetImplemented = "The selected function has not yet been implemented.";

// The handler for commands that are not built yet: the ATTENTION box with
// kNotYetImplemented and an empty second line; stays on the bar.
int not_yet_implemented();
// The Model-Table command: the table is built in and cannot be edited, which the same box
// says; stays on the bar.
int model_table_command();

// The table's handler for a command, or not_yet_implemented.
Handler handler_for(const HandlerTable& handlers, Command command);

// The kit's menu tree for the shell's tree of bars and items, each item calling its handler.
kit::MenuTree kit_tree(const MenuTree& tree, const HandlerTable& handlers);

// Runs the main tree (with "Model-Table" when asked) with the MENU indicator up until a
// handler returns kLeave (Quit); the bars are released when it returns.
void UI_main_menu(bool model_table, const HandlerTable& handlers);

// Runs one small bar (Esc leaves it) with the MENU indicator up, each item calling its
// handler; returns kLeave when a handler ended it that way, 1 when the user left it.
int run_bar(const MenuBarSpec& bar, const HandlerTable& handlers);
// The report Disposition bar: Browse, Print, File.
int run_disposition_bar(Handler browse, Handler print, Handler file);
// The RX/TX Mode bar: RX, TX.
int run_rxtx_mode_bar(Handler rx, Handler tx);

}  // namespace app
