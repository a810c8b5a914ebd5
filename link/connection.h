// The connection procedure every radio command runs inside: the comm_ready test (the link's
// ready flag), the COMM indicator, RC1_init (with the identification block the command gives:
// its workspace's while the model number is valid, when the command wants one), the
// command's own work, RC1_term. The user is reached only through the dialog, so the
// procedure runs without a terminal in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/dialog.h"
#include "link/link.h"

namespace comm {

constexpr const char* kNoRadioMessage = "Unable to communicate with radio.";

// "Connecting to the radio on COM1 (/dev/ttyUSB0)...": the port and the device it stands
// for ("simulated radio" for sim).
std::string connecting_text(const Link& link);

// Returns the work's menu code, or 0 when the port is not ready or RC1_init failed (both
// told in an ATTENTION box, the latter as a failure with the trace line "RC1_init(%04X)").
// The COMM indicator is up for the whole procedure, and the PLEASE WAIT box with
// connecting_text while RC1_init runs, which takes up to the character time-out when the
// radio does not answer.
int RC1_connection(Link* link, const std::uint8_t* identification, base::Dialog& dialog,
                   const std::function<int(Link*)>& work);

}  // namespace comm
