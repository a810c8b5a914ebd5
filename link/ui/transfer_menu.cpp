#include "link/ui/transfer_menu.h"

#include <optional>
#include <string>

#include "image/file_name.h"
#include "kit/data_files.h"
#include "link/transfer_commands.h"
#include "shell/boxes.h"
#include "shell/run.h"
#include "shell/status_panel.h"
#include "shell/trace.h"

namespace comm::ui {
namespace {

// Inside rows of the PLEASE WAIT box for the progress, under its text on row 2.
constexpr int kBarRow = 4;
constexpr int kCountRow = 5;
constexpr int kTimeRow = 6;

// The shell's boxes behind the commands' TransferUi, for one command.
class Screen {
 public:
  TransferUi ui() {
    return {
        .attention = [](std::string_view message,
                        std::string_view second) { shell::UI_attention(message, second); },
        .advise = [](std::string_view question) { return shell::UI_advise(question); },
        .trace = [](std::string_view line) { shell::set_trace(line); },
        .wait_begin = [this](std::string_view text) { wait_.emplace(text); },
        .wait_progress =
            [this](const ProgressLines& lines) {
              if (!wait_) return;
              wait_->line(kBarRow, lines.bar);
              wait_->line(kCountRow, lines.count);
              wait_->line(kTimeRow, lines.time_left);
            },
        .wait_end = [this] { wait_.reset(); },
        .status_panel = [] { shell::UI_status(); },
        .comm_indicator = [](bool on) { shell::UI_indicator(shell::IndicatorKind::Comm, on); },
    };
  }

 private:
  std::optional<shell::PleaseWait> wait_;
};

TransferSetup run_setup() {
  shell::RunState& run = shell::the_run();
  return {.link = run.link.get(),
          .configuration = run.configuration.get(),
          .models = run.model_table.get(),
          .defaults_file = kit::data_file_path(image::kDefaultsFileName)};
}

template <int (*command)(const TransferSetup&, const TransferUi&)>
int on_screen() {
  Screen screen;
  return command(run_setup(), screen.ui());
}

}  // namespace

int upload_command() {
  return on_screen<comm::upload_command>();
}
int dl_verify_command() {
  return on_screen<comm::dl_verify_command>();
}
int download_command() {
  return on_screen<comm::download_command>();
}
int verify_command() {
  return on_screen<comm::verify_command>();
}

}  // namespace comm::ui
