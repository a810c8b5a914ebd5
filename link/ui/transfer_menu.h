// The Radio menu's Upload, Download/Verify, Download and Verify as menu handlers: the
// commands of link/transfer_commands.h on the workspace `ws`,
// talking to the user through the screen's boxes. Each returns a menu code (0 stay on the Radio
// bar, -1 back to the top bar).
#pragma once

#include "link/transfer_commands.h"

namespace comm::ui {

int upload_command(Workspace& ws, const TransferSetup& setup);
int dl_verify_command(Workspace& ws, const TransferSetup& setup);
int download_command(Workspace& ws, const TransferSetup& setup);
int verify_command(Workspace& ws, const TransferSetup& setup);

}  // namespace comm::ui
