// The connection procedure every radio command runs inside: the comm_ready test (the link's
// ready flag), the COMM indicator, RC1_init (with the identification block the command gives:
// its workspace's while the model number is valid, when the command wants one), the
// command's own work, RC1_term. The screen is reached only
// through the two callbacks, so the procedure runs without a terminal in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "link/link.h"

namespace comm {

struct ConnectionUi {
  // The ATTENTION box: message line, second (trace) line and a line in plain words saying
  // what the failure means (may be empty); waits for a key.
  std::function<void(const std::string& message, const std::string& second,
                     const std::string& words)>
      attention;
  std::function<void(bool on)> comm_indicator;
  // The PLEASE WAIT box with its text while the connection is being made; its removal.
  std::function<void(const std::string& text)> wait_begin;
  std::function<void()> wait_end;
};

constexpr const char* kNoRadioMessage = "Unable to communicate with radio.";

// "Connecting to the radio on COM1 (/dev/ttyUSB0)...": the port and the device it stands
// for ("simulated radio" for sim).
std::string connecting_text(const Link& link);

// Returns the work's menu code, or 0 when the port is not ready or RC1_init failed (both
// reported through ui.attention, the latter with the trace line "RC1_init(%04X)"). The
// PLEASE WAIT box with connecting_text is up while RC1_init runs, which takes up to the
// character time-out when the radio does not answer.
int RC1_connection(Link* link, const std::uint8_t* identification, const ConnectionUi& ui,
                   const std::function<int(Link*)>& work);

}  // namespace comm
