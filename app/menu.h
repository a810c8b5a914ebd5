// Running the main tree on the screen.
//
// Each item carries the Command it runs; what a command does comes from a HandlerTable
// (Command -> Handler). The program's table is app/handlers.cpp, the one place that wires a
// command to its handler; a command that is not in the table, or is wired to
// not_yet_implemented, says so in the ATTENTION box.
#pragma once

#include "app/menu_tree.h"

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

// Runs the main tree (with "Model-Table" when asked) with the MENU indicator up until a
// handler returns kLeave (Quit); the bars are released when it returns.
void UI_main_menu(bool model_table, const HandlerTable& handlers);

}  // namespace app
