#include "app/quit.h"

#include "app/menu_tree.h"
#include "screen/boxes.h"

namespace app {

int UI_quit() {
  const std::optional<std::string_view> question = quit_question(image::change_flags());
  if (!question) return kLeave;
  return screen::UI_advise(*question) ? kLeave : kToTop;
}

}  // namespace app
