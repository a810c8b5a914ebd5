// The two small bars other commands run on their own: the report Disposition bar (Browse,
// Print, File) and the RX/TX Mode bar (RX, TX). Each runs with the MENU indicator up until the
// user leaves it with Esc or a handler returns kLeave, and is released when it returns.
//
//   screen::run_disposition_bar([&] { return browse(buffer); }, [&] { return print(buffer); },
//                               [&] { return to_file(buffer); });
#pragma once

#include <string>

#include "kit/menu.h"

namespace screen {

// What each item of the two bars runs.
enum class Disposition { Browse, Print, File };
enum class RxTxMode { Rx, Tx };

// The bars as data; Esc leaves both.
const kit::MenuBar<Disposition>& disposition_bar();
const kit::MenuBar<RxTxMode>& rxtx_mode_bar();

// Runs the bar, each item calling its handler; returns kLeave when a handler ended it that
// way, 1 when the user left it.
int run_disposition_bar(kit::MenuAction browse, kit::MenuAction print, kit::MenuAction file);
// `note`, when given, is drawn at the right end of the bar's row each time the bar is drawn
// ("TRANSMITTING on 465.0000 MHz" while the radio transmits).
int run_rxtx_mode_bar(kit::MenuAction rx, kit::MenuAction tx, const std::string* note = nullptr);

}  // namespace screen
