// Setup: the settings of the run on the screen. Start-up makes the settings object and loads
// arv.cfg into it; the Setup command shows the SETUP FORM, applies the answers at once, saves
// them when asked and reopens the radio's serial port.
#pragma once

#include <cstddef>
#include <string>

#include "base/status.h"
#include "image/settings.h"
#include "kit/window.h"
#include "link/link.h"
#include "link/workspace.h"

namespace app {

// Start-up: creates the run's settings object with its defaults and loads arv.cfg into it (a
// missing or unreadable file is not reported). False, with the status, when the object cannot
// be made ("Problem with Settings.").
bool setup_start(comm::Workspace& ws, Status& status);
// Chooses the attribute table from the colour setting (colour only on a colour display) and
// turns the bell on input errors on or off from the bell setting; redraws the status panel of
// `ws` when the main screen is up.
void apply_settings(const comm::Workspace& ws);
// Shutdown: releases the settings object; the settings are not written back.
void setup_end(comm::Workspace& ws);

// "COM1:" with its digit replaced by port index + 1.
std::string port_text(int port_index);
// What COM n (index n - 1) is on this machine, shown beside the port in `width` columns:
// "(/dev/ttyS0)", "(simulated radio)" or "(no device)"; a path too long loses its middle
// to "..." ("(/dev/se...0-port0)").
std::string port_device_text(int port_index, std::size_t width);

// The SETUP FORM in `window` (the first default form window). F10 stores the answers into the
// settings and returns true; Esc changes nothing and returns false.
bool setup_form(image::Settings* settings, kit::Window& window);

// The Setup command (Command menu) on the settings of `ws`; afterwards the radio's port is
// reopened on its link (none: nothing to reopen). Menu code -1.
int setup_command(comm::Workspace& ws);

}  // namespace app
