/*
 * Gives each radio test a ScreenDialog on the workspace for the length of one call and hands back
 * the menu code its command in comm returns. The key test also gets a window that opens at its
 * first draw, and the RX-TX test gets two callbacks that put its form and its mode bar on the
 * screen. No object made here outlives the call.
 */
#include "link/ui/radio_test_menu.h"

#include <optional>
#include <string>

#include "kit/screen.h"
#include "kit/window.h"
#include "link/radio_tests.h"
#include "link/rxtx_test.h"
#include "radio/ident_state.h"
#include "screen/boxes.h"
#include "screen/dialog.h"
#include "screen/menu_bars.h"
#include "screen/screen.h"

namespace comm::ui {
namespace {

// The KEY TEST window: screen rows 2 to 22, 80 columns, bordered.
constexpr int kKeyTop = 2;
constexpr int kKeyRows = 21;
// The border takes the top and bottom rows, which leaves 21 - 2 = 19 inside, numbered 0 to 18.
constexpr int kKeyInsideRows = kKeyRows - 2;
// The tests that run until the user stops them say how: the KEY TEST window on its last inside
// row (the reports keep the rows above it), the display test's PLEASE WAIT box on the row a
// transfer says how to stop it.
constexpr const char* kAnyKeyStops = "Press any key to stop";
// 19 - 1 = 18 rows, 0 to 17; the same number is then the index of the row for the key hint.
constexpr int kKeyReportRows = kKeyInsideRows - 1;

// The KEY TEST window on the screen.
class ScreenKeyWindow final : public KeyWindow {
 public:
  // The first call, or the first after close, makes the window and later ones reuse it. Lines
  // beyond the first 18 are dropped, which is why key_command passes that limit to the test.
  void draw(const std::vector<std::string>& lines) override {
    if (!keys_) {
      keys_.emplace(kit::WindowSpec{.top = kKeyTop,
                                    .left = 0,
                                    .rows = kKeyRows,
                                    .cols = 80,
                                    .border = true,
                                    .title = " KEY TEST ",
                                    .attr = kit::attr::kNormal});
      keys_->show();
    }
    for (int row = 0; row < kKeyReportRows; ++row) {
      // Cleared even when no line is left for it, so that a shorter report leaves nothing of the
      // last one behind.
      keys_->clear_row(row);
      if (row < static_cast<int>(lines.size())) keys_->write(row, 0, lines[std::size_t(row)]);
    }
    keys_->write(kKeyReportRows, -1, kAnyKeyStops, kit::attr::kInverse);
    kit::refresh();
  }
  // Does nothing when no window is open.
  void close() override { keys_.reset(); }

 private:
  std::optional<kit::Window> keys_;
};

}  // namespace

int mute_command(Workspace& ws) {
  screen::ScreenDialog dialog(ws);
  return comm::mute_command(ws, true, dialog);
}

int unmute_command(Workspace& ws) {
  screen::ScreenDialog dialog(ws);
  return comm::mute_command(ws, false, dialog);
}

int beep_command(Workspace& ws) {
  screen::ScreenDialog dialog(ws);
  return comm::beep_command(ws, dialog);
}

int dtmf_command(Workspace& ws) {
  screen::ScreenDialog dialog(ws);
  return comm::dtmf_command(ws, dialog);
}

int lamp_command(Workspace& ws, const std::function<bool()>& model_gate) {
  screen::ScreenDialog dialog(ws);
  return comm::lamp_command(ws, dialog, model_gate);
}

int display_command(Workspace& ws, const std::function<bool()>& model_gate) {
  screen::ScreenDialog dialog(ws);
  dialog.wait_hint(kDisplayWait, kAnyKeyStops);
  return comm::display_command(ws, dialog, model_gate);
}

int key_command(Workspace& ws) {
  screen::ScreenDialog dialog(ws);
  ScreenKeyWindow window;
  return comm::key_command(ws, dialog, window, kKeyReportRows);
}

int rxtx_command(Workspace& ws, image::Prom* rxtx_prom, bool& rxtx_defined,
                 channels::CtcssTable* ctcss, const TestChannelForm& channel_form,
                 const std::function<bool()>& model_gate) {
  screen::ScreenDialog dialog(ws);
  // Holds channel_form by reference, so no copy of this lambda may be called after rxtx_command
  // returns.
  const TestChannelForm form = [&channel_form](channels::ChannelFields& fields,
                                               channels::ChannelTable& table,
                                               const radio::Band& band) {
    // Named so that it lasts until the form returns; a temporary would be gone before the form
    // ran.
    const screen::Indicator indicator(screen::IndicatorKind::Form);
    return channel_form(fields, table, band);
  };
  const ModeBar mode_bar = [](const std::function<int()>& rx, const std::function<int()>& tx,
                              const std::string& note) {
    screen::run_rxtx_mode_bar(rx, tx, &note);
  };
  return comm::rxtx_test_command(ws, rxtx_prom, rxtx_defined, ctcss, dialog, form, mode_bar,
                                 model_gate);
}

}  // namespace comm::ui
