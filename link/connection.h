// The connection procedure every radio command runs inside: the comm_ready test, the COMM
// indicator, RC1_init (with the identification block when the command wants it and the
// model number is valid), the command's own work, RC1_term. The screen is reached only
// through the two callbacks, so the procedure runs without a terminal in tests.
#pragma once

#include <functional>
#include <string>

#include "link/link.h"

namespace comm {

struct ConnectionUi {
  // The ATTENTION box: message line and second (trace) line; waits for a key.
  std::function<void(const std::string& message, const std::string& second)> attention;
  std::function<void(bool on)> comm_indicator;
};

constexpr const char* kNoRadioMessage = "Unable to communicate with radio.";

// Returns the work's menu code, or 0 when the port is not ready or RC1_init failed (both
// reported through ui.attention, the latter with the trace line "RC1_init(%04X)").
int RC1_connection(Link* link, bool with_identification, const ConnectionUi& ui,
                   const std::function<int(Link*)>& work);

}  // namespace comm
