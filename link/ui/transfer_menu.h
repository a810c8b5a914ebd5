// The Radio menu's Upload, Download/Verify, Download and Verify as menu handlers: the
// commands of link/transfer_commands.h on the link and configuration image of `setup`,
// talking to the user through the screen's boxes. Each returns a menu code (0 stay on the Radio
// bar, -1 back to the top bar).
#pragma once

#include "link/transfer_commands.h"

namespace comm::ui {

int upload_command(const TransferSetup& setup);
int dl_verify_command(const TransferSetup& setup);
int download_command(const TransferSetup& setup);
int verify_command(const TransferSetup& setup);

}  // namespace comm::ui
