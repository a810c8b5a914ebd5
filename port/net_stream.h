// A TCP connection to a serial port server, behind an interface so that the protocol on top
// of it runs in virtual time in tests. Dialling is bounded as a whole (name lookup and
// connect together), and nothing on a connection ever blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "port/clock.h"

namespace port {

class Stream {
 public:
  virtual ~Stream() = default;
  // How many of `bytes` the connection took (0 when it cannot take more now), or minus the
  // errno value once it has failed.
  virtual long send(std::span<const std::uint8_t> bytes) = 0;
  // Bytes read into `into`; 0 when the far end has closed; -EAGAIN when nothing is waiting;
  // minus another errno value when the connection has failed.
  virtual long receive(std::span<std::uint8_t> into) = 0;
  // Returns when bytes may be read (or the connection has ended), when `want_send` and
  // bytes may be sent, or at `deadline`, whichever comes first.
  virtual void wait(bool want_send, Clock::time_point deadline) = 0;
};

// Opens a connection to `host` (a name, an IPv4 address or an IPv6 one) at TCP port
// `service` by `deadline`; none, with `error` saying why in the system's words
// ("Connection refused", "Name or service not known"), when it cannot.
using Dialer = std::function<std::unique_ptr<Stream>(
    const std::string& host, const std::string& service, Clock& clock, Clock::time_point deadline,
    std::string& error)>;

// The real one: the name looked up on a thread of its own (the system's lookup has no time
// limit of its own), each address it gives tried in turn within what is left of the time.
// The connection sends at once (no Nagle delay), acknowledges at once, and is watched while
// idle (TCP keep-alive after 30 s, every 10 s, given up after 3 unanswered), so that a server
// that went away is noticed and a firewall keeps the connection.
std::unique_ptr<Stream> dial_tcp(const std::string& host, const std::string& service, Clock& clock,
                                 Clock::time_point deadline, std::string& error);

}  // namespace port
