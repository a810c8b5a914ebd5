// The one place that wires menu commands to their handlers. A command whose screens are not
// built yet runs shell::not_yet_implemented; wiring one is a change of its line here (and an
// include of the header that declares its handler).
#include "shell/app/handlers.h"

#include "image/ui/file_commands.h"
#include "kit/menu.h"
#include "link/ui/transfer_menu.h"
#include "shell/menu.h"
#include "shell/quit.h"
#include "shell/setup.h"

namespace app {

using shell::Command;

shell::HandlerTable command_handlers() {
  const shell::Handler todo = shell::not_yet_implemented;
  return {
      // Command:
      {Command::Help, kit::help_command},
      {Command::Setup, shell::setup_command},
      {Command::ModelTable, shell::model_table_command},
      {Command::Quit, shell::UI_quit},
      // File:
      {Command::Load, image::ui::load_command},
      {Command::Save, image::ui::save_command},
      // Radio:
      {Command::Upload, comm::ui::upload_command},
      {Command::DownloadVerify, comm::ui::dl_verify_command},
      {Command::Download, comm::ui::download_command},
      {Command::Verify, comm::ui::verify_command},
      // Edit:
      {Command::RadioId, todo},
      {Command::Channels, todo},
      {Command::Groups, todo},
      {Command::Options, todo},
      {Command::Manual, todo},
      {Command::Clear, image::ui::clear_command},
      // Printouts:
      {Command::ChannelReport, todo},
      {Command::GroupReport, todo},
      {Command::OptionReport, todo},
      {Command::DumpReport, todo},
      // Radio Test: and Mute Test:
      {Command::RxTxTest, todo},
      {Command::BeepTest, todo},
      {Command::DtmfTest, todo},
      {Command::LampTest, todo},
      {Command::DisplayTest, todo},
      {Command::KeyTest, todo},
      {Command::Unmute, todo},
      {Command::Mute, todo},
  };
}

}  // namespace app
