// The dialog of base/dialog.h on the screen: the ATTENTION and PLEASE ADVISE boxes, the trace
// buffer, the PLEASE WAIT box with a transfer's progress in it, the indicators, the status
// panel and the kit's keyboard. Every command on the screen makes one for its run:
//
//   screen::ScreenDialog dialog(ws);
//   return comm::download_command(ws, setup, dialog);
//
// status_changed() draws the status panel from the workspace the dialog was made with; one
// made without a workspace (for work that changes nothing the panel shows: a report, the
// passes of a form over a copy) draws nothing.
//
// Inside the PLEASE WAIT box, progress shows a bar, the bytes done of the total, the time
// left and how to stop; cancel_requested() looks at the keys typed meanwhile, and Esc asks
// kStopQuestion (OK stops; any other key is dropped).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/dialog.h"
#include "link/progress.h"
#include "link/workspace.h"
#include "screen/boxes.h"

namespace screen {

constexpr const char* kStopQuestion = "Stop the transfer?";
constexpr const char* kStopHint = "Esc stops the transfer.";

// Inside rows of the PLEASE WAIT box for the progress, under its text on row 2.
constexpr int kBarRow = 4;
constexpr int kCountRow = 5;
constexpr int kTimeRow = 6;
constexpr int kStopRow = 7;

// The screen's indicator for each of the dialog's.
IndicatorKind indicator_kind(base::Indicator kind);

class ScreenDialog final : public base::Dialog {
 public:
  ScreenDialog() = default;
  explicit ScreenDialog(const comm::Workspace& ws) : ws_(&ws) {}

  void attention(std::string_view message, std::string_view second,
                 std::string_view words) override;
  bool advise(std::string_view question) override;
  void trace(std::string_view line) override;
  void progress(std::uint32_t done, std::uint32_t total) override;
  void indicator(base::Indicator kind, bool on) override;
  void status_changed() override;
  bool cancel_requested() override;
  bool key_pressed() override;
  int read_key() override;

  // The PLEASE WAIT box with the text `text` says `hint` on its last progress row: how to end
  // a test that runs until the user stops it ("Press any key to stop").
  void wait_hint(std::string_view text, std::string_view hint) {
    hint_for_ = text;
    hint_ = hint;
  }

 protected:
  void wait_begin(std::string_view text) override;
  void wait_end() override;

 private:
  const comm::Workspace* ws_ = nullptr;  // whose state the status panel shows
  std::optional<PleaseWait> wait_;
  // Measures the rate from the box's coming up, and says when a redraw is due.
  std::optional<comm::ProgressMeter> meter_;
  std::string hint_for_, hint_;
};

}  // namespace screen
