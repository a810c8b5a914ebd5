/*
 * Maps a target's scheme to the function that opens it. PortRegistry::opener runs the registered
 * makers once and returns a function that picks among the results by scheme; traced may wrap that
 * function so that the ports it opens log to a sink. open_device is the opener for serial devices
 * by path.
 */
#include "port/registry.h"

#include <utility>
#include <vector>

#include "port/sys.h"
#include "port/termios_port.h"
#include "port/unavailable_port.h"

namespace port {

void PortRegistry::add(const std::string& scheme, OpenerMaker make) {
  makers_[scheme] = std::move(make);
}

Opener PortRegistry::opener(std::shared_ptr<TraceSink> trace) const {
  auto openers = std::make_shared<std::map<std::string, Opener>>();
  for (const auto& [scheme, make] : makers_) (*openers)[scheme] = make();
  // The map is held through a shared pointer, so copies of this function use the same openers and
  // whatever those keep between calls.
  Opener by_scheme = [openers](const PortTarget& target,
                               Clock& clock) -> std::unique_ptr<SerialPort> {
    const auto it = openers->find(target.scheme);
    // An empty Opener counts as an unknown scheme; calling it would throw.
    if (it == openers->end() || !it->second) return nullptr;
    return it->second(target, clock);
  };
  return traced(std::move(by_scheme), std::move(trace));
}

std::unique_ptr<SerialPort> open_device(const PortTarget& target, Clock& clock) {
  if (target.scheme != kDeviceScheme) return nullptr;
  if (target.device.empty()) {
    return std::make_unique<UnavailablePort>(
        target.variable,
        "COM" + std::to_string(target.com) + " has no device; set " + target.variable + " to one");
  }
  auto device = std::make_unique<TermiosPort>(target.device, real_sys(), clock);
  device->use_lock_files(LockPlaces{});
  return device;
}

Opener traced(Opener inner, std::shared_ptr<TraceSink> sink) {
  if (!sink) return inner;
  return [inner = std::move(inner), sink = std::move(sink)](
             const PortTarget& target, Clock& clock) -> std::unique_ptr<SerialPort> {
    // A null port is passed on as null, not wrapped.
    std::unique_ptr<SerialPort> p = inner(target, clock);
    if (!p) return nullptr;
    return std::make_unique<TracePort>(std::move(p), sink, clock);
  };
}

}  // namespace port
