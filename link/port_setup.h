// Making the radio port ready at start-up and again after Setup: the link's `ready` flag
// (comm_ready) that every radio command tests before it touches the link.
//
// Start-up:   PortOutcome o = LINK_startup(run_link, SET_port(settings), opener);
//             if (!o.message.empty()) show ATTENTION with o.message and o.reason
// Setup:      if (run_link) { o = LINK_reopen(run_link.get(), SET_port(settings)); same }
// Shutdown:   LINK_shutdown(run_link);
#pragma once

#include <functional>
#include <string>

#include "link/link.h"

namespace comm {

struct PortOutcome {
  bool ready = false;   // link->ready after this step
  Status status = kOk;  // LINK_create's or LINK_open's status
  std::string message;  // first line of the ATTENTION box; empty when there is nothing to say
  std::string reason;   // second line: the device and why it could not be opened
};

using LinkCreator = std::function<LinkPtr(Status&)>;

// Creates the link and opens the port of `port_index` (0 = COM1) at 2400 baud. When the link
// cannot be created: "No memory to open comm port.  %04X" and no reason line. When the port
// does not open: "Unable to open comm port %d.  %04X" (port index + 1, status) and the
// reason. Sets link->ready.
PortOutcome LINK_startup(LinkPtr& link, std::uint16_t port_index,
                         const LinkCreator& create = LINK_create);
// The same with a link from LINK_create whose ports `opener` makes, at start-up and at every
// reopen after it.
PortOutcome LINK_startup(LinkPtr& link, std::uint16_t port_index, PortOpener opener);
// Closes the port and opens the one of `port_index`; the same messages. With no link it does
// nothing and says nothing.
PortOutcome LINK_reopen(Link* link, std::uint16_t port_index);
// Closes the port and releases the link.
void LINK_shutdown(LinkPtr& link);

}  // namespace comm
