/*
 * Carries the settings from start-up through the Setup command to shutdown. setup_start makes them
 * in the workspace and lays the file over the defaults; setup_command shows the form and, once it
 * is accepted, applies the answers, saves them if asked and reopens the radio's port, in that
 * order. The form edits local copies, which reach the settings object only on acceptance. A port
 * is held as an index from 0, shown as text such as "COM2:" and turned back into an index by its
 * digit.
 */
#include <string>
#include <string_view>

#include "app/run.h"
#include "app/setup.h"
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
constexpr int kLabelCol = 10;
constexpr int kInputCol = 52;
constexpr int kDeviceCol = kInputCol + 7;  // two columns after the port's five
constexpr const char* kYesNo = "  !  ";

enum Field { kBell, kPort, kDevice, kColour, kSave, kPrinter };

constexpr int kPrinterCol = 32;
constexpr int kPrinterWidth = 44;

// The port index of a port text: its fourth character minus "1" ("COM2:" is 1).
int port_index_of(const std::string& text) {
  // A text shorter than four characters has no digit to read and counts as index 0, which is COM1.
  return text.size() > 3 ? text[3] - '1' : 0;
}

// Closes the radio's serial port and opens the one the settings name (the same one again when
// it did not change); comm_ready says whether it opened. Without a link object nothing happens.
void reopen_radio_port(comm::Link* link, int port_index) {
  const comm::PortOutcome outcome = comm::LINK_reopen(link, static_cast<std::uint16_t>(port_index));
  if (!outcome.message.empty()) screen::UI_attention(outcome.message, outcome.reason);
}

}  // namespace

bool setup_start(comm::Workspace& ws, Status& status) {
  ws.settings = image::SET_creat(status);
  if (!ws.settings) return false;
  // The load has a status of its own, so that a failed read does not reach the caller as a failed
  // start-up.
  Status ignored = kOk;
  image::SET_load(ws.settings.get(), image::kSetupFileName,
                  ignored);  // a missing arv.cfg leaves the defaults
  status = kOk;
  return true;
}

void apply_settings(const comm::Workspace& ws) {
  const image::Settings* settings = ws.settings.get();
  screen::UI_set_colour(image::SET_colour(settings), &ws);
  kit::set_bell(image::SET_bell(settings));
}

void setup_end(comm::Workspace& ws) {
  image::SET_free(ws.settings);
}

std::string port_text(int port_index) {
  std::string text = "COM1:";
  // One character holds the digit, so indexes 0 to 8 give COM1 to COM9; index 1 gives '1' + 1,
  // which is '2'.
  text[3] = static_cast<char>('1' + port_index);
  return text;
}

std::string port_device_text(int port_index, std::size_t width) {
  const port::PortTarget target = port::resolve_com(port_index + 1);
  if (target.simulated()) return "(simulated radio)";
  if (target.device.empty()) return "(no device)";
  // A network port by its server: the scheme would take half the room.
  std::string path = target.networked() ? target.options : target.device;
  constexpr std::size_t kBrackets = 2;
  constexpr std::string_view kCut = "...";
  // The cut needs a width of at least 7: two brackets, three dots and one character at either end.
  // For a narrower width the path is returned whole.
  if (path.size() + kBrackets > width && width >= kBrackets + kCut.size() + 2) {
    // The middle goes: the start names the kind of device, the end tells one from another.
    const std::size_t keep = width - kBrackets - kCut.size();
    // At width 19, keep is 14 and both ends get 7 characters; at width 18, keep is 13, the head
    // gets 6 and the tail 7.
    const std::size_t head = keep / 2;
    path = path.substr(0, head) + std::string(kCut) + path.substr(path.size() - (keep - head));
  }
  return "(" + path + ")";
}

