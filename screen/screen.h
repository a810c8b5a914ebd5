// The main screen: the full-screen background window with its two foot lines and the status
// panel, the title box shown at start-up, the two default form windows and the report window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "kit/text_buffer.h"
#include "kit/window.h"
#include "link/workspace.h"

namespace screen {

// The program's release, shown on the title box and at the foot of the main screen.
constexpr const char* kRelease = "Release 1.11   6 April, 1990";
constexpr const char* kProductLine = "Norvane LMR - ARVELLO Radio Programmer";

// Starts the screen with the attribute table for `colour` (colour only where the terminal has
// colours), hides the cursor and shows the empty main window. Fails with the kit's status when
// the terminal cannot be used; `message` then says why, for stderr.
Status UI_init_screen(bool colour, std::string& message);
// Chooses the attribute table again (after the settings are loaded) and redraws, the status
// panel from `ws` when the main screen is up.
void UI_set_colour(bool colour, const comm::Workspace* ws = nullptr);
// Removes every shell window and gives the terminal back, cursor shown. Safe to call twice.
void UI_end_screen();
bool screen_started();

// The full-screen background window (rows 0 to 24, no border).
kit::Window& main_window();

// Mode 1 opens the title box with `release` on its third line. Mode 0 closes it (when open)
// after " <<  Press ANY KEY to Continue  >> " and a key, then clears the main window and
// draws the foot lines (rows 22 and 23) with `release`.
void UI_title(int mode, std::string_view release);

// Loads the help texts and the choice lists for the kit, from the current directory or the
// shipped copy (kit/data_files.h); status 0x0701 when the file cannot be read or is malformed.
Status UI_init_help(const std::string& name);
Status UI_init_choices(const std::string& name);

// The two default form windows: 1 covers rows 2 to 24 at full width; 2 is 7 x 40 at row 5,
// column 25 and ends its form accepted when the user moves past the last field. Both are
// titled " DEFAULT FORM " until a form sets its own title; the form clears them when done.
void UI_default_form1();
void UI_default_form2();
kit::Window& form_window1();
kit::Window& form_window2();
constexpr const char* kDefaultFormTitle = " DEFAULT FORM ";

// The report text buffer (1024 lines of 80 characters) and its window (rows 2 to 24, full
// width, " REPORT WINDOW "). Out of memory: the ATTENTION box "Not enough memory." /
// "UI_init_report()" and status 0x0001. `make`, when given, makes the buffer in place of the
// usual one (start-up's creators, which may run out of memory).
using ReportBufferMaker = std::function<std::unique_ptr<kit::TextBuffer>()>;
Status UI_init_report(const ReportBufferMaker& make = {});
kit::TextBuffer& report_buffer();
kit::Window& report_window();
constexpr std::size_t kReportLines = 1024;
constexpr std::size_t kReportWidth = 80;

}  // namespace screen
