// The Radio Test menu's items as menu handlers: the tests of link/radio_tests.h and
// link/rxtx_test.h on the run's link, talking to the user through the screen's boxes, the KEY
// TEST window (rows 2 to 22, the whole width), the channel form and the RX/TX Mode bar. Each
// returns a menu code: 0 stay on the bar; Lamp and Display -1 (back to the top bar) when the
// model gate stays shut. The channel form belongs to the channel screens, a library beside this
// one: the caller hands it in.
#pragma once

#include <functional>

#include "channels/ctcss.h"
#include "image/prom.h"
#include "link/link.h"
#include "link/rxtx_test.h"
#include "link/workspace.h"

namespace comm::ui {

int mute_command(Workspace& ws);
int unmute_command(Workspace& ws);
int beep_command(Workspace& ws);
int dtmf_command(Workspace& ws);
int lamp_command(Workspace& ws, const std::function<bool()>& model_gate);
int display_command(Workspace& ws, const std::function<bool()>& model_gate);
int key_command(Workspace& ws);
// RX-TX: the test channel in `rxtx_prom` edited in `channel_form` (the CHANNEL DATA FORM),
// then the RX/TX Mode bar; `rxtx_defined` is the run's record of whether that channel has been
// accepted.
int rxtx_command(Workspace& ws, image::Prom* rxtx_prom, bool& rxtx_defined,
                 channels::CtcssTable* ctcss, const TestChannelForm& channel_form,
                 const std::function<bool()>& model_gate);

}  // namespace comm::ui
