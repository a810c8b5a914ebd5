// The Printouts commands and the Disposition actions. Each report command builds its report
// into the report buffer, shows it in the report window and runs the Disposition bar (Browse,
// Print, File) until the user leaves it; then the window goes and the buffer is emptied.
//
//   const reports::ui::ReportSetup setup{configuration, ctcss, printer_setting};
//   {Command::ChannelReport, [=] { return reports::ui::channel_report_command(setup, gate); }},
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "channels/ctcss.h"
#include "image/prom.h"
#include "kit/text_buffer.h"
#include "kit/window.h"
#include "radio/ident_state.h"
#include "reports/printer.h"

namespace reports::ui {

// What the report commands work on.
struct ReportSetup {
  image::Prom* configuration = nullptr;
  const radio::IdentState* ident = nullptr;  // the identification state of the image
  channels::CtcssTable* ctcss = nullptr;
  // The printer setting as it stands when Print is chosen (see reports/printer.h).
  std::function<std::string()> printer;
  // The system calls a printer device is reached through.
  port::Sys* sys = nullptr;  // none: the operating system itself
  // How long the print queue may take over a printout.
  std::chrono::milliseconds queue_limit = kQueueLimit;
};

// Appends `text` to the buffer as report lines: split at each line feed (a final one ends the
// last line), each line cut at the buffer's width, lines past the buffer's last dropped.
void RPT_append(kit::TextBuffer& buffer, std::string_view text);

// Browse: the VIEW indicator up, the view's scroll keys move it, Esc ends. Menu code 0.
int RPT_browse(kit::TextView& view);
// File: the FILE NAME FORM with an empty name, then the buffer written to that file as UTF-8
// text, one line feed after each line; the old file stays whole when writing fails ("Can't
// save report to file" with the name). Menu code 0.
int RPT_file(const kit::TextBuffer& buffer);
// Print: the buffer on pages of 66 lines (3 blank, 60 report lines, 3 blank), five-space margin
// on every non-empty line, CR LF line ends, a form feed at the end. After a printer failure
// and OK the line in progress is sent again from its start. A cancelled printout is not handed
// on; a finished one is handed to the queue, which may take `queue_limit` (Esc during the wait
// asks "Stop printing?"). Menu code 0.
int RPT_print(const kit::TextBuffer& buffer, PrinterPort& port,
              std::chrono::milliseconds queue_limit = kQueueLimit);
// The printer error box for a status code: true (OK) goes on printing, false (Cancel) stops.
bool RPT_printer_error(Status code);

// Print with the printer the setup names.
int print_command(const kit::TextBuffer& buffer, const ReportSetup& setup);

// The four Printouts commands; menu code 0. The channel, group and option reports first pass
// the model-number gate (false: nothing is built).
int channel_report_command(const ReportSetup& setup, const std::function<bool()>& model_gate);
int group_report_command(const ReportSetup& setup, const std::function<bool()>& model_gate);
int option_report_command(const ReportSetup& setup, const std::function<bool()>& model_gate);
int dump_report_command(const ReportSetup& setup);

}  // namespace reports::ui
