// Quit: the only way out of the menus. It asks before leaving when leaving would abandon work
// that is in neither the disk file nor the radio.
#pragma once

#include <optional>
#include <string_view>

#include "image/change_flags.h"

namespace app {

// The question Quit asks for these flags, or none when nothing can be lost.
std::optional<std::string_view> quit_question(const image::ChangeFlags& flags);

// The Quit handler over the workspace's flags: -2 to end the run (nothing to lose, or OK), -1
// to stay (Cancel).
int UI_quit(const image::ChangeFlags& flags);

}  // namespace app
