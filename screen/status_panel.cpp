/*
 * Collects the change flags, the file name and, while the model number is valid, the
 * identification texts, lets status_panel_lines lay them out, and draws the lines centred on the
 * main window.
 */
#include "screen/status_panel.h"

#include "image/file_name.h"
#include "kit/screen.h"
#include "radio/ident_state.h"
#include "screen/screen.h"

namespace screen {

void UI_status() {
  PanelIdent ident;
  const bool valid = radio::RD_valid();
  if (valid) {
    ident = {radio::RD_model(), radio::RD_serial(), radio::RD_customer(), radio::RD_date()};
  }
  kit::Window& w = main_window();
  // The number of lines varies, so rows left from a longer panel must be blanked first.
  for (int row = kPanelTop; row <= kPanelBottom; ++row) w.clear_row(row);
  for (const PanelLine& line : status_panel_lines(image::change_flags(), image::current_file_name(),
                                                  valid ? &ident : nullptr)) {
    w.write(line.row, -1, line.text, line.attribute);
  }
  kit::refresh();
}

}  // namespace screen
