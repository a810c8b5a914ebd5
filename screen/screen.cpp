#include "screen/screen.h"

#include <new>

#include "kit/data_files.h"
#include "kit/help.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "screen/boxes.h"
#include "screen/status_panel.h"
#include "screen/windows.h"

namespace screen {
namespace detail {

ShellWindows& windows() {
  static ShellWindows w;
  return w;
}

// The layout counts only while the slot is empty. A later call with another layout gets the
// existing window unchanged.
kit::Window& ensure(std::unique_ptr<kit::Window>& slot, const kit::WindowSpec& layout) {
  if (!slot) slot = std::make_unique<kit::Window>(layout);
  return *slot;
}

}  // namespace detail

namespace {

using detail::ensure;
using detail::windows;

constexpr const char* kContinue = " <<  Press ANY KEY to Continue  >> ";

bool g_title_open = false;
bool g_main_drawn = false;  // the title box has closed: foot lines and status panel are up
// UI_title stores it here so that UI_set_colour can draw the text again without being given it.
std::string g_release;      // the foot line's release text

// Clears the whole window, status panel included, so a caller that wants the panel kept must call
// UI_status afterwards.
void draw_main_screen() {
  kit::Window& w = main_window();
  w.clear();
  w.write(22, -1, kProductLine, kit::attr::kFoot);
  w.write(23, -1, g_release, kit::attr::kFoot);
}

kit::Window& title_window() {
  return ensure(windows().title, {.top = kTitleBox.top,
                                  .left = kTitleBox.left,
                                  .rows = kTitleBox.rows,
                                  .cols = kTitleBox.cols,
                                  .border = true,
                                  .title = " Norvane LMR ",
                                  .attr = kit::attr::kNormal});
}

}  // namespace

// On failure the kit's status goes back before any window is made. On success the attribute table
// is chosen before the first drawing, so the main window starts out in the right colours.
Status UI_init_screen(bool colour, std::string& message) {
  Status status = kit::init_screen(message);
  if (status != kOk) return status;
  kit::use_colour(colour);
  kit::cursor(false);
  kit::Window& w = main_window();
  w.clear();
  w.show();
  kit::refresh();
  return kOk;
}

void UI_set_colour(bool colour, const comm::Workspace* ws) {
  kit::use_colour(colour);
  // What is drawn keeps the attributes it was drawn with: draw the shell's lasting windows
  // again in the new table (boxes are drawn afresh each time they open).
  detail::repaint_indicators();
  if (g_main_drawn) {
    draw_main_screen();
    if (ws) UI_status(*ws);
  }
  if (g_title_open) {
    kit::Window& box = title_window();
    box.set_attr(kit::attr::kNormal);
    box.write(1, -1, "ARVELLO Radio Programmer", kit::attr::kBright);
    box.write(3, -1, g_release, kit::attr::kNormal);
    box.write(box.inner_rows() - 2, -1, " Starting ...", kit::attr::kActivity);
  }
  kit::redraw_all();
}

bool screen_started() {
  return kit::screen_running();
}

void UI_end_screen() {
  // Makes a second call, or a call without a running screen, do nothing.
  if (!kit::screen_running()) return;
  // Every window goes before the screen does.
  windows() = detail::ShellWindows{};
  // Reset together with the windows. A flag left on would make a later UI_set_colour create and
  // draw windows for a screen that is no longer there.
  g_title_open = g_main_drawn = false;
  kit::cursor(true);
  kit::end_screen();
}

kit::Window& main_window() {
  return ensure(windows().main, {.top = 0,
                                 .left = 0,
                                 .rows = kit::kScreenRows,
                                 .cols = kit::kScreenCols,
                                 .border = false,
                                 .title = "",
                                 .attr = kit::attr::kNormal});
}

void UI_title(int mode, std::string_view release) {
  kit::Window& box = title_window();
  // Stored in either mode, so the foot line shows the release given to the latest call, even if
  // the title box was opened with another text.
  g_release = std::string(release);
  if (mode == 1) {
    detail::grow_box(box, kTitleBox);
    box.write(1, -1, "ARVELLO Radio Programmer", kit::attr::kBright);
    box.write(3, -1, release, kit::attr::kNormal);
    box.write(box.inner_rows() - 2, -1, " Starting ...", kit::attr::kActivity);
    kit::refresh();
    g_title_open = true;
    return;
  }
  // If the box was not opened, no key is awaited and the main screen is drawn at once.
  if (g_title_open) {
    const int row = box.inner_rows() - 2;
    box.clear_row(row);
    box.write(row, -1, kContinue, kit::attr::kInverse);
    kit::refresh();
    kit::read_key();
    // The window is hidden but kept in its slot, so opening the title again reuses it.
    box.hide();
    g_title_open = false;
  }
  draw_main_screen();
  // From here on UI_set_colour redraws the main screen too. The status panel is not drawn by this
  // function; that takes a call to UI_status.
  g_main_drawn = true;
  kit::refresh();
}

Status UI_init_help(const std::string& name) {
  return kit::load_help(kit::data_file_path(name));
}

Status UI_init_choices(const std::string& name) {
  return kit::load_choices(kit::data_file_path(name));
}

// If the window already exists, ensure leaves its place and title as they are, and only
// accept_past_last is set again.
void UI_default_form1() {
  kit::Window& w = ensure(windows().form1, {.top = 2,
                                            .left = 0,
                                            .rows = kit::kScreenRows - 2,
                                            .cols = kit::kScreenCols,
                                            .border = true,
                                            .title = kDefaultFormTitle,
                                            .attr = kit::attr::kNormal});
  w.accept_past_last = false;
}

void UI_default_form2() {
  kit::Window& w = ensure(windows().form2, {.top = 5,
                                            .left = 25,
                                            .rows = 7,
                                            .cols = 40,
                                            .border = true,
                                            .title = kDefaultFormTitle,
                                            .attr = kit::attr::kNormal});
  w.accept_past_last = true;
}

// Goes through the default set-up only when the window is missing, so an accept_past_last value
// changed by a form survives later calls.
kit::Window& form_window1() {
  if (!windows().form1) UI_default_form1();
  return *windows().form1;
}

kit::Window& form_window2() {
  if (!windows().form2) UI_default_form2();
  return *windows().form2;
}

Status UI_init_report(const ReportBufferMaker& make) {
  detail::ShellWindows& w = windows();
  try {
    w.report_buffer = make ? make() : std::make_unique<kit::TextBuffer>(kReportLines, kReportWidth);
  } catch (const std::bad_alloc&) {
    w.report_buffer.reset();
    UI_attention("Not enough memory.", "UI_init_report()");
    return kNoMemory;
  }
  ensure(w.report, {.top = 2,
                    .left = 0,
                    .rows = kit::kScreenRows - 2,
                    .cols = kit::kScreenCols,
                    .border = true,
                    .title = " REPORT WINDOW ",
                    .attr = kit::attr::kNormal});
  return kOk;
}

kit::TextBuffer& report_buffer() {
  if (!windows().report_buffer) UI_init_report();
  return *windows().report_buffer;
}

kit::Window& report_window() {
  if (!windows().report) UI_init_report();
  return *windows().report;
}

}  // namespace screen
