/*
 * The link is created, its port opened, reopened or shut down, and each opening is reported as an
 * outcome with text ready to show. Start-up and reopening share open_port, which keeps link->ready
 * in step with the result.
 */
#include "link/port_setup.h"

#include <cstdio>
#include <utility>

namespace comm {
namespace {

PortOutcome open_port(Link* link, std::uint16_t port_index) {
  PortOutcome o;
  LINK_open(link, port_index, kBaud, o.status);
  o.ready = o.status == kOk;
  if (!o.ready) {
    char text[64];
    std::snprintf(text, sizeof text, "Unable to open comm port %d.  %04X", port_index + 1,
                  static_cast<unsigned>(o.status));
    o.message = text;
    o.reason = link->open_reason;
  }
  // The flag is written on failure too, so a failed reopen clears an earlier true.
  link->ready = o.ready;
  return o;
}

}  // namespace

PortOutcome LINK_startup(LinkPtr& link, std::uint16_t port_index, const LinkCreator& create) {
  Status status = kOk;
  link = create ? create(status) : nullptr;
  if (!link) {
    PortOutcome o;
    // A creator that returns no link but leaves kOk is reported as kNoMemory, so a missing link
    // never looks like success.
    o.status = status == kOk ? kNoMemory : status;
    char text[64];
    std::snprintf(text, sizeof text, "No memory to open comm port.  %04X",
                  static_cast<unsigned>(o.status));
    o.message = text;
    return o;
  }
  return open_port(link.get(), port_index);
}

PortOutcome LINK_startup(LinkPtr& link, std::uint16_t port_index, PortOpener opener) {
  // Capturing `opener` by reference works because the creator runs before this call returns.
  return LINK_startup(link, port_index, [&opener](Status& status) {
    LinkPtr made = LINK_create(status);
    if (made) made->opener = std::move(opener);
    return made;
  });
}

PortOutcome LINK_reopen(Link* link, std::uint16_t port_index) {
  if (!link) return {};
  LINK_close(link);
  return open_port(link, port_index);
}

void LINK_shutdown(LinkPtr& link) {
  LINK_close(link.get());
  LINK_destroy(link);
}

}  // namespace comm
