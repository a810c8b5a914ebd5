#include "link/ui/radio_test_menu.h"

#include <optional>
#include <string>

#include "channels/ui/channel_form.h"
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
constexpr int kKeyInsideRows = kKeyRows - 2;

// The KEY TEST window on the screen.
class ScreenKeyWindow final : public KeyWindow {
 public:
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
    for (int row = 0; row < keys_->inner_rows(); ++row) {
      keys_->clear_row(row);
      if (row < static_cast<int>(lines.size())) keys_->write(row, 0, lines[std::size_t(row)]);
    }
    kit::refresh();
  }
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
  return comm::display_command(ws, dialog, model_gate);
}

int key_command(Workspace& ws) {
  screen::ScreenDialog dialog(ws);
  ScreenKeyWindow window;
  return comm::key_command(ws, dialog, window, kKeyInsideRows);
}

int rxtx_command(Workspace& ws, image::Prom* rxtx_prom, bool& rxtx_defined,
                 channels::CtcssTable* ctcss, const std::function<bool()>& model_gate) {
  screen::ScreenDialog dialog(ws);
  const TestChannelForm form = [ctcss, &ws](channels::ChannelFields& fields,
                                            channels::ChannelTable& table,
                                            const radio::Band& band) {
    const screen::Indicator indicator(screen::IndicatorKind::Form);
    return channels::ui::CH_doform(fields, table, kTestChannelCount, ctcss, band,
                                   radio::RD_names(ws.ident), screen::form_window1());
  };
  const ModeBar mode_bar = [](const std::function<int()>& rx, const std::function<int()>& tx) {
    screen::run_rxtx_mode_bar(rx, tx);
  };
  return comm::rxtx_test_command(ws, rxtx_prom, rxtx_defined, ctcss, dialog, form, mode_bar,
                                 model_gate);
}

}  // namespace comm::ui
