#include <string>
#include <vector>

#include "app/run.h"
#include "app/setup.h"
#include "kit/field.h"
#include "kit/form.h"
#include "kit/menu.h"
#include "kit/screen.h"
#include "link/port_setup.h"
#include "port/com_ports.h"
#include "screen/boxes.h"
#include "screen/screen.h"

namespace app {
namespace {

constexpr const char* kFormTitle = " SETUP FORM ";
constexpr const char* kFooter = "<F10> Normal Exit   <Esc> Abort Changes ";
constexpr int kLabelCol = 10;
constexpr int kInputCol = 52;
constexpr int kDeviceCol = kInputCol + 7;  // two columns after the port's five
constexpr const char* kYesNo = "  !  ";

// The run's settings, from start-up to shutdown.
SettingsPtr& owned() {
  static SettingsPtr settings;
  return settings;
}

// Closes the radio's serial port and opens the one the settings name (the same one again when
// it did not change); comm_ready says whether it opened. Without a link object nothing happens.
void reopen_radio_port(comm::Link* link, int port_index) {
  const comm::PortOutcome outcome = comm::LINK_reopen(link, static_cast<std::uint16_t>(port_index));
  if (!outcome.message.empty()) screen::UI_attention(outcome.message, outcome.reason);
}

}  // namespace

bool setup_start(Status& status) {
  owned() = SET_creat(status);
  if (!owned()) return false;
  SET_set_current(owned().get());
  Status ignored = kOk;
  SET_load(owned().get(), kSetupFileName, ignored);  // a missing arv.cfg leaves the defaults
  status = kOk;
  return true;
}

void apply_settings(const Settings* settings) {
  screen::UI_set_colour(SET_colour(settings));
  kit::set_bell(SET_bell(settings));
}

void setup_end() {
  SET_free(owned());
}

std::string port_text(int port_index) {
  std::string text = "COM1:";
  text[3] = static_cast<char>('1' + port_index);
  return text;
}

std::string port_device_text(int port_index) {
  const port::PortTarget target = port::resolve_com(port_index + 1);
  if (target.simulated) return "(simulated radio)";
  if (target.device.empty()) return "(no device)";
  return "(" + target.device + ")";
}

bool setup_form(Settings* settings, kit::Window& window) {
  bool bell = SET_bell(settings);
  std::string port = port_text(SET_port(settings));
  bool colour = SET_colour(settings);
  bool save = SET_save_on_exit(settings);
  const bool colour_display = kit::terminal_has_colour();

  std::vector<kit::FieldSpec> fields;
  int row = 2;
  fields.push_back({.row = row++,
                    .label_col = kLabelCol,
                    .input_col = kInputCol,
                    .label = "Ring Bell on Error? [Y,N]",
                    .picture = kYesNo,
                    .kind = kit::Kind::YesNo,
                    .data = &bell,
                    .help = "*SET-BELL",
                    .prompt = "Y = Bell rings on error,  N = Quiet.  Press <F1> for help."});
  const int port_row = row;
  fields.push_back({.row = row++,
                    .label_col = kLabelCol,
                    .input_col = kInputCol,
                    .label = "Serial Port connected to Radio:",
                    .picture = "!!!!!",
                    .kind = kit::Kind::Text,
                    .data = &port,
                    .protection = kit::Protection::ChoiceOnly,
                    .help = "*SET-COMM",
                    .choices = "*PORTS",
                    .prompt = "Press <F2> for COMM PORT choices.  Press <F1> for help.",
                    .after = [&](kit::Form& form, int field) {
                      // Beside the port, the device it stands for.
                      const std::string text = form.input(field);
                      form.window().clear_row(port_row);
                      form.window().write(port_row, kLabelCol, "Serial Port connected to Radio:");
                      form.window().write(port_row, kDeviceCol,
                                          port_device_text(text.size() > 3 ? text[3] - '1' : 0));
                      form.redisplay(field);
                    }});
  if (colour_display) {
    fields.push_back(
        {.row = row++,
         .label_col = kLabelCol,
         .input_col = kInputCol,
         .label = "Are you using a color monitor? [Y,N]",
         .picture = kYesNo,
         .kind = kit::Kind::YesNo,
         .data = &colour,
         .help = "*SET-COLOR",
         .prompt =
             "Y = Use color attributes, N = Use monochrome attributes.  Press <F1> for help."});
  }
  fields.push_back({.row = row++,
                    .label_col = kLabelCol,
                    .input_col = kInputCol,
                    .label = "Save SETUP to file on Exit? [Y,N]",
                    .picture = kYesNo,
                    .kind = kit::Kind::YesNo,
                    .data = &save,
                    .help = "*SET-SAVE",
                    .prompt = "Y = Make changes permanent,  N = Changes affect this session only"});

  kit::Form form(window, fields);
  form.set_title(kFormTitle);
  form.text(window.inner_rows() - 2, -1, kFooter);
  form.text(port_row, kDeviceCol, port_device_text(SET_port(settings)));
  const int code = form.run();
  form.clear();
  window.hide();
  if (code != kit::form_code::kAccepted) return false;
  SET_store(settings, bell, port.size() > 3 ? port[3] - '1' : 0, colour, save);
  return true;
}

int setup_command(Settings* settings, comm::Link* link) {
  screen::UI_indicator(screen::IndicatorKind::Form, true);
  if (!setup_form(settings, screen::form_window1())) {
    screen::UI_indicator(screen::IndicatorKind::Form, false);
    return kit::menu_code::kToTop;
  }
  apply_settings(settings);
  if (SET_save_on_exit(settings)) {
    Status status = kOk;
    screen::UI_indicator(screen::IndicatorKind::Disk, true);
    SET_save(settings, kSetupFileName, status);
    screen::UI_indicator(screen::IndicatorKind::Disk, false);
    if (status != kOk) screen::UI_attention("Unable to save SETUP configuration file!");
  }
  reopen_radio_port(link, SET_port(settings));
  screen::UI_indicator(screen::IndicatorKind::Form, false);
  return kit::menu_code::kToTop;
}

}  // namespace app
