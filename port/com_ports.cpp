#include "port/com_ports.h"

#include <charconv>
#include <cstdlib>

namespace port {
namespace {

constexpr int kHighestCom = 99;

// "sim" or "sim:options": the simulated radio.
bool simulated_item(std::string_view item) {
  return item == kSimScheme || item.starts_with("sim:");
}

// "COMn" with a number; `number` is whatever follows "COM".
bool com_item(std::string_view item, int& number) {
  if (item.size() < 4 || !item.starts_with("COM")) return false;
  const char* last = item.data() + item.size();
  const auto r = std::from_chars(item.data() + 3, last, number);
  return r.ec == std::errc() && r.ptr == last;
}

bool starts_target(std::string_view item) {
  int n = 0;
  return com_item(item, n) || item.find('/') != std::string_view::npos || simulated_item(item);
}

void set_simulated(PortTarget& t, std::string_view item) {
  t.scheme = kSimScheme;
  t.device.clear();
  t.options = item.size() > 4 ? std::string(item.substr(4)) : std::string();
}

}  // namespace

std::string PortTarget::text() const {
  if (simulated()) return options.empty() ? std::string(kSimScheme) : "sim:" + options;
  return device;
}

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
  const char* value = getenv_fn ? getenv_fn(t.variable.c_str()) : nullptr;
  if (value == nullptr || *value == '\0') {
    t.device = default_device(com);
    return t;
  }
  t.from_environment = true;
  const std::string_view v(value);
  if (simulated_item(v)) {
    set_simulated(t, v);
  } else {
    t.device = std::string(v);
  }
  return t;
}

PortTarget resolve_com(int com) {
  return resolve_com(com, [](const char* name) { return std::getenv(name); });
}

bool parse_target(std::string_view item, const EnvLookup& getenv_fn, PortTarget& target,
                  int& com_number, std::string& error) {
  target = PortTarget{};
  com_number = 0;
  int n = 0;
  if (com_item(item, n)) {
    if (n < 1 || n > kHighestCom) {
      error = "no such port: " + std::string(item) + " (COM1 to COM99)";
      return false;
    }
    target = resolve_com(n, getenv_fn);
    com_number = n - 1;
    return true;
  }
  target.from_environment = true;
  target.variable = "-p";
  if (simulated_item(item)) {
    set_simulated(target, item);
    return true;
  }
  if (item.find('/') == std::string_view::npos) {
    error = "not a port: " + std::string(item) + " (COMn, a device path, or sim[:options])";
    return false;
  }
  target.device = std::string(item);
  return true;
}

std::vector<std::string> split_targets(std::string_view text) {
  std::vector<std::string> items;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t comma = text.find(',', from);
    const std::string_view item =
        text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
    from = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
    if (item.empty()) continue;
    const bool continues = !items.empty() && !starts_target(item) && simulated_item(items.back());
    if (continues) {
      items.back() += (items.back() == kSimScheme ? ":" : ",") + std::string(item);
    } else {
      items.emplace_back(item);
    }
  }
  return items;
}

}  // namespace port
