// The ports a command-line transfer runs on, as given after -p and parsed by port/com_ports.h:
// COMn (the device ARV_COMn or the default one names), a device path, a serial port server
// on the network (rfc2217://HOST:PORT), or the simulated radio, "sim" with its options after
// a colon. Several ports are separated by commas:
//
//   -p COM1,COM2,/dev/ttyUSB3
//   -p sim:paced,sim:paced,cts-never     two simulated radios, the second one failing
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "port/com_ports.h"

namespace cli {

struct PortSpec {
  std::string label;  // as given, for the table: "COM1", "/dev/ttyUSB3", "sim:paced"
  std::string tag;    // for file names made per port: "COM1", "ttyUSB3", "sim2", "bench3-4001"
  port::PortTarget target;
  std::uint16_t port_number = 0;  // 0 = COM1; 0 for a path or the simulated radio
};

// The port item `position` (from 1) names; false with `error` set as port::parse_target sets it.
bool port_spec(const std::string& item, int position, const port::EnvLookup& getenv_fn,
               PortSpec& wanted, std::string& error);

// The ports of one run, each once: false with `error` set when two items name the same port
// (the same COMn, or the same device however it is written: COM1 and /dev/ttyS0, a link in
// /dev/serial/by-id/ and the device it points to). Each "sim" item is a simulated radio of its
// own. The ports' tags are made distinct, so that no two ports share a file.
bool distinct_ports(std::vector<PortSpec>& ports, std::string& error);

// "out.hex" for one port; "out-COM1.hex", "out-sim2.hex" ... for each of several (before
// the extension, or at the end when there is none).
std::string per_port_path(const std::string& path, const std::string& tag, bool several);

}  // namespace cli
