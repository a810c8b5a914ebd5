// The Radio Test menu's Mute and Unmute, Beep, DTMF, Lamp, Display and Key items as menu
// handlers: the tests of link/radio_tests.h on the run's link, talking to the user through
// the screen's boxes and the KEY TEST window (rows 2 to 22, the whole width). Each returns a
// menu code: 0 stay on the bar; Lamp and Display -1 (back to the top bar) when the model gate
// stays shut.
#pragma once

#include <functional>

#include "link/link.h"

namespace comm::ui {

int mute_command(Link* link);
int unmute_command(Link* link);
int beep_command(Link* link);
int dtmf_command(Link* link);
int lamp_command(Link* link, const std::function<bool()>& model_gate);
int display_command(Link* link, const std::function<bool()>& model_gate);
int key_command(Link* link);

}  // namespace comm::ui
