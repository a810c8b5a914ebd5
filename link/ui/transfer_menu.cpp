#include "link/ui/transfer_menu.h"

#include "screen/dialog.h"

namespace comm::ui {

int upload_command(const TransferSetup& setup) {
  screen::ScreenDialog dialog;
  return comm::upload_command(setup, dialog);
}
int dl_verify_command(const TransferSetup& setup) {
  screen::ScreenDialog dialog;
  return comm::dl_verify_command(setup, dialog);
}
int download_command(const TransferSetup& setup) {
  screen::ScreenDialog dialog;
  return comm::download_command(setup, dialog);
}
int verify_command(const TransferSetup& setup) {
  screen::ScreenDialog dialog;
  return comm::verify_command(setup, dialog);
}

}  // namespace comm::ui
