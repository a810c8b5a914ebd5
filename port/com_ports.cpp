/*
 * Turns a port number into a target by consulting the environment first and the built-in table
 * second.
 */
#include "port/com_ports.h"

#include <cstdlib>
#include <string_view>

namespace port {

std::string default_device(int com) {
  switch (com) {
    case 1:
      return "/dev/ttyS0";
    case 2:
      return "/dev/ttyS1";
    case 3:
      return "/dev/ttyUSB0";
    case 4:
      return "/dev/ttyUSB1";
    default:
      return {};
  }
}

PortTarget resolve_com(int com, const EnvLookup& getenv_fn) {
  PortTarget t;
  t.com = com;
  t.variable = "ARV_COM" + std::to_string(com);
  // An empty lookup function counts as an unset variable.
  const char* value = getenv_fn ? getenv_fn(t.variable.c_str()) : nullptr;
  if (value == nullptr || *value == '\0') {
    t.device = default_device(com);
    return t;
  }
  t.from_environment = true;
  const std::string_view v(value);
  // The colon matters: "simple" is taken as a device path. "sim:paced" yields the options "paced",
  // while "sim" and "sim:" both leave them empty.
  if (v == "sim" || v.starts_with("sim:")) {
    t.simulated = true;
    if (v.size() > 4) t.sim_options = std::string(v.substr(4));
    return t;
  }
  t.device = std::string(v);
  return t;
}

PortTarget resolve_com(int com) {
  return resolve_com(com, [](const char* name) { return std::getenv(name); });
}

}  // namespace port
