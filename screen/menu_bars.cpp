#include "screen/menu_bars.h"

#include "screen/boxes.h"

namespace screen {
namespace {

// A bar run as a tree of its own: Esc on it leaves it, and a code that climbs past it too.
template <class Command, class Run>
int run_alone(const kit::MenuBar<Command>& bar, Run run) {
  // Must outlive the run_menu call below, so that the indicator stays up while handlers run as
  // well.
  Indicator menu(IndicatorKind::Menu);
  const kit::MenuTree<Command> tree{{bar}};
  return kit::run_menu(tree, run);
}

// A handler that tests false is not called, and its item answers kStay.
int call(const kit::MenuAction& handler) {
  return handler ? handler() : kit::menu_code::kStay;
}

}  // namespace

// The table is built on the first call and shared by later ones, so the reference stays good while
// the program runs.
const kit::MenuBar<Disposition>& disposition_bar() {
  using enum Disposition;
  // clang-format off
  static const kit::MenuBar<Disposition> bar{.title = "Disposition:", .items = {
      {.text = "Browse", .description = "Use scroll keys to view report in window, then <ESC> to exit.", .help = "*REP-BROWSE", .command = Browse},
      {.text = "Print",  .description = "Print to printer on prn:",                                       .help = "*REP-PRINT",  .command = Print},
      {.text = "File",   .description = "Print to a specified disk file.",                                .help = "*REP-FILE",   .command = File},
  }};
  // clang-format on
  return bar;
}

const kit::MenuBar<RxTxMode>& rxtx_mode_bar() {
  using enum RxTxMode;
  // clang-format off
  static const kit::MenuBar<RxTxMode> bar{.title = "RX/TX Mode:", .items = {
      {.text = "RX", .description = "Switch radio into receive mode.",  .help = "*TSTRX", .command = Rx},
      {.text = "TX", .description = "Switch radio into transmit mode.", .help = "*TSTRX", .command = Tx},
  }};
  // clang-format on
  return bar;
}

int run_disposition_bar(kit::MenuAction browse, kit::MenuAction print, kit::MenuAction file) {
  return run_alone(disposition_bar(), [&](Disposition d) {
    switch (d) {
      case Disposition::Browse:
        return call(browse);
      case Disposition::Print:
        return call(print);
      case Disposition::File:
        return call(file);
    }
    // Each enumerator returns from the switch, so this only gives a result for a value outside the
    // enum.
    return kit::menu_code::kStay;
  });
}

int run_rxtx_mode_bar(kit::MenuAction rx, kit::MenuAction tx, const std::string* note) {
  kit::MenuBar<RxTxMode> bar = rxtx_mode_bar();
  bar.note = note;
  return run_alone(bar, [&](RxTxMode m) { return call(m == RxTxMode::Rx ? rx : tx); });
}

}  // namespace screen
