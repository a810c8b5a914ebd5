#include "image/ui/file_commands.h"

#include <cstdio>
#include <string>

#include "image/change_flags.h"
#include "image/file_name.h"
#include "image/record_file.h"
#include "image/recovery_file.h"
#include "kit/data_files.h"
#include "kit/menu.h"
#include "radio/ident_codec.h"
#include "radio/ident_state.h"
#include "screen/boxes.h"
#include "screen/dialog.h"
#include "screen/file_name_form.h"
#include "screen/screen.h"
#include "screen/status_panel.h"
#include "screen/trace.h"

namespace image::ui {
namespace {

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

// Asks for the file name into the workspace's current one (`offered` in its place when
// given); false when the user left with Esc.
bool ask_file_name(comm::Workspace& ws, const char* label, const std::string& offered = {}) {
  std::string name = offered.empty() ? ws.file_name : offered;
  if (!screen::file_name_form(screen::form_window1(), name, label)) return false;
  ws.set_file_name(trimmed_file_name(name));
  return true;
}

// Asks for the name to save to. A file that exists and is not the one in use is overwritten
// only when the user agrees; Cancel goes back to the form with the name kept. The shared
// name takes it only once the save goes ahead. False when the user left with Esc.
bool ask_save_file_name(comm::Workspace& ws, const char* label) {
  const ChangeFlags& flags = ws.flags;
  std::string name = ws.file_name;
  for (;;) {
    if (!screen::file_name_form(screen::form_window1(), name, label)) return false;
    name = trimmed_file_name(name);
    const std::string path = file_path(name);
    const bool current = flags.file_in_use && same_file(path, file_path(ws.file_name));
    if (current || !regular_file_exists(path)) break;
    if (advise(("File " + name + " already exists.  Overwrite it?").c_str())) break;
  }
  ws.set_file_name(name);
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
bool refresh_identification(comm::Workspace& ws, ModelTable* models) {
  screen::ScreenDialog dialog(ws);
  return radio::RD_refresh(ws.ident, ws.configuration.get(), models, true, dialog);
}

}  // namespace

int save_command(comm::Workspace& ws) {
  Prom* configuration = ws.configuration.get();
  const ChangeFlags flags = ws.flags;
  bool proceed = true;
  if (!flags.prom_has_data) proceed = advise("Prom does not contain any data!  Save anyway?");
  // This answer replaces the one before: the later question wins.
  if (flags.file_in_use && flags.file_current) {
    proceed = advise("File is current with PROM data!  Save anyway?");
  }
  if (proceed && !radio::RD_valid(ws.ident))
    proceed = advise("Model Number is not valid!  Save anyway?");
  if (!proceed) return kit::menu_code::kToTop;

  const screen::Indicator form(screen::IndicatorKind::Form);
  if (!ask_save_file_name(ws, "Save to disk using filename:")) return kit::menu_code::kToTop;
  Status status = kOk;
  FileReport report;
  {
    const screen::Indicator disk(screen::IndicatorKind::Disk);
    PR1_stf(configuration, file_path(ws.file_name).c_str(), status, &report);
  }

  int result = kit::menu_code::kToTop;
  if (status != kOk) {
    report_file_failure("Can't save to file", status, ws.file_name, report);
    ws.note(FlagEvent::SaveFailed);
    result = kit::menu_code::kStay;
  } else {
    ws.note(FlagEvent::SaveSucceeded);
  }
  screen::UI_status(ws);
  return result;
}

int load_command(comm::Workspace& ws, ModelTable* models, const std::string& recovery_folder) {
  if (unsaved_edits(ws.flags) &&
      !advise("Loading from disk now will overwrite edits.  Load anyway?")) {
    return kit::menu_code::kToTop;
  }
  const screen::Indicator form(screen::IndicatorKind::Form);
  // A recovery file that fits the field is offered first.
  std::string offered;
  for (const std::string& path : find_recovery_files(recovery_folder)) {
    if (path.size() > static_cast<std::size_t>(screen::kFileNameWidth)) continue;
    offered = path;
    break;
  }
  if (!ask_file_name(ws, "Load from disk using filename:", offered)) return kit::menu_code::kToTop;
  comm::LoadOutcome loaded;
  {
    const screen::Indicator disk(screen::IndicatorKind::Disk);
    screen::ScreenDialog dialog(ws);
    loaded = comm::load_configuration(ws, file_path(ws.file_name), models, dialog);
  }

  int result = kit::menu_code::kToTop;
  if (loaded.status != kOk) {
    report_file_failure("Unable to load file", loaded.status, ws.file_name, loaded.report);
    result = kit::menu_code::kStay;
  } else {
    const std::string path = file_path(ws.file_name);
    if (loaded.report.damaged > 0) {
      report_damage(loaded.report);
    } else if (is_recovery_file(path, recovery_folder) && set_aside_recovery_file(path)) {
      // A recovery file loaded whole is set aside: its edits are saved nowhere now, and its
      // name is not the one the next Save goes to.
      ws.note(FlagEvent::RecoveryLoaded);
      ws.set_file_name("");
    }
    if (loaded.assumed_valid) {
      screen::UI_attention("Warning:  Unknown Model Number", "from file.  Assuming Valid.");
    }
  }
  screen::UI_status(ws);
  return result;
}

int clear_command(comm::Workspace& ws, ModelTable* models) {
  Prom* configuration = ws.configuration.get();
  if (unsaved_edits(ws.flags) &&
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
  if (refresh_identification(ws, models)) screen::UI_attention("PROM Clear Complete.");
  ws.note(FlagEvent::Clear);
  screen::UI_status(ws);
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
