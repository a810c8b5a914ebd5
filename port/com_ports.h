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
// "sim" with its options. Several are separated by commas, and so are the simulated radio's
// options; the rule that tells them apart (split_targets): after a "sim" item, every item of
// the form NAME or NAME=VALUE, NAME in lower-case letters, digits and '-' (paced,
// image=/tmp/x/good.hex, state=/run/radio.txt), is one more option of that simulated radio;
// any other item begins the next port. A serial port behind a network server that speaks
// RFC 2217 is named "rfc2217://HOST:PORT" (HOST a name, an IPv4 address or an IPv6 one in
// brackets), in ARV_COMn or on the command line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace port {

constexpr const char* kDeviceScheme = "device";    // a serial device, by path
constexpr const char* kSimScheme = "sim";          // the built-in simulated radio
constexpr const char* kNetworkScheme = "rfc2217";  // a serial port server on the network

struct PortTarget {
  int com = 0;  // 1 for COM1; 0 for a target named directly
  std::string scheme = kDeviceScheme;
  // The device path, or the whole "rfc2217://HOST:PORT"; empty for the simulated radio or
  // no device.
  std::string device;
  std::string options;            // what followed "sim:"; for a network port, "HOST:PORT"
  bool from_environment = false;  // named by ARV_COMn or on the command line
  std::string variable;           // "ARV_COM1", or "-p" for the command line
  bool simulated() const { return scheme == kSimScheme; }
  bool networked() const { return scheme == kNetworkScheme; }
  // As given: "sim:paced", "/dev/ttyUSB0", "rfc2217://bench3:4001".
  std::string text() const;
};

using EnvLookup = std::function<const char*(const char*)>;

std::string default_device(int com);  // empty when COM n has none
PortTarget resolve_com(int com, const EnvLookup& getenv_fn);
PortTarget resolve_com(int com);  // reads the process environment

// The target a command-line item names (see above); `com_number` is set to n - 1 for COMn, 0
// otherwise. False with `error` set: "no such port: COM0 (COM1 to COM99)" for a COM number out
// of range, "not a network port: ..." for an rfc2217:// target without HOST:PORT, "not a
// port: X (COMn, a device path, rfc2217://HOST:PORT or sim[:options])" for anything else.
bool parse_target(std::string_view item, const EnvLookup& getenv_fn, PortTarget& target,
                  int& com_number, std::string& error);

// "bench3:4001" split into host and port; "[fe80::1]:4001" gives the address without its
// brackets. False with `error` set for anything else (the port must be a number 1-65535).
bool split_host_port(std::string_view text, std::string& host, std::string& service,
                     std::string& error);

// A command line's list of ports split into its items by the rule above; empty items are
// dropped.
std::vector<std::string> split_targets(std::string_view text);

}  // namespace port
