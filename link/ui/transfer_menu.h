// The Radio menu's Upload, Download/Verify, Download and Verify as menu handlers: the
// commands of link/transfer_commands.h on the run's link and configuration image, talking to
// the user through the shell's boxes. Each returns a menu code (0 stay on the Radio bar, -1
// back to the top bar).
#pragma once

namespace comm::ui {

int upload_command();
int dl_verify_command();
int download_command();
int verify_command();

}  // namespace comm::ui
