// A port opener whose ports write their traffic to a trace (port/trace_port.h); without a
// sink, the opener itself.
#pragma once

#include <memory>

#include "link/link.h"
#include "port/trace_port.h"

namespace cli {

inline comm::PortOpener traced_opener(comm::PortOpener inner,
                                      std::shared_ptr<port::TraceSink> sink) {
  if (!sink) return inner;
  return
      [inner = std::move(inner), sink = std::move(sink)](
          const port::PortTarget& target, port::Clock& clock) -> std::unique_ptr<port::SerialPort> {
        std::unique_ptr<port::SerialPort> p = inner(target, clock);
        if (!p) return nullptr;
        return std::make_unique<port::TracePort>(std::move(p), sink, clock);
      };
}

}  // namespace cli
