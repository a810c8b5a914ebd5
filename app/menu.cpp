#include "app/menu.h"

#include "kit/menu.h"
#include "screen/boxes.h"

namespace app {

int not_yet_implemented() {
  screen::UI_attention(kNotYetImplemented, "");
  return kit::menu_code::kStay;
}

int model_table_command() {
  screen::UI_attention(kNotYetImplemented, "");
  return kit::menu_code::kStay;
}

Handler handler_for(const HandlerTable& handlers, Command command) {
  auto it = handlers.find(command);
  if (it == handlers.end() || !it->second) return not_yet_implemented;
  return it->second;
}

void UI_main_menu(bool model_table, const HandlerTable& handlers) {
  screen::Indicator menu(screen::IndicatorKind::Menu);
  const MenuTree tree = main_menu_tree(model_table);
  const auto run = [&handlers](Command command) { return handler_for(handlers, command)(); };
  // The top bar ignores Esc, so only a handler's kLeave ends the tree; a code that climbs
  // past the top bar just lands there again.
  while (kit::run_menu(tree, run) != kit::menu_code::kLeave) {
  }
}

}  // namespace app
