// The status panel of the main screen (rows 5 to 17): what the configuration image holds and
// how it stands against the disk file and the radio, from the change flags and the
// identification state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "image/change_flags.h"
#include "link/workspace.h"

namespace screen {

constexpr int kPanelTop = 5;
constexpr int kPanelBottom = 17;

// One centred line of the panel: its screen row, its text and its logical attribute.
struct PanelLine {
  int row = 0;
  std::string text;
  int attribute = 1;
  bool operator==(const PanelLine&) const = default;
};

// The identification texts shown under "Local Configuration Contains Data" while the model
// number is valid.
struct PanelIdent {
  std::string model, serial, customer, date;
};

// The panel's lines, top to bottom. `ident` is null when the model number is not valid.
std::vector<PanelLine> status_panel_lines(const image::ChangeFlags& flags,
                                          std::string_view file_name, const PanelIdent* ident);

// Blanks rows 5 to 17 of the main window and draws the panel from the workspace's change
// flags, current disk file name and identification state.
void UI_status(const comm::Workspace& ws);

}  // namespace screen
