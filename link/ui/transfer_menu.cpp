/*
 * Runs each transfer command with a ScreenDialog that lives for that one call, so its questions,
 * wait box and messages reach the screen, and returns the command's menu code unchanged.
 */
#include "link/ui/transfer_menu.h"

#include "screen/dialog.h"

namespace comm::ui {

int upload_command(Workspace& ws, const TransferSetup& setup) {
  screen::ScreenDialog dialog(ws);
  return comm::upload_command(ws, setup, dialog);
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
