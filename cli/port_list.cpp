#include "cli/port_list.h"

#include <filesystem>
#include <system_error>

namespace cli {

bool port_spec(const std::string& item, int position, const port::EnvLookup& getenv_fn,
               PortSpec& wanted, std::string& error) {
  wanted = PortSpec{};
  wanted.label = item;
  int com_number = 0;
  if (!port::parse_target(item, getenv_fn, wanted.target, com_number, error)) return false;
  wanted.port_number = static_cast<std::uint16_t>(com_number);
  if (wanted.target.com != 0) {
    wanted.tag = item;
  } else if (wanted.target.simulated()) {
    wanted.tag = "sim" + std::to_string(position);
  } else if (wanted.target.networked()) {
    // "bench3-4001": the server's host and port, with nothing a file name would trip on.
    for (const char c : wanted.target.options) {
      if (c == '[' || c == ']') continue;
      wanted.tag += c == ':' ? '-' : c;
    }
  } else {
    wanted.tag = item.substr(item.find_last_of('/') + 1);
    if (wanted.tag.empty()) wanted.tag = "port" + std::to_string(position);
  }
  return true;
}

namespace {

// What a port stands for, for telling two names of one port apart: its device with every
// link followed, or the target as written.
std::string identity(const PortSpec& p) {
  if (p.target.scheme != port::kDeviceScheme || p.target.device.empty()) return p.target.text();
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::weakly_canonical(p.target.device, ec);
  return ec ? p.target.device : real.string();
}

}  // namespace

bool distinct_ports(std::vector<PortSpec>& ports, std::string& error) {
  for (std::size_t i = 0; i < ports.size(); ++i) {
    const bool own_radio = ports[i].target.simulated() && ports[i].target.com == 0;
    for (std::size_t j = 0; j < i && !own_radio; ++j) {
      if (ports[j].label == ports[i].label) {
        error = "port " + ports[i].label + " is named twice";
        return false;
      }
      if (!ports[j].target.simulated() && identity(ports[j]) == identity(ports[i])) {
        error = "ports " + ports[j].label + " and " + ports[i].label + " are the same device, " +
                identity(ports[i]);
        return false;
      }
    }
  }
  // Two devices of one name in different folders would write one file.
  for (std::size_t i = 0; i < ports.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (ports[j].tag != ports[i].tag) continue;
      ports[i].tag += "-" + std::to_string(i + 1);
      break;
    }
  }
  return true;
}

std::string per_port_path(const std::string& path, const std::string& tag, bool several) {
  if (!several) return path;
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // The last dot starts no extension when it belongs to a folder or opens the file name:
  // "run.1/out" becomes "run.1/out-COM1", and ".trace" becomes ".trace-COM1".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1)) {
    return path + "-" + tag;
  }
  return path.substr(0, dot) + "-" + tag + path.substr(dot);
}

}  // namespace cli
