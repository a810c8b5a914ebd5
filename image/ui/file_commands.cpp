#include "image/ui/file_commands.h"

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

// "Unable to load file (IH-0205)" / the file name.
void report_file_failure(const char* what, Status status, const std::string& name) {
  screen::format_trace("%s (IH-%04X)", what, static_cast<unsigned>(status));
  screen::UI_attention(screen::trace(), name);
}

// Asks for the file name in the shared buffer; false when the user left with Esc.
bool ask_file_name(const char* label) {
  std::string name = current_file_name();
  if (!file_name_form(screen::form_window1(), name, label)) return false;
  set_current_file_name(name);
  return true;
}

// Rebuilds the identification state after the image was replaced as a whole; failures go to
// the ATTENTION box.
bool refresh_identification(Prom* configuration, ModelTable* models) {
  return radio::RD_refresh(
      configuration, models, true,
      [](std::string_view message, std::string_view line) { screen::UI_attention(message, line); });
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
  if (!ask_file_name("Save to disk using filename:")) return kit::menu_code::kToTop;
  Status status = kOk;
  {
    const screen::Indicator disk(screen::IndicatorKind::Disk);
    PR1_stf(configuration, current_file_name().c_str(), status);
  }

  int result = kit::menu_code::kToTop;
  if (status != kOk) {
    report_file_failure("Can't save to file", status, current_file_name());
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
  {
    const screen::Indicator disk(screen::IndicatorKind::Disk);
    PR1_lff(configuration, current_file_name().c_str(), status);
  }

  int result = kit::menu_code::kToTop;
  if (status != kOk) {
    // The image keeps whatever the failed load left in it.
    report_file_failure("Unable to load file", status, current_file_name());
    note(FlagEvent::LoadFailed);
    result = kit::menu_code::kStay;
  } else {
    note(FlagEvent::LoadSucceeded);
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
  {
    const screen::Indicator disk(screen::IndicatorKind::Disk);
    PR1_lff(configuration, kit::data_file_path(kDefaultsFileName).c_str(), status);
  }
  if (status != kOk) {
    screen::UI_attention("Unable to initialize defaults using",
                         std::string("\"") + kDefaultsFileName + "\"");
  }
  if (refresh_identification(configuration, models)) screen::UI_attention("PROM Clear Complete.");
  note(FlagEvent::Clear);
  screen::UI_status();
  return kit::menu_code::kStay;
}

bool load_defaults_at_startup(Prom* configuration) {
  Status status = kOk;
  PR1_lff(configuration, kit::data_file_path(kDefaultsFileName).c_str(), status);
  if (status == kOk) return true;
  screen::UI_attention(std::string("Unable to initialize with \"") + kDefaultsFileName + "\"",
                       "PR1_lff");
  return false;
}

}  // namespace image::ui
