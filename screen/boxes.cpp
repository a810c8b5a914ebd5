#include "screen/boxes.h"

#include <algorithm>

#include <time.h>

#include "kit/help.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/screen.h"
#include "screen/windows.h"

namespace screen {
namespace {

using detail::ensure;
using detail::windows;

constexpr const char* kContinue = " <<  Press ANY KEY to Continue  >> ";

struct IndicatorLook {
  const char* label;
  int attr;
};

IndicatorLook look_of(IndicatorKind kind) {
  switch (kind) {
    case IndicatorKind::Form:
      return {"FORM", kit::attr::kFormIndicator};
    case IndicatorKind::Menu:
      return {"MENU", kit::attr::kInverse};
    case IndicatorKind::Disk:
      return {"DISK", kit::attr::kActivity};
    case IndicatorKind::Comm:
      return {"COMM", kit::attr::kActivity};
    case IndicatorKind::Look:
      return {"LOOK", kit::attr::kAlert};
    case IndicatorKind::Print:
      return {"PRNT", kit::attr::kActivity};
    case IndicatorKind::View:
      return {"VIEW", kit::attr::kAlert};
    case IndicatorKind::PleaseWait:
      break;
  }
  return {"", kit::attr::kNormal};
}

kit::WindowSpec box_spec(const char* title) {
  return {.top = kMessageBox.top,
          .left = kMessageBox.left,
          .rows = kMessageBox.rows,
          .cols = kMessageBox.cols,
          .border = true,
          .title = title,
          .attr = kit::attr::kNormal};
}

kit::Window& attention_box() {
  return ensure(windows().attention, box_spec(" A T T E N T I O N ! "));
}
kit::Window& advise_box() {
  return ensure(windows().advise, box_spec(" P L E A S E   A D V I S E "));
}
kit::Window& wait_box() {
  return ensure(windows().wait, box_spec(" P L E A S E   W A I T "));
}

kit::Window& indicator_window(IndicatorKind kind) {
  const int index = static_cast<int>(kind);
  std::unique_ptr<kit::Window>& slot = windows().indicators[index];
  if (!slot) {
    const IndicatorLook look = look_of(kind);
    slot = std::make_unique<kit::Window>(kit::WindowSpec{.top = 0,
                                                         .left = 76,
                                                         .rows = 1,
                                                         .cols = 4,
                                                         .border = false,
                                                         .title = "",
                                                         .attr = look.attr});
    slot->write(0, 0, look.label);
  }
  return *slot;
}

void sleep_ticks(int ticks) {
  // One tick of the PC system timer: 65536 / 1193182 s, about 54.9 ms.
  const long long ns = 54925494LL * ticks;
  timespec t{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
  while (nanosleep(&t, &t) != 0) {
  }
}

void (*g_tick_wait)(int) = sleep_ticks;

}  // namespace

namespace detail {

void grow_box(kit::Window& box, const Rect& final_place) {
  const GrowSteps steps = grow_steps(kGrowStart, final_place);
  for (int i = 0; i < 4; ++i) {
    const Rect& r = steps.step[i];
    box.place(r.top, r.left, r.rows, r.cols);
    box.show();
    kit::refresh();
    if (i < 3) wait_ticks(1);
  }
}

void repaint_indicators() {
  for (int i = 0; i < 9; ++i) {
    std::unique_ptr<kit::Window>& slot = windows().indicators[i];
    if (!slot) continue;
    const IndicatorLook look = look_of(static_cast<IndicatorKind>(i));
    slot->set_attr(look.attr);
    slot->write(0, 0, look.label);
  }
}

}  // namespace detail

std::vector<std::string> wrap_text(std::string_view text, int width) {
  std::vector<std::string> rows;
  const auto w = static_cast<std::size_t>(std::max(width, 1));
  while (text.size() > w) {
    std::size_t cut = text.rfind(' ', w);
    if (cut == std::string_view::npos || cut == 0) cut = w;
    rows.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  if (!text.empty() || rows.empty()) rows.emplace_back(text);
  return rows;
}

GrowSteps grow_steps(const Rect& start, const Rect& final_place) {
  // Each of the four values moves by the integer quarter (rounded toward zero) of its way.
  const Rect quarter{(final_place.top - start.top) / 4, (final_place.left - start.left) / 4,
                     (final_place.rows - start.rows) / 4, (final_place.cols - start.cols) / 4};
  auto plus = [&](int n) {
    return Rect{start.top + n * quarter.top, start.left + n * quarter.left,
                start.rows + n * quarter.rows, start.cols + n * quarter.cols};
  };
  return {{start, plus(1), plus(2), final_place}};
}

void set_tick_wait(void (*wait)(int ticks)) {
  g_tick_wait = wait != nullptr ? wait : sleep_ticks;
}
void wait_ticks(int ticks) {
  g_tick_wait(ticks);
}

void UI_init_indicators() {
  for (IndicatorKind kind :
       {IndicatorKind::Form, IndicatorKind::Menu, IndicatorKind::Disk, IndicatorKind::Comm,
        IndicatorKind::Look, IndicatorKind::Print, IndicatorKind::View}) {
    indicator_window(kind);
  }
  attention_box();
  advise_box();
  wait_box();
}

void UI_indicator(IndicatorKind kind, bool on, std::string_view text) {
  if (kind == IndicatorKind::PleaseWait) {
    kit::Window& box = wait_box();
    if (on) {
      detail::grow_box(box, kMessageBox);
      // The text on row 2; one too long for the box (a long device name) goes on over row 3.
      int row = 2;
      for (const std::string& part : wrap_text(text, box.inner_cols())) {
        if (row > 3) break;
        box.write(row++, -1, part, kit::attr::kAlert);
      }
    } else {
      box.hide();
    }
    kit::refresh();
    return;
  }
  kit::Window& w = indicator_window(kind);
  if (on) {
    w.show();
  } else {
    w.hide();
  }
  kit::refresh();
}

bool indicator_shown(IndicatorKind kind) {
  if (kind == IndicatorKind::PleaseWait) return windows().wait && windows().wait->shown();
  const std::unique_ptr<kit::Window>& slot = windows().indicators[static_cast<int>(kind)];
  return slot && slot->shown();
}

void UI_attention(std::string_view line1, std::string_view line2, std::string_view line3) {
  const bool look_was_shown = indicator_shown(IndicatorKind::Look);
  Indicator look(IndicatorKind::Look);
  kit::Window& box = attention_box();
  detail::grow_box(box, kMessageBox);
  // Line 1 on row 2, line 2 on row 3 and line 3 (when there is one) on row 4; a line too long
  // for the box goes on over the free rows below it, up to the row above the prompt.
  const int last_free = box.inner_rows() - 3;
  const std::string_view lines[] = {line1, line2, line3};
  int row = 2;
  for (int i = 0; i < 3; ++i) {
    row = std::max(row, 2 + i);  // line i starts on row 2 + i at the earliest
    for (const std::string& part : wrap_text(lines[i], box.inner_cols())) {
      if (row > last_free) break;
      box.write(row++, -1, part, kit::attr::kAlert);
    }
  }
  box.write(box.inner_rows() - 2, -1, kContinue, kit::attr::kInverse);
  kit::refresh();
  // Only a key pressed once the message shows may close it.
  kit::flush_typeahead();
  kit::read_key();
  box.hide();
  // The box and LOOK go in one redraw, so that whoever sees the box gone sees all of it.
  if (look_was_shown) kit::refresh();
}

bool UI_advise(std::string_view question) {
  const bool look_was_shown = indicator_shown(IndicatorKind::Look);
  Indicator look(IndicatorKind::Look);
  kit::Window& box = advise_box();
  detail::grow_box(box, kMessageBox);
  // The question on row 2; one too long for the box goes on over row 3, above the choice.
  int row = 2;
  for (const std::string& part : wrap_text(question, box.inner_cols())) {
    if (row > 4) break;
    box.write(row++, -1, part, kit::attr::kAlert);
  }
  kit::refresh();
  // A small bar inside the box: "Cancel", and "OK" nine columns to its right.
  kit::MenuBar<> choice;
  choice.items.resize(2);
  choice.items[0].text = "Cancel";
  choice.items[0].help = "*CANCEL";
  choice.items[0].col = 1;
  choice.items[1].text = "OK";
  choice.items[1].help = "*CONTINUE";
  choice.items[1].col = 10;
  for (kit::MenuItem<>& item : choice.items) item.description = " ";
  choice.esc_leaves = false;
  choice.top = 11;
  choice.left = 32;
  choice.rows = 3;
  choice.cols = 14;
  choice.border = true;
  // Only keys pressed once the question shows may answer it.
  kit::flush_typeahead();
  const int chosen = kit::choose_from_bar(choice, 0);
  box.hide();
  if (look_was_shown) kit::refresh();
  return chosen == 1;
}

Indicator::Indicator(IndicatorKind kind) : kind_(kind) {
  was_shown_ = indicator_shown(kind);
  UI_indicator(kind, true);
}

Indicator::~Indicator() {
  if (!was_shown_) UI_indicator(kind_, false);
}

PleaseWait::PleaseWait(std::string_view text) {
  UI_indicator(IndicatorKind::PleaseWait, true, text);
}
PleaseWait::~PleaseWait() {
  UI_indicator(IndicatorKind::PleaseWait, false);
}

void PleaseWait::line(int row, std::string_view text, int attr) {
  kit::Window& box = wait_box();
  box.clear_row(row);
  box.write(row, -1, text, attr < 0 ? kit::attr::kAlert : attr);
  kit::refresh();
}

}  // namespace screen