bool setup_form(image::Settings* settings, kit::Window& window) {
  bool bell = image::SET_bell(settings);
  std::string port = port_text(image::SET_port(settings));
  const int device_width = window.inner_cols() - kDeviceCol;
  std::string device =
      port_device_text(image::SET_port(settings), static_cast<std::size_t>(device_width));
  bool colour = image::SET_colour(settings);
  bool save = image::SET_save_on_exit(settings);
  std::string printer = image::SET_printer(settings);
  const bool colour_display = kit::terminal_has_colour();

  // Beside the port, the device it stands for, following the port as it changes.
  auto show_device = [&](kit::Form& form, kit::FieldId) {
    // The port comes from the form's own input, and device is filled before the redisplay because
    // the field shows that string.
    device =
        port_device_text(port_index_of(form.input(kPort)), static_cast<std::size_t>(device_width));
    form.redisplay(kDevice);
  };

  // clang-format off
  const kit::FieldSpec fields[] = {
    {.id = kBell, .at = {2, kLabelCol, kInputCol}, .label = "Ring Bell on Error? [Y,N]",
     .value = kit::yes_no(&bell, kYesNo), .help = "*SET-BELL",
     .prompt = "Y = Bell rings on error,  N = Quiet.  Press <F1> for help."},
    {.id = kPort, .at = {3, kLabelCol, kInputCol}, .label = "Serial Port connected to Radio:",
     .value = kit::choice(&port, "!!!!!", "*PORTS"), .help = "*SET-COMM",
     .prompt = "Press <F2> for COMM PORT choices.  Press <F1> for help.", .changed = show_device},
    {.id = kDevice, .at = {3, kDeviceCol, kDeviceCol}, .value = kit::shown(&device, device_width)},
    {.id = kColour, .when = colour_display, .at = {4, kLabelCol, kInputCol},
     .label = "Are you using a color monitor? [Y,N]", .value = kit::yes_no(&colour, kYesNo),
     .help = "*SET-COLOR",
     .prompt = "Y = Use color attributes, N = Use monochrome attributes.  Press <F1> for help."},
    {.id = kSave, .at = {5, kLabelCol, kInputCol}, .label = "Save SETUP to file on Exit? [Y,N]",
     .value = kit::yes_no(&save, kYesNo), .help = "*SET-SAVE",
     .prompt = "Y = Make changes permanent,  N = Changes affect this session only"},
    {.id = kPrinter, .at = {6, kLabelCol, kPrinterCol}, .label = "Printer for reports:",
     .value = kit::text(&printer, std::string(kPrinterWidth, 'X')), .help = "*SET-PRINTER",
     .prompt = "/dev/lp0, lp:QUEUE or file:NAME; blank for the default.  Press <F1> for help."},
  };
  // clang-format on

  kit::Form form(window, fields, kFormTitle);
  form.text(window.inner_rows() - 2, -1, kit::kExitKeys);
  if (form.run() != kit::form_code::kAccepted) return false;
  image::SET_store(settings, bell, port_index_of(port), colour, save);
  // Blanks after the name are dropped: "lp:QUEUE  " ends at position 7 and keeps 8 characters. A
  // field of nothing but blanks gives npos and is stored as an empty name.
  const auto end = printer.find_last_not_of(' ');
  image::SET_set_printer(settings,
                         end == std::string::npos ? std::string() : printer.substr(0, end + 1));
  return true;
}

int setup_command(comm::Workspace& ws) {
  image::Settings* settings = ws.settings.get();
  const screen::Indicator form(screen::IndicatorKind::Form);
  if (!setup_form(settings, screen::form_window1())) return kit::menu_code::kToTop;
  apply_settings(ws);
  // The file is written here, as soon as the form is accepted; setup_end only releases the object.
  if (image::SET_save_on_exit(settings)) {
    Status status = kOk;
    {
      // The inner block ends the disk indicator with the write, before a failure message goes up.
      const screen::Indicator disk(screen::IndicatorKind::Disk);
      image::SET_save(settings, image::kSetupFileName, status);
    }
    if (status != kOk) screen::UI_attention("Unable to save SETUP configuration file!");
  }
  // The port is reopened even when the save failed, since the answers already hold for this
  // session.
  reopen_radio_port(ws.link.get(), image::SET_port(settings));
  return kit::menu_code::kToTop;
}

}  // namespace app
