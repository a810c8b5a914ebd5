// The windows the shell owns, made on first use after the screen starts and all released
// together when it ends (a window cannot outlive the screen it is drawn on).
#pragma once

#include <memory>

#include "kit/text_buffer.h"
#include "kit/window.h"
#include "screen/boxes.h"

namespace screen::detail {

struct ShellWindows {
  std::unique_ptr<kit::Window> main;
  std::unique_ptr<kit::Window> title;
  std::unique_ptr<kit::Window> attention;
  std::unique_ptr<kit::Window> advise;
  std::unique_ptr<kit::Window> wait;
  std::unique_ptr<kit::Window> indicators[9];  // by IndicatorKind; 1 and 2 unused
  std::unique_ptr<kit::Window> form1;
  std::unique_ptr<kit::Window> form2;
  std::unique_ptr<kit::Window> report;
  std::unique_ptr<kit::TextBuffer> report_buffer;
};

ShellWindows& windows();
// Makes `slot` from `layout` when it is empty, and returns it.
kit::Window& ensure(std::unique_ptr<kit::Window>& slot, const kit::WindowSpec& layout);
// Shows `box` growing from the 5 x 5 start to `final_place`, one tick per step; it stays shown
// there, blank inside, for the caller to write on.
void grow_box(kit::Window& box, const Rect& final_place);
// Draws the indicator windows made so far again in the active attribute table.
void repaint_indicators();

}  // namespace screen::detail
