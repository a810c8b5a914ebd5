#include "link/ui/transfer_menu.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "kit/keys.h"
#include "kit/screen.h"
#include "link/transfer_commands.h"
#include "screen/boxes.h"
#include "screen/screen.h"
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

// The terminal's size now; false when it cannot be told.
bool terminal_size(int& rows, int& cols) {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

// The shell's boxes behind the commands' TransferUi, for one command.
class Screen {
 public:
  Screen() { terminal_size(rows_, cols_); }

  // A transfer reads no keys but Esc for minutes on end. A terminal that changes its size
  // meanwhile loses what it showed, so the whole screen is drawn again as soon as it is big
  // enough, not only once the transfer has ended.
  void follow_size() {
    int rows = 0, cols = 0;
    if (!terminal_size(rows, cols) || (rows == rows_ && cols == cols_)) return;
    rows_ = rows;
    cols_ = cols;
    if (rows >= kit::kScreenRows && cols >= kit::kScreenCols) {
      kit::redraw_all();
      kit::refresh();
    }
  }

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
        .status_panel = [] { screen::UI_status(); },
        .panel_note =
            [](std::string_view text) {
              kit::Window& w = screen::main_window();
              w.clear_row(screen::kPanelBottom);
              w.write(screen::kPanelBottom, -1, text.substr(0, kit::kScreenCols - 2));
              kit::refresh();
            },
        .comm_indicator = [](bool on) { screen::UI_indicator(screen::IndicatorKind::Comm, on); },
        .cancel_requested =
            [this] {
              follow_size();
              return stop_asked();
            },
    };
  }

 private:
  std::optional<screen::PleaseWait> wait_;
  int rows_ = 0;
  int cols_ = 0;
};

template <int (*command)(const TransferSetup&, const TransferUi&)>
int on_screen(const TransferSetup& setup) {
  Screen screen;
  return command(setup, screen.ui());
}

}  // namespace

int upload_command(const TransferSetup& setup) {
  return on_screen<comm::upload_command>(setup);
}
int dl_verify_command(const TransferSetup& setup) {
  return on_screen<comm::dl_verify_command>(setup);
}
int download_command(const TransferSetup& setup) {
  return on_screen<comm::download_command>(setup);
}
int verify_command(const TransferSetup& setup) {
  return on_screen<comm::verify_command>(setup);
}

}  // namespace comm::ui
