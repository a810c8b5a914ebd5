#include "link/ui/radio_test_menu.h"

#include <optional>
#include <string>

#include "channels/ui/channel_form.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "kit/window.h"
#include "link/radio_tests.h"
#include "link/rxtx_test.h"
#include "radio/ident_state.h"
#include "screen/boxes.h"
#include "screen/menu_bars.h"
#include "screen/screen.h"
#include "screen/trace.h"

namespace comm::ui {
namespace {

// The KEY TEST window: screen rows 2 to 22, 80 columns, bordered.
constexpr int kKeyTop = 2;
constexpr int kKeyRows = 21;
constexpr int kKeyInsideRows = kKeyRows - 2;
// The tests that run until the user stops them say how: the KEY TEST window on its last inside
// row (the reports keep the rows above it), the display test's PLEASE WAIT box on the row its
// prompt would take.
constexpr const char* kStopHint = "Press any key to stop";
constexpr int kKeyReportRows = kKeyInsideRows - 1;
constexpr int kWaitHintRow = screen::kMessageBox.rows - 4;

// The shell's boxes and the KEY TEST window behind the tests' RadioTestUi, for one command.
// `stop_hint_for`: the PLEASE WAIT text of a sequence whose box says how to stop it.
class Screen {
 public:
  explicit Screen(std::string_view stop_hint_for = {}) : stop_hint_for_(stop_hint_for) {}

  RadioTestUi ui() {
    return {
        .attention = [](std::string_view message, std::string_view second,
                        std::string_view words) { screen::UI_attention(message, second, words); },
        .advise = [](std::string_view question) { return screen::UI_advise(question); },
        .trace = [](std::string_view line) { screen::set_trace(line); },
        .wait_begin =
            [this](std::string_view text) {
              wait_.emplace(text);
              if (!stop_hint_for_.empty() && text == stop_hint_for_)
                wait_->line(kWaitHintRow, kStopHint, kit::attr::kInverse);
            },
        .wait_end = [this] { wait_.reset(); },
        .comm_indicator = [](bool on) { screen::UI_indicator(screen::IndicatorKind::Comm, on); },
        .key_pressed = [] { return kit::key_waiting(); },
        .take_key = [] { kit::read_key(); },
        .key_window = [this](const std::vector<std::string>& lines) { draw_keys(lines); },
        .key_window_close = [this] { keys_.reset(); },
    };
  }

 private:
  void draw_keys(const std::vector<std::string>& lines) {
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
      keys_->clear_row(row);
      if (row < static_cast<int>(lines.size())) keys_->write(row, 0, lines[std::size_t(row)]);
    }
    keys_->write(kKeyReportRows, -1, kStopHint, kit::attr::kInverse);
    kit::refresh();
  }

  std::string_view stop_hint_for_;
  std::optional<screen::PleaseWait> wait_;
  std::optional<kit::Window> keys_;
};

}  // namespace

int mute_command(Link* link) {
  Screen screen;
  return comm::mute_command(link, true, screen.ui());
}

int unmute_command(Link* link) {
  Screen screen;
  return comm::mute_command(link, false, screen.ui());
}

int beep_command(Link* link) {
  Screen screen;
  return comm::beep_command(link, screen.ui());
}

int dtmf_command(Link* link) {
  Screen screen;
  return comm::dtmf_command(link, screen.ui());
}

int lamp_command(Link* link, const std::function<bool()>& model_gate) {
  Screen screen;
  return comm::lamp_command(link, screen.ui(), model_gate);
}

int display_command(Link* link, const std::function<bool()>& model_gate) {
  Screen screen(kDisplayWait);
  return comm::display_command(link, screen.ui(), model_gate);
}

int key_command(Link* link) {
  Screen screen;
  return comm::key_command(link, screen.ui(), kKeyReportRows);
}

int rxtx_command(Link* link, image::Prom* rxtx_prom, bool& rxtx_defined,
                 channels::CtcssTable* ctcss, const std::function<bool()>& model_gate) {
  Screen screen;
  std::string note;  // what the RX/TX Mode bar's line says the radio is doing
  const RxTxTestUi ui{
      .talk = screen.ui(),
      .channel_form =
          [ctcss](channels::ChannelFields& fields, channels::ChannelTable& table,
                  const radio::Band& band) {
            const screen::Indicator form(screen::IndicatorKind::Form);
            return channels::ui::CH_doform(fields, table, kTestChannelCount, ctcss, band,
                                           radio::RD_names(), screen::form_window1());
          },
      .mode_bar = [&note](
                      const std::function<int()>& rx,
                      const std::function<int()>& tx) { screen::run_rxtx_mode_bar(rx, tx, &note); },
      .mode_note = [&note](std::string_view text) { note = text; },
  };
  return comm::rxtx_test_command(link, rxtx_prom, rxtx_defined, ctcss, ui, model_gate);
}

}  // namespace comm::ui
