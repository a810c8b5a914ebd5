/*
 * Leaves at once when quit_question gives no question; otherwise a refusal in UI_advise returns
 * kToTop.
 */
#include "shell/quit.h"

#include "shell/boxes.h"
#include "shell/menu_tree.h"

namespace shell {

int UI_quit() {
  const std::optional<std::string_view> question = quit_question(image::change_flags());
  if (!question) return kLeave;
  return UI_advise(*question) ? kLeave : kToTop;
}

}  // namespace shell
