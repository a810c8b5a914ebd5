#include "screen/dialog.h"

#include "kit/keys.h"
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
  if (ws_) UI_status(*ws_);
}

// Any key typed meanwhile but Esc is dropped, as it would be once the work ends.
bool ScreenDialog::cancel_requested() {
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
