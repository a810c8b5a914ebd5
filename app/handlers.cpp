// The one place that wires menu commands to their handlers. A command whose screens are not
// built yet runs not_yet_implemented; wiring one is a change of its line here (and an
// include of the header that declares its handler).
#include "app/handlers.h"

#include <cstdlib>
#include <functional>

#include "app/menu.h"
#include "app/quit.h"
#include "app/settings.h"
#include "app/setup.h"
#include "app/test_hooks.h"
#include "channels/ui/channel_form.h"
#include "groups/ui/group_form.h"
#include "image/backup.h"
#include "image/file_name.h"
#include "image/ui/file_commands.h"
#include "image/ui/manual_form.h"
#include "kit/data_files.h"
#include "kit/menu.h"
#include "link/ui/radio_test_menu.h"
#include "link/ui/transfer_menu.h"
#include "radio/ui/options.h"
#include "radio/ui/radio_id.h"
#include "reports/ui/report_commands.h"

namespace app {

HandlerTable command_handlers(RunState& run) {
  const Handler todo = not_yet_implemented;
  const auto transfer = [&run] {
    return comm::TransferSetup{.link = run.link.get(),
                               .configuration = run.configuration.get(),
                               .models = run.model_table.get(),
                               .defaults_file = kit::data_file_path(image::kDefaultsFileName),
                               .backup_folder = image::backup_folder(std::getenv)};
  };
  image::Prom* const configuration = run.configuration.get();
  image::ModelTable* const models = run.model_table.get();
  // Commands that need a valid model number ask for one first (ATTENTION box, then Radio-ID).
  const std::function<bool()> model_gate = [=] {
    return radio::ui::require_valid_model(configuration, models);
  };
  const reports::ui::ReportSetup reports{
      .configuration = configuration,
      .ctcss = run.ctcss.get(),
      .printer = [] { return printer_setting(SET_current()); },
      .queue_limit = queue_limit(reports::kQueueLimit),
  };
  return {
      // Command:
      {Command::Help, kit::help_command},
      {Command::Setup, [&run] { return setup_command(SET_current(), run.link.get()); }},
      {Command::ModelTable, model_table_command},
      {Command::Quit, UI_quit},
      // File:
      {Command::Load, [=] { return image::ui::load_command(configuration, models); }},
      {Command::Save, [=] { return image::ui::save_command(configuration); }},
      // Radio:
      {Command::Upload, [transfer] { return comm::ui::upload_command(transfer()); }},
      {Command::DownloadVerify, [transfer] { return comm::ui::dl_verify_command(transfer()); }},
      {Command::Download, [transfer] { return comm::ui::download_command(transfer()); }},
      {Command::Verify, [transfer] { return comm::ui::verify_command(transfer()); }},
      // Edit:
      {Command::RadioId, [=] { return radio::ui::radio_id_command(configuration, models); }},
      {Command::Channels,
       [=, &run] {
         return channels::ui::channels_command(configuration, run.ctcss.get(), model_gate);
       }},
      {Command::Groups,
       [=, &run] {
         return groups::ui::groups_command(configuration, run.ctcss.get(), run.groups, model_gate);
       }},
      {Command::Options,
       [=] { return radio::ui::options_command(configuration, models, model_gate); }},
      {Command::Manual,
       [=, &run] { return image::ui::manual_command(configuration, models, run.manual); }},
      {Command::Clear, [=] { return image::ui::clear_command(configuration, models); }},
      // Printouts:
      {Command::ChannelReport,
       [=] { return reports::ui::channel_report_command(reports, model_gate); }},
      {Command::GroupReport,
       [=] { return reports::ui::group_report_command(reports, model_gate); }},
      {Command::OptionReport,
       [=] { return reports::ui::option_report_command(reports, model_gate); }},
      {Command::DumpReport, [=] { return reports::ui::dump_report_command(reports); }},
      // Radio Test: and Mute Test:
      {Command::RxTxTest,
       [&run, model_gate] {
         return comm::ui::rxtx_command(run.link.get(), run.rxtx_prom.get(), run.rxtx_defined,
                                       run.ctcss.get(), model_gate);
       }},
      {Command::BeepTest, [&run] { return comm::ui::beep_command(run.link.get()); }},
      {Command::DtmfTest, [&run] { return comm::ui::dtmf_command(run.link.get()); }},
      {Command::LampTest,
       [&run, model_gate] { return comm::ui::lamp_command(run.link.get(), model_gate); }},
      {Command::DisplayTest,
       [&run, model_gate] { return comm::ui::display_command(run.link.get(), model_gate); }},
      {Command::KeyTest, [&run] { return comm::ui::key_command(run.link.get()); }},
      {Command::Unmute, [&run] { return comm::ui::unmute_command(run.link.get()); }},
      {Command::Mute, [&run] { return comm::ui::mute_command(run.link.get()); }},
  };
}

}  // namespace app
