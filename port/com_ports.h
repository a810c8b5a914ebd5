// Port targets: what a port name stands for, parsed once into a scheme and its options.
//
// COM n (n from 1) is the device named by the environment variable ARV_COMn when it is set and
// not empty, otherwise:
//
//   COM1  /dev/ttyS0     first on-board serial port
//   COM2  /dev/ttyS1     second on-board serial port
//   COM3  /dev/ttyUSB0   first USB-serial adapter
//   COM4  /dev/ttyUSB1   second USB-serial adapter
//
// COM5 and above have no default device. The value "sim" attaches the built-in simulated
// radio instead of a device; options may follow after a colon ("sim:paced,cts-never").
//
// A command line names its ports directly: COMn, a device path (anything with a '/'), or
// "sim" with its options. Several are separated by commas; the simulated radio's options are
// themselves separated by commas, so an item that is none of those forms continues the
// options of the "sim" before it (split_targets). A scheme of the form "name://" is the place
// for a port reached over the network.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace port {

constexpr const char* kDeviceScheme = "device";  // a serial device, by path
constexpr const char* kSimScheme = "sim";        // the built-in simulated radio

struct PortTarget {
  int com = 0;  // 1 for COM1; 0 for a target named directly
  std::string scheme = kDeviceScheme;
  std::string device;             // device path; empty for another scheme or no device
  std::string options;            // what followed "sim:"
  bool from_environment = false;  // named by ARV_COMn or on the command line
  std::string variable;           // "ARV_COM1", or "-p" for the command line
  bool simulated() const { return scheme == kSimScheme; }
  // As given: "sim:paced", "/dev/ttyUSB0".
  std::string text() const;
};

using EnvLookup = std::function<const char*(const char*)>;

std::string default_device(int com);  // empty when COM n has none
PortTarget resolve_com(int com, const EnvLookup& getenv_fn);
PortTarget resolve_com(int com);  // reads the process environment

// The target a command-line item names (see above); `com_number` is set to n - 1 for COMn, 0
// otherwise. False with `error` set: "no such port: COM0 (COM1 to COM99)" for a COM number out
// of range, "not a port: X (COMn, a device path, or sim[:options])" for anything else.
bool parse_target(std::string_view item, const EnvLookup& getenv_fn, PortTarget& target,
                  int& com_number, std::string& error);

// A command line's list of ports split into its items (see above); empty items are dropped.
std::vector<std::string> split_targets(std::string_view text);

}  // namespace port
