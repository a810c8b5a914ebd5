/*
 * Leaves at once when quit_question has nothing to ask; otherwise the user's answer picks leaving
 * or the top bar.
 */
#include "app/quit.h"

#include "kit/menu.h"
#include "screen/boxes.h"

namespace app {

int UI_quit(const image::ChangeFlags& flags) {
  const std::optional<std::string_view> question = quit_question(flags);
  if (!question) return kit::menu_code::kLeave;
  return screen::UI_advise(*question) ? kit::menu_code::kLeave : kit::menu_code::kToTop;
}

}  // namespace app
