#include "image/ui/file_commands.h"

#include <cstdio>
#include <string>

#include "image/change_flags.h"
#include "image/file_name.h"
#include "image/record_file.h"
#include "kit/data_files.h"
#include "kit/form.h"
#include "kit/menu.h"
#include "radio/ident_codec.h"
#include "radio/ident_state.h"
#include "screen/boxes.h"
#include "screen/dialog.h"
#include "screen/screen.h"
#include "screen/status_panel.h"
#include "screen/trace.h"

namespace image::ui {
namespace {

constexpr const char* kFormTitle = " FILE NAME FORM ";
constexpr const char* kFooter = "<F10> Normal Exit   <Esc> Abort Changes ";
constexpr const char* kNamePrompt = "Please enter a valid filename with optional path.";
constexpr int kNameWidth = 60;

// Asks a question in the PLEASE ADVISE box; true for OK.
bool advise(const char* question) {
  return screen::UI_advise(question);
}

// "Unable to load file (IH-0205)" / the file name / why, in plain words ("No such file").
void report_file_failure(const char* what, Status status, const std::string& name,
                         const FileReport& report) {
  screen::format_trace("%s (IH-%04X)", what, static_cast<unsigned>(status));
  screen::UI_attention(screen::trace(), name, file_failure_reason(status, report));
}

// Asks for the file name in the shared buffer; false when the user left with Esc.
bool ask_file_name(const char* label) {
  std::string name = current_file_name();
  if (!file_name_form(screen::form_window1(), name, label)) return false;
  set_current_file_name(trimmed_file_name(name));
  return true;
}

// Asks for the name to save to. A file that exists and is not the one in use is overwritten
// only when the user agrees; Cancel goes back to the form with the name kept. The shared
// buffer takes the name only once the save goes ahead. False when the user left with Esc.
bool ask_save_file_name(const char* label, const ChangeFlags& flags) {
  std::string name = current_file_name();
  for (;;) {
    if (!file_name_form(screen::form_window1(), name, label)) return false;
    name = trimmed_file_name(name);
    const std::string path = file_path(name);
    const bool current = flags.file_in_use && same_file(path, file_path(current_file_name()));
    if (current || !regular_file_exists(path)) break;
    if (advise(("File " + name + " already exists.  Overwrite it?").c_str())) break;
  }
  set_current_file_name(name);
  return true;
}

// "File has 2 damaged record(s)" / "first at address 0030".
void report_damage(const FileReport& report) {
  char line1[48], line2[32];
  std::snprintf(line1, sizeof line1, "File has %d damaged record(s)", report.damaged);
  std::snprintf(line2, sizeof line2, "first at address %04X",
                static_cast<unsigned>(report.first_damaged));
  screen::UI_attention(line1, line2);
}

// Rebuilds the identification state after the image was replaced as a whole; failures go to
// the ATTENTION box.
bool refresh_identification(Prom* configuration, ModelTable* models) {
  screen::ScreenDialog dialog;
  return radio::RD_refresh(configuration, models, true, dialog);
}

}  // namespace

bool file_name_form(kit::Window& window, std::string& name, std::string_view label) {
  enum Field { kName };
  std::string working = name;
  // clang-format off
  const kit::FieldSpec fields[] = {
    {.id = kName, .at = {.row = 2, .label_col = 10, .input_col = 10, .input_row = 1},
     .label = std::string(label), .value = kit::text(&working, std::string(kNameWidth, 'X')),
     .prompt = kNamePrompt},
  };
  // clang-format on
  kit::Form form(window, fields, kFormTitle);
  form.text(window.inner_rows() - 2, -1, kFooter);
  // Enter in the one field moves past the last field, which accepts like F10.
  form.set_accept_past_last(true);
  if (form.run() != kit::form_code::kAccepted) return false;
  name = working;
  return true;
}

int save_command(Prom* configuration) {
  const ChangeFlags flags = change_flags();
  bool proceed = true;
  if (!flags.prom_has_data) proceed = advise("Prom does not contain any data!  Save anyway?");
  // This answer replaces the one before: the later question wins.
  if (flags.file_in_use && flags.file_current) {
    proceed = advise("File is current with PROM data!  Save anyway?");
  }
  if (proceed && !radio::RD_valid()) proceed = advise("Model Number is not valid!  Save anyway?");
  if (!proceed) return kit::menu_code::kToTop;

  const screen::Indicator form(screen::IndicatorKind::Form);
  if (!ask_save_file_name("Save to disk using filename:", flags)) return kit::menu_code::kToTop;
  Status status = kOk;
  FileReport report;
  {
    const screen::Indicator disk(screen::IndicatorKind::Disk);
    PR1_stf(configuration, file_path(current_file_name()).c_str(), status, &report);
  }

  int result = kit::menu_code::kToTop;
  if (status != kOk) {
    report_file_failure("Can't save to file", status, current_file_name(), report);
    note(FlagEvent::SaveFailed);
    result = kit::menu_code::kStay;
  } else {
    note(FlagEvent::SaveSucceeded);
  }
  screen::UI_status();
  return result;
}

int load_command(Prom* configuration, ModelTable* models) {
  if (unsaved_edits(change_flags()) &&
      !advise("Loading from disk now will overwrite edits.  Load anyway?")) {
    return kit::menu_code::kToTop;
  }
  const screen::Indicator form(screen::IndicatorKind::Form);
  if (!ask_file_name("Load from disk using filename:")) return kit::menu_code::kToTop;
  Status status = kOk;
  FileReport report;
  {
    const screen::Indicator disk(screen::IndicatorKind::Disk);
    PR1_lff(configuration, file_path(current_file_name()).c_str(), status, &report);
  }

  int result = kit::menu_code::kToTop;
  if (status != kOk) {
    report_file_failure("Unable to load file", status, current_file_name(), report);
    if (!report.opened) {
      note(FlagEvent::LoadFailed);  // the image is untouched
    } else {
      // The image keeps whatever the failed load left in it, for the user to rescue; the flags
      // and the identification follow it, so the panel tells what the image now is.
      note(report.records > 0 ? FlagEvent::LoadFailedPartway : FlagEvent::LoadFailedNothing);
      refresh_identification(configuration, models);
    }
    result = kit::menu_code::kStay;
  } else {
    if (report.damaged > 0) {
      note(FlagEvent::LoadDamaged);
      report_damage(report);
    } else {
      note(FlagEvent::LoadSucceeded);
    }
    if (refresh_identification(configuration, models) && !radio::RD_valid()) {
      screen::UI_attention("Warning:  Unknown Model Number", "from file.  Assuming Valid.");
      radio::RD_set_valid();
    }
  }
  screen::UI_status();
  return result;
}

int clear_command(Prom* configuration, ModelTable* models) {
  if (unsaved_edits(change_flags()) &&
      !advise("Clearing PROM now will overwrite edits.  Clear anyway?")) {
    return kit::menu_code::kStay;
  }
  PROM_fill(configuration);
  Status status = kOk;
  FileReport report;
  {
    const screen::Indicator disk(screen::IndicatorKind::Disk);
    PR1_lff(configuration, kit::data_file_path(kDefaultsFileName).c_str(), status, &report);
  }
  if (status != kOk) {
    screen::UI_attention("Unable to initialize defaults using",
                         std::string("\"") + kDefaultsFileName + "\"",
                         file_failure_reason(status, report));
  }
  if (refresh_identification(configuration, models)) screen::UI_attention("PROM Clear Complete.");
  note(FlagEvent::Clear);
  screen::UI_status();
  return kit::menu_code::kStay;
}

bool load_defaults_at_startup(Prom* configuration) {
  Status status = kOk;
  FileReport report;
  PR1_lff(configuration, kit::data_file_path(kDefaultsFileName).c_str(), status, &report);
  if (status == kOk) return true;
  screen::UI_attention(std::string("Unable to initialize with \"") + kDefaultsFileName + "\"",
                       "PR1_lff", file_failure_reason(status, report));
  return false;
}

}  // namespace image::ui
