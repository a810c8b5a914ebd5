/*
 * Repaints the status panel from the workspace: it gathers the identification texts, blanks the
 * panel's rows, writes the lines that status_panel_lines builds, and refreshes the screen.
 */
#include "screen/status_panel.h"

#include "kit/screen.h"
#include "radio/ident_state.h"
#include "screen/screen.h"

namespace screen {

void UI_status(const comm::Workspace& ws) {
  PanelIdent ident;
  const radio::IdentState& s = ws.ident;
  const bool valid = radio::RD_valid(s);
  if (valid) {
    ident = {radio::RD_model(s), radio::RD_serial(s), radio::RD_customer(s), radio::RD_date(s)};
  }
  kit::Window& w = main_window();
  // The number of lines changes with the flags, so a shorter panel would otherwise leave old text
  // below it.
  for (int row = kPanelTop; row <= kPanelBottom; ++row) w.clear_row(row);
  for (const PanelLine& line :
       status_panel_lines(ws.flags, ws.file_name, valid ? &ident : nullptr)) {
    w.write(line.row, -1, line.text, line.attribute);
  }
  kit::refresh();
}

}  // namespace screen
