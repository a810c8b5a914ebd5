#include "screen/dialog.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "kit/keys.h"
#include "kit/screen.h"
#include "screen/screen.h"
#include "screen/status_panel.h"
#include "screen/trace.h"

namespace screen {

IndicatorKind indicator_kind(base::Indicator kind) {
  switch (kind) {
    case base::Indicator::Comm:
      return IndicatorKind::Comm;
    case base::Indicator::Disk:
      return IndicatorKind::Disk;
    case base::Indicator::Form:
      return IndicatorKind::Form;
    case base::Indicator::Print:
      return IndicatorKind::Print;
  }
  return IndicatorKind::Comm;
}

void ScreenDialog::attention(std::string_view message, std::string_view second,
                             std::string_view words) {
  UI_attention(message, second, words);
}

bool ScreenDialog::advise(std::string_view question) {
  return UI_advise(question);
}

void ScreenDialog::trace(std::string_view line) {
  set_trace(line);
}

void ScreenDialog::wait_begin(std::string_view text) {
  meter_.emplace(port::real_clock());
  wait_.emplace(text);
  if (!hint_.empty() && text == hint_for_) wait_->line(kStopRow, hint_);
}

void ScreenDialog::wait_end() {
  wait_.reset();
  meter_.reset();
}

void ScreenDialog::progress(std::uint32_t done, std::uint32_t total) {
  if (!wait_ || !meter_ || !meter_->update(done, total)) return;
  const comm::ProgressLines lines = meter_->lines();
  wait_->line(kBarRow, lines.bar);
  wait_->line(kCountRow, lines.count);
  wait_->line(kTimeRow, lines.time_left);
  wait_->line(kStopRow, kStopHint);
}

void ScreenDialog::indicator(base::Indicator kind, bool on) {
  UI_indicator(indicator_kind(kind), on);
}

void ScreenDialog::status_changed() {
  if (!ws_) return;
  UI_status(*ws_);
  if (note_.empty()) return;
  kit::Window& w = main_window();
  w.write(kPanelBottom, -1, std::string_view(note_).substr(0, kit::kScreenCols - 2));
  kit::refresh();
}

namespace {

// The terminal's size now; false when it cannot be told.
bool terminal_size(int& rows, int& cols) {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

}  // namespace

// A terminal that changes its size loses what it showed: drawn whole again once it is big
// enough.
void ScreenDialog::follow_size() {
  int rows = 0, cols = 0;
  if (!terminal_size(rows, cols)) return;
  const bool first = rows_ == 0;
  const bool changed = rows != rows_ || cols != cols_;
  rows_ = rows;
  cols_ = cols;
  if (first || !changed || rows < kit::kScreenRows || cols < kit::kScreenCols) return;
  kit::redraw_all();
  kit::refresh();
}

// Any key typed meanwhile but Esc is dropped, as it would be once the work ends.
bool ScreenDialog::cancel_requested() {
  follow_size();
  while (kit::key_waiting()) {
    if (kit::read_key() == kit::key::kEsc) return UI_advise(kStopQuestion);
  }
  return false;
}

bool ScreenDialog::key_pressed() {
  return kit::key_waiting();
}

int ScreenDialog::read_key() {
  return kit::read_key();
}

}  // namespace screen
