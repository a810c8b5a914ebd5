// The ports a command-line transfer runs on, as given after -p: COMn (the device ARV_COMn
// or the default one names), a device path (anything with a '/'), or the simulated radio,
// "sim" with its options after a colon. Several ports are separated by commas:
//
//   -p COM1,COM2,/dev/ttyUSB3
//   -p sim:paced,sim:paced,cts-never     two simulated radios, the second one failing
//
// The simulated radio's options are themselves separated by commas, so an item that is none
// of the three forms continues the options of the "sim" before it.
#pragma once

#include <string>
#include <vector>

#include "port/com_ports.h"

namespace cli {

struct PortSpec {
  std::string label;  // as given, for the table: "COM1", "/dev/ttyUSB3", "sim:paced"
  std::string tag;    // for file names made per port: "COM1", "ttyUSB3", "sim2"
  port::PortTarget target;
  std::uint16_t port_number = 0;  // 0 = COM1; 0 for a path or the simulated radio
};

// Splits a -p value into its items (see above). Empty items are dropped.
std::vector<std::string> split_port_list(const std::string& text);

// The port an item names; false with `error` set for a COM number out of 1..99.
bool port_spec(const std::string& item, int position, const port::EnvLookup& getenv_fn,
               PortSpec& wanted, std::string& error);

// "out.hex" for one port; "out-COM1.hex", "out-sim2.hex" ... for each of several (before
// the extension, or at the end when there is none).
std::string per_port_path(const std::string& path, const std::string& tag, bool several);

}  // namespace cli
