// The one place that knows how each kind of port target is opened. Each scheme of
// port/com_ports.h registers a maker of its opener (the serial devices here, the simulated
// radio from sim/); a link asks the registry for an opener of its own, which sends every
// target to its scheme's opener and, with a trace sink, wraps every port it opens in the
// tracing port. A registry is filled once, before any link uses it, and is read-only after:
// threads share it as a const reference.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "port/clock.h"
#include "port/com_ports.h"
#include "port/serial_port.h"
#include "port/trace_port.h"

namespace port {

using Opener = std::function<std::unique_ptr<SerialPort>(const PortTarget&, Clock&)>;
// Makes a scheme's opener for one link, so that what an opener keeps (a simulated radio's
// memory across a reopen) belongs to that link alone.
using OpenerMaker = std::function<Opener()>;

class PortRegistry {
 public:
  // Replaces any maker the scheme had.
  void add(const std::string& scheme, OpenerMaker make);
  bool knows(const std::string& scheme) const { return makers_.count(scheme) != 0; }
  // An opener for one link. A target whose scheme nobody registered gets no port.
  Opener opener(std::shared_ptr<TraceSink> trace = nullptr) const;

 private:
  std::map<std::string, OpenerMaker> makers_;
};

// The serial devices' opener: the termios device of the target, with lock files in
// /run/lock. A target without a device gives a port that fails to open, saying why.
std::unique_ptr<SerialPort> open_device(const PortTarget& target, Clock& clock);

// `inner`, with every port it opens writing its traffic to `sink`; without a sink, `inner`.
Opener traced(Opener inner, std::shared_ptr<TraceSink> sink);

}  // namespace port
