// The handler table: which function each menu command runs.
#pragma once

#include "app/menu_tree.h"
#include "app/run.h"

namespace app {

// The handlers work on the run's objects, given to each command as parameters.
HandlerTable command_handlers(RunState& run);

}  // namespace app
