#include "link/ui/transfer_menu.h"

#include <string>

#include "screen/dialog.h"

namespace comm::ui {

// The backup's name goes on the status panel's last row, with no box of its own.
int upload_command(Workspace& ws, const TransferSetup& setup) {
  screen::ScreenDialog dialog(ws);
  TransferSetup told = setup;
  told.backup_written = [&dialog, &setup](const std::string& path, const std::string& error) {
    if (!path.empty()) dialog.panel_note(kBackupSaved + path.substr(path.find_last_of('/') + 1));
    if (setup.backup_written) setup.backup_written(path, error);
  };
  return comm::upload_command(ws, told, dialog);
}
int dl_verify_command(Workspace& ws, const TransferSetup& setup) {
  screen::ScreenDialog dialog(ws);
  return comm::dl_verify_command(ws, setup, dialog);
}
int download_command(Workspace& ws, const TransferSetup& setup) {
  screen::ScreenDialog dialog(ws);
  return comm::download_command(ws, setup, dialog);
}
int verify_command(Workspace& ws, const TransferSetup& setup) {
  screen::ScreenDialog dialog(ws);
  return comm::verify_command(ws, setup, dialog);
}

}  // namespace comm::ui
