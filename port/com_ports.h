// Which device a port number stands for. COM n (n from 1) is the device named by the
// environment variable ARV_COMn when it is set and not empty, otherwise:
//
//   COM1  /dev/ttyS0     first on-board serial port
//   COM2  /dev/ttyS1     second on-board serial port
//   COM3  /dev/ttyUSB0   first USB-serial adapter
//   COM4  /dev/ttyUSB1   second USB-serial adapter
//
// COM5 and above have no default device. The value "sim" attaches the built-in simulated
// radio instead of a device; options may follow after a colon ("sim:paced,cts-never").
#pragma once

#include <functional>
#include <string>

namespace port {

struct PortTarget {
  int com = 0;              // 1 for COM1
  std::string device;       // device path; empty for the simulated radio or no device
  bool simulated = false;   // "sim" was given
  std::string sim_options;  // what followed "sim:"
  bool from_environment = false;
  std::string variable;  // "ARV_COM1"
};

using EnvLookup = std::function<const char*(const char*)>;

std::string default_device(int com);  // empty when COM n has none
PortTarget resolve_com(int com, const EnvLookup& getenv_fn);
PortTarget resolve_com(int com);  // reads the process environment

}  // namespace port
