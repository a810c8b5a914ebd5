#include "link/ui/transfer_menu.h"

#include <optional>
#include <string>

#include "kit/keys.h"
#include "link/transfer_commands.h"
#include "screen/boxes.h"
#include "screen/status_panel.h"
#include "screen/trace.h"

namespace comm::ui {
namespace {

// Inside rows of the PLEASE WAIT box for the progress, under its text on row 2.
constexpr int kBarRow = 4;
constexpr int kCountRow = 5;
constexpr int kTimeRow = 6;
constexpr int kStopRow = 7;  // how to stop it, once the transfer runs

// A look at the keyboard while a transfer runs: Esc asks whether to stop it. Any other key
// typed meanwhile is dropped, as it would be once the transfer ends.
bool stop_asked() {
  while (kit::key_waiting()) {
    if (kit::read_key() == kit::key::kEsc) return screen::UI_advise(kStopQuestion);
  }
  return false;
}

// The shell's boxes behind the commands' TransferUi, for one command.
class Screen {
 public:
  explicit Screen(const Workspace& ws) : ws_(ws) {}
  TransferUi ui() {
    return {
        .attention = [](std::string_view message, std::string_view second,
                        std::string_view words) { screen::UI_attention(message, second, words); },
        .advise = [](std::string_view question) { return screen::UI_advise(question); },
        .trace = [](std::string_view line) { screen::set_trace(line); },
        .wait_begin = [this](std::string_view text) { wait_.emplace(text); },
        .wait_progress =
            [this](const ProgressLines& lines) {
              if (!wait_) return;
              wait_->line(kBarRow, lines.bar);
              wait_->line(kCountRow, lines.count);
              wait_->line(kTimeRow, lines.time_left);
              wait_->line(kStopRow, "Esc stops the transfer.");
            },
        .wait_end = [this] { wait_.reset(); },
        .status_panel = [this] { screen::UI_status(ws_); },
        .comm_indicator = [](bool on) { screen::UI_indicator(screen::IndicatorKind::Comm, on); },
        .cancel_requested = stop_asked,
    };
  }

 private:
  const Workspace& ws_;
  std::optional<screen::PleaseWait> wait_;
};

template <int (*command)(Workspace&, const TransferSetup&, const TransferUi&)>
int on_screen(Workspace& ws, const TransferSetup& setup) {
  Screen screen(ws);
  return command(ws, setup, screen.ui());
}

}  // namespace

int upload_command(Workspace& ws, const TransferSetup& setup) {
  return on_screen<comm::upload_command>(ws, setup);
}
int dl_verify_command(Workspace& ws, const TransferSetup& setup) {
  return on_screen<comm::dl_verify_command>(ws, setup);
}
int download_command(Workspace& ws, const TransferSetup& setup) {
  return on_screen<comm::download_command>(ws, setup);
}
int verify_command(Workspace& ws, const TransferSetup& setup) {
  return on_screen<comm::verify_command>(ws, setup);
}

}  // namespace comm::ui
