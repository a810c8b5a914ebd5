// The one place that wires menu commands to their handlers. A command whose screens are not
// built yet runs not_yet_implemented; wiring one is a change of its line here (and an
// include of the header that declares its handler).
#include "app/handlers.h"

#include <cstdlib>
#include <functional>

#include "app/menu.h"
#include "app/quit.h"
#include "app/setup.h"
#include "channels/ui/channel_form.h"
#include "groups/ui/group_form.h"
#include "image/backup.h"
#include "image/file_name.h"
#include "image/recovery_file.h"
#include "image/settings.h"
#include "image/ui/file_commands.h"
#include "image/ui/manual_form.h"
#include "kit/data_files.h"
#include "kit/menu.h"
#include "link/rxtx_test.h"
#include "link/ui/radio_test_menu.h"
#include "link/ui/transfer_menu.h"
#include "radio/ident_state.h"
#include "radio/ui/options.h"
#include "radio/ui/radio_id.h"
#include "reports/ui/report_commands.h"
#include "screen/screen.h"

namespace app {

// Call this after create_tables, create_configuration and create_rxtx have filled the run, and use
// the table only while the run lives. The handlers outlast this function, so they copy its local
// helpers and pointers, and refer to run and ws by reference.
HandlerTable command_handlers(RunState& run) {
  const Handler todo = not_yet_implemented;
  comm::Workspace& ws = run.ws;
  // Called afresh by each transfer command, so the paths are worked out when the command runs, not
  // when the table is built. It holds only a reference to the run, which makes it cheap to copy
  // into four handlers.
  const auto transfer = [&run] {
    return comm::TransferSetup{.models = run.model_table.get(),
                               .defaults_file = kit::data_file_path(image::kDefaultsFileName),
                               .backup_folder = image::backup_folder(std::getenv)};
  };
  // Plain pointers taken once, while run and ws keep the ownership. Replacing the configuration
  // image or the model table after this point would leave the handlers that copied these pointers
  // with the old object.
  image::Prom* const configuration = ws.configuration.get();
  image::ModelTable* const models = run.model_table.get();
  // Commands that need a valid model number ask for one first (ATTENTION box, then Radio-ID).
  const std::function<bool()> model_gate = [&ws, models] {
    // The commands that take this gate get it as a callable, so the model number is looked at when
    // they call it, not when the table is built.
    return radio::ui::require_valid_model(ws, models);
  };
  // The report handlers capture this setup by value, so its pointers and queue limit are those of
  // this moment; main therefore sets run.queue_limit before it asks for the table. The printer is
  // a callable instead, which reads the settings at each call and so follows a change made in
  // Setup.
  const reports::ui::ReportSetup reports{
      .configuration = configuration,
      .ident = &ws.ident,
      .ctcss = run.ctcss.get(),
      .printer = [&ws] { return image::printer_setting(ws.settings.get()); },
      .queue_limit = run.queue_limit,
  };
  // The map keeps the first of two rows with the same Command, so a duplicate added further down
  // would be dropped without a word. A Command with no row still works: handler_for falls back to
  // not_yet_implemented.
  return {
      // Command:
      {Command::Help, kit::help_command},
      {Command::Setup, [&ws] { return setup_command(ws); }},
      {Command::ModelTable, model_table_command},
      {Command::Quit, [&ws] { return UI_quit(ws.flags); }},
      // File:
      {Command::Load,
       [&ws, models] {
         // The recovery folder is looked up from the environment at each Load.
         return image::ui::load_command(ws, models, image::recovery_state_folder(std::getenv));
       }},
      {Command::Save, [&ws] { return image::ui::save_command(ws); }},
      // Radio:
      {Command::Upload, [&ws, transfer] { return comm::ui::upload_command(ws, transfer()); }},
      {Command::DownloadVerify,
       [&ws, transfer] { return comm::ui::dl_verify_command(ws, transfer()); }},
      {Command::Download, [&ws, transfer] { return comm::ui::download_command(ws, transfer()); }},
      {Command::Verify, [&ws, transfer] { return comm::ui::verify_command(ws, transfer()); }},
      // Edit:
      {Command::RadioId, [&ws, models] { return radio::ui::radio_id_command(ws, models); }},
      {Command::Channels,
       [&ws, &run, model_gate] {
         return channels::ui::channels_command(ws, run.ctcss.get(), model_gate);
       }},
      {Command::Groups,
       [&ws, &run, model_gate] {
         return groups::ui::groups_command(ws, run.ctcss.get(), run.groups, model_gate);
       }},
      {Command::Options,
       [&ws, models, model_gate] { return radio::ui::options_command(ws, models, model_gate); }},
      {Command::Manual,
       [&ws, models, &run] { return image::ui::manual_command(ws, models, run.manual); }},
      {Command::Clear, [&ws, models] { return image::ui::clear_command(ws, models); }},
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
       [&ws, &run, model_gate] {
         channels::CtcssTable* ctcss = run.ctcss.get();
         // The test command receives the channel form as a callable, with the channel count and
         // form window already chosen here. The names are taken from ws.ident at each call, so
         // they match the radio identity of that moment.
         const comm::TestChannelForm channel_form = [ctcss, &ws](channels::ChannelFields& fields,
                                                                 channels::ChannelTable& table,
                                                                 const radio::Band& band) {
           return channels::ui::CH_doform(fields, table, comm::kTestChannelCount, ctcss, band,
                                          radio::RD_names(ws.ident), screen::form_window1());
         };
         return comm::ui::rxtx_command(ws, run.rxtx_prom.get(), run.rxtx_defined, ctcss,
                                       channel_form, model_gate);
       }},
      {Command::BeepTest, [&ws] { return comm::ui::beep_command(ws); }},
      {Command::DtmfTest, [&ws] { return comm::ui::dtmf_command(ws); }},
      {Command::LampTest, [&ws, model_gate] { return comm::ui::lamp_command(ws, model_gate); }},
      {Command::DisplayTest,
       [&ws, model_gate] { return comm::ui::display_command(ws, model_gate); }},
      {Command::KeyTest, [&ws] { return comm::ui::key_command(ws); }},
      {Command::Unmute, [&ws] { return comm::ui::unmute_command(ws); }},
      {Command::Mute, [&ws] { return comm::ui::mute_command(ws); }},
  };
}

}  // namespace app
