#include "reports/ui/report_commands.h"

#include <algorithm>
#include <optional>

#include "image/address_map.h"
#include "image/safe_file.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "radio/ident_codec.h"
#include "radio/ident_state.h"
#include "reports/report_text.h"
#include "screen/boxes.h"
#include "screen/dialog.h"
#include "screen/file_name_form.h"
#include "screen/menu_bars.h"
#include "screen/screen.h"

namespace reports::ui {
namespace {

using kit::menu_code::kStay;

// A key typed while printing pauses the printout with the question.
bool keep_printing_after_key() {
  // With no key waiting this returns at once, so it can be called after every line. The key's
  // value is dropped and UI_advise flushes further typing, so a burst of keys raises one question
  // and cannot answer it.
  if (!kit::key_waiting()) return true;
  kit::read_key();
  return screen::UI_advise("CANCEL to stop printing, OK to print");
}

// While the print queue takes the printout, Esc asks whether to stop waiting for it (OK stops);
// other keys are dropped.
bool stop_asked() {
  while (kit::key_waiting()) {
    if (kit::read_key() == kit::key::kEsc) return screen::UI_advise("Stop printing?");
  }
  return false;
}

// The frame every report runs in: the buffer filled by `build` (with the PLEASE WAIT box when
// `wait_text` is given), the report window at its first line, the Disposition bar, then the
// window removed and the buffer emptied.
void run_report(const std::function<void(const ReportSink&)>& build, const char* wait_text,
                const ReportSetup& setup) {
  kit::TextBuffer& buffer = screen::report_buffer();
  buffer.clear();
  {
    // The optional is empty without a wait text. Its scope ends before the report window is shown,
    // which takes the box down first.
    std::optional<screen::PleaseWait> wait;
    if (wait_text) wait.emplace(wait_text);
    build([&buffer](std::string_view piece) { RPT_append(buffer, piece); });
  }
  kit::Window& window = screen::report_window();
  kit::TextView view(window, buffer);
  window.show();
  view.draw();
  screen::run_disposition_bar([&view] { return RPT_browse(view); },
                              [&buffer, &setup] { return print_command(buffer, setup); },
                              [&buffer] { return RPT_file(buffer); });
  window.hide();
  buffer.clear();
}

// The identification data every report but the dump reads; released when it goes.
struct IdentData {
  radio::IdentStorePtr store;
  radio::IdentRecordPtr record;
  radio::IdentFieldsPtr fields;
  bool make(image::Prom* configuration, base::Dialog& dialog) {
    return radio::RD_creat(configuration, store, record, fields, dialog);
  }
};

struct ChannelData {
  channels::ChannelStorePtr store;
  channels::ChannelTablePtr table;
  channels::ChannelFieldsPtr fields;
  radio::Band band;
  bool make(const ReportSetup& setup, base::Dialog& dialog) {
    band = radio::RD_band(*setup.ident);
    return channels::CH_creat(setup.configuration, image::kChannelBase, image::kCheckBase,
                              image::kChannelCount, setup.ctcss, band, store, table, fields,
                              dialog);
  }
  ChannelSource source(const ReportSetup& setup) const {
    return {.table = table.get(), .ctcss = setup.ctcss, .band = &band};
  }
};

}  // namespace

void RPT_append(kit::TextBuffer& buffer, std::string_view text) {
  // Pieces are not joined across calls: "ab" followed by "c\n" gives the two lines "ab" and "c",
  // so a builder has to pass whole lines.
  for_each_report_line(text, [&buffer](std::string_view line) { buffer.append(line); });
}

int RPT_browse(kit::TextView& view) {
  const screen::Indicator indicator(screen::IndicatorKind::View);
  view.browse();
  return kStay;
}

int RPT_file(const kit::TextBuffer& buffer) {
  const screen::Indicator form(screen::IndicatorKind::Form);
  std::string name;
  if (!screen::file_name_form(screen::form_window1(), name,
                              "Save report to disk using filename:")) {
    return kStay;
  }
  bool saved = false;
  {
    const screen::Indicator disk(screen::IndicatorKind::Disk);
    int error = 0;
    if (auto writer = image::SafeWriter::open(name, error)) {
      for (const std::string& line : buffer.lines()) {
        const std::string text = output_text(line, false);
        std::fwrite(text.data(), 1, text.size(), writer->stream());
        std::fputc('\n', writer->stream());
      }
      saved = writer->commit(error);
    }
  }
  if (!saved) screen::UI_attention("Can't save report to file", name);
  return kStay;
}

bool RPT_printer_error(Status code) {
  return screen::UI_advise(printer_message(code));
}

int RPT_print(const kit::TextBuffer& buffer, PrinterPort& port,
              std::chrono::milliseconds queue_limit) {
  const screen::Indicator indicator(screen::IndicatorKind::Print);
  Printer printer(port);
  printer.PRN_init();
  if (printer.PRN_status() == kPrinterOffLine) {
    screen::UI_attention("Printer is NOT On-Line.", "Please corrrect and try again.",
                         port.open_error());
    return kStay;
  }
  std::size_t index = 0;
  int page_line = 0;
  bool going = true;
  bool started = false;
  // A run of line ends: after OK in the error box, the ones not yet sent.
  const auto send_line_ends = [&](std::size_t count) {
    while (count > 0) {
      std::size_t taken = 0;
      const Status st = printer.PRN_puts(std::string(count, '\n'), &taken);
      count -= std::min(taken, count);
      if (st == kOk) return;
      going = RPT_printer_error(st);
      if (!going) return;
    }
  };
  // A report line with its line end: after OK in the error box the line goes again whole from
  // its start, a CR first taking the head back over what was printed of it, so that the rest
  // of a line is never lost nor the next line printed over it. A line whose line end went
  // before the failure was told is done.
  const auto send_line = [&](std::string_view text) {
    const std::size_t length = output_text(text, port.pc_charset()).size() + 1;
    std::size_t taken = 0;
    Status st = printer.PRN_put_line(text, &taken);
    while (st != kOk) {
      going = RPT_printer_error(st);
      if (!going || taken >= length) return;
      if (taken > 0) {
        st = printer.PRN_puts("\r");
        if (st != kOk) continue;
      }
      st = printer.PRN_put_line(text, &taken);
    }
  };
  while (index < buffer.size() && going) {
    started = true;
    if (page_line > 65) page_line = 0;
    if (page_line < 3 || page_line > 62) {
      send_line_ends(3);
      page_line += 3;
    } else {
      const std::string& line = buffer.line(index);
      send_line(line.empty() ? line : "     " + line);
      ++index;
      ++page_line;
    }
    if (going) going = keep_printing_after_key();
  }
  if (started) {
    while (page_line < 65 && going) {
      send_line_ends(1);
      if (going) going = keep_printing_after_key();
      ++page_line;
    }
    printer.PRN_putc('\f');
    if (!going) {
      // Cancelled: a queue or a file gets nothing of it.
      port.abandon();
    } else {
      std::string message;
      switch (port.finish(message, {.limit = queue_limit, .stop = stop_asked})) {
        case HandOver::Done:
          break;
        case HandOver::Failed:
          screen::UI_attention("The printout could not be handed on.", message);
          going = false;
          break;
        case HandOver::NoAnswer:
          screen::UI_attention("The print queue did not answer.", message);
          going = false;
          break;
        case HandOver::Stopped:
          going = false;
          break;
      }
    }
  }
  if (going) screen::UI_attention("Printing complete.", "");
  return kStay;
}

int print_command(const kit::TextBuffer& buffer, const ReportSetup& setup) {
  const std::string setting = setup.printer ? setup.printer() : std::string();
  const PrinterChoice choice = parse_printer(setting, lp_on_path());
  const auto port = open_printer(choice, setup.sys ? *setup.sys : port::real_sys());
  return RPT_print(buffer, *port, setup.queue_limit);
}

int channel_report_command(const ReportSetup& setup, const std::function<bool()>& model_gate) {
  if (!model_gate()) return kStay;
  screen::ScreenDialog dialog;
  IdentData ident;
  if (!ident.make(setup.configuration, dialog)) return kStay;
  ChannelData channels;
  if (!channels.make(setup, dialog)) return kStay;
  run_report(
      [&](const ReportSink& sink) {
        channel_report(sink, *ident.record, ident_texts(*setup.ident), channels.source(setup));
      },
      "Building Channel Report", setup);
  return kStay;
}

int group_report_command(const ReportSetup& setup, const std::function<bool()>& model_gate) {
  if (!model_gate()) return kStay;
  screen::ScreenDialog dialog;
  IdentData ident;
  if (!ident.make(setup.configuration, dialog)) return kStay;
  ChannelData channels;
  if (!channels.make(setup, dialog)) return kStay;
  groups::GroupStorePtr group_store;
  groups::GroupTablePtr group_table;
  groups::GroupFieldsPtr group_fields;
  if (!groups::GR_creat(setup.configuration, group_store, group_table, group_fields, dialog)) {
    return kStay;
  }
  groups::ListStorePtr list_store;
  groups::PoolTablePtr pool;
  groups::GroupListsPtr lists;
  if (groups::GS_creat(setup.configuration, list_store, pool, lists, dialog)) {
    run_report(
        [&](const ReportSink& sink) {
          group_report(sink, *ident.record, *ident.fields, ident_texts(*setup.ident),
                       channels.source(setup), *group_table, *lists);
        },
        "Building Group Report", setup);
  }
  return kStay;
}

int option_report_command(const ReportSetup& setup, const std::function<bool()>& model_gate) {
  if (!model_gate()) return kStay;
  screen::ScreenDialog dialog;
  IdentData ident;
  if (!ident.make(setup.configuration, dialog)) return kStay;
  run_report(
      [&](const ReportSink& sink) {
        option_report(sink, *ident.record, *ident.fields, ident_texts(*setup.ident));
      },
      nullptr, setup);
  return kStay;
}

int dump_report_command(const ReportSetup& setup) {
  // Reads the image directly, so neither the model gate nor decoded identification data is needed.
  run_report([&](const ReportSink& sink) { dump_report(sink, setup.configuration); },
             "Building PROM DUMP Report", setup);
  return kStay;
}

}  // namespace reports::ui
