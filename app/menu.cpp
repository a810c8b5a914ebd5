#include "app/menu.h"

#include <string>

#include "screen/boxes.h"

namespace app {

int not_yet_implemented() {
  screen::UI_attention(kNotYetImplemented, "");
  return kStay;
}

int model_table_command() {
  screen::UI_attention(kNotYetImplemented, "");
  return kStay;
}

Handler handler_for(const HandlerTable& handlers, Command command) {
  auto it = handlers.find(command);
  if (it == handlers.end() || !it->second) return not_yet_implemented;
  return it->second;
}

kit::MenuTree kit_tree(const MenuTree& tree, const HandlerTable& handlers) {
  kit::MenuTree out;
  for (const MenuBarSpec& bar : tree.bars) {
    kit::MenuBar kbar;
    kbar.title = std::string(bar.title);
    kbar.esc_goes_back = bar.esc_leaves;
    for (const MenuItemSpec& item : bar.items) {
      kit::MenuItem k;
      k.text = std::string(item.text);
      k.description = std::string(item.description);
      k.help = std::string(item.help);
      k.submenu = item.submenu;
      if (item.submenu < 0) k.action = handler_for(handlers, item.command);
      kbar.items.push_back(std::move(k));
    }
    out.bars.push_back(std::move(kbar));
  }
  return out;
}

void UI_main_menu(bool model_table, const HandlerTable& handlers) {
  screen::Indicator menu(screen::IndicatorKind::Menu);
  kit::MenuTree tree = kit_tree(main_menu_tree(model_table), handlers);
  // The top bar ignores Esc, so only a handler's kLeave ends the tree; a code that climbs
  // past the top bar just lands there again.
  while (kit::run_menu(tree) != kLeave) {
  }
}

int run_bar(const MenuBarSpec& bar, const HandlerTable& handlers) {
  screen::Indicator menu(screen::IndicatorKind::Menu);
  MenuTree tree;
  tree.bars.push_back(bar);
  tree.bars.front().esc_leaves = true;
  kit::MenuTree ktree = kit_tree(tree, handlers);
  return kit::run_menu(ktree);
}

int run_disposition_bar(Handler browse, Handler print, Handler file) {
  return run_bar(disposition_bar(), {{Command::Browse, std::move(browse)},
                                     {Command::Print, std::move(print)},
                                     {Command::ReportFile, std::move(file)}});
}

int run_rxtx_mode_bar(Handler rx, Handler tx) {
  return run_bar(rxtx_mode_bar(),
                 {{Command::RxMode, std::move(rx)}, {Command::TxMode, std::move(tx)}});
}

}  // namespace app
