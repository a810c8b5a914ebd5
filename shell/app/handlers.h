// The handler table: which function each menu command runs.
#pragma once

#include "shell/menu_tree.h"

namespace app {

shell::HandlerTable command_handlers();

}  // namespace app
