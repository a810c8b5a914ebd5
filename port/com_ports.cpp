/*
 * Turns port names from a command line or the environment into PortTargets holding a scheme, a
 * device and options. split_targets cuts a comma-separated list into items, and parse_target then
 * classifies one item at a time. An item of the form COMn goes on through resolve_com, which looks
 * at ARV_COMn before it falls back to a default device. Nothing here opens a port or checks that a
 * device exists. The environment comes in through a lookup function, so a caller can supply its
 * own.
 */
#include "port/com_ports.h"

#include <charconv>
#include <cstdlib>

namespace port {
namespace {

constexpr int kHighestCom = 99;

// "sim" or "sim:options": the simulated radio.
bool simulated_item(std::string_view item) {
  // The colon is part of the prefix, so a word that merely begins with "sim", such as "simple",
  // does not match.
  return item == kSimScheme || item.starts_with("sim:");
}

// "COMn" with a number; `number` is whatever follows "COM".
bool com_item(std::string_view item, int& number) {
  // At least four characters: "COM" alone has no number.
  if (item.size() < 4 || !item.starts_with("COM")) return false;
  const char* last = item.data() + item.size();
  const auto r = std::from_chars(item.data() + 3, last, number);
  // The digits must run to the end: "COM3x" stops at the x and is no COM item. "COM-1" does pass
  // here, as -1, and is left to the caller's range check.
  return r.ec == std::errc() && r.ptr == last;
}

constexpr std::string_view kNetworkPrefix = "rfc2217://";

bool network_item(std::string_view item) {
  return item.starts_with(kNetworkPrefix);
}

void set_network(PortTarget& t, std::string_view item) {
  t.scheme = kNetworkScheme;
  t.device = std::string(item);
  t.options = std::string(item.substr(kNetworkPrefix.size()));
}

// "name" or "name=value" with a name of lower-case letters, digits and '-': the form of every
// option of the simulated radio. Nothing else is one: COMn, a device path, "sim" and "sim:..."
// each begin a port of their own.
bool option_item(std::string_view item) {
  // Without a '=' the whole item is the name. The value is not looked at, so
  // "image=/tmp/x/good.hex" passes on "image" alone.
  const std::string_view name = item.substr(0, item.find('='));
  if (name.empty() || name == kSimScheme) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return false;
  }
  return true;
}

void set_simulated(PortTarget& t, std::string_view item) {
  t.scheme = kSimScheme;
  t.device.clear();
  // 4 is the length of "sim:"; both "sim" and "sim:" give empty options.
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
  // Filled in even when the variable is not set: the message for a port without a device names it.
  t.variable = "ARV_COM" + std::to_string(com);
  // An empty lookup function counts as a variable that is not set.
  const char* value = getenv_fn ? getenv_fn(t.variable.c_str()) : nullptr;
  if (value == nullptr || *value == '\0') {
    t.device = default_device(com);
    return t;
  }
  t.from_environment = true;
  // The value is not read as a COMn again: whatever is neither the simulated radio nor a network
  // port becomes a device path as it stands.
  const std::string_view v(value);
  if (simulated_item(v)) {
    set_simulated(t, v);
  } else if (network_item(v)) {
    set_network(t, v);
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
  // Both results are reset first, so a failure does not leave an earlier target behind. `error` is
  // written on failure alone.
  target = PortTarget{};
  com_number = 0;
  int n = 0;
  if (com_item(item, n)) {
    if (n < 1 || n > kHighestCom) {
      error = "no such port: " + std::string(item) + " (COM1 to COM99)";
      return false;
    }
    target = resolve_com(n, getenv_fn);
    // COM1 gives 0, the same as a target named directly; target.com, 1 against 0, tells the two
    // apart.
    com_number = n - 1;
    return true;
  }
  target.from_environment = true;
  target.variable = "-p";
  if (simulated_item(item)) {
    set_simulated(target, item);
    return true;
  }
  if (network_item(item)) {
    std::string host, service;
    if (!split_host_port(item.substr(kNetworkPrefix.size()), host, service, error)) {
      // Replaces the text split_host_port has just set, so that the message shows the whole item
      // as it was typed.
      error = "not a network port: " + std::string(item) + " (rfc2217://HOST:PORT)";
      return false;
    }
    set_network(target, item);
    return true;
  }
  if (item.find('/') == std::string_view::npos) {
    error = "not a port: " + std::string(item) +
            " (COMn, a device path, rfc2217://HOST:PORT or sim[:options])";
    return false;
  }
  target.device = std::string(item);
  return true;
}

bool split_host_port(std::string_view text, std::string& host, std::string& service,
                     std::string& error) {
  // `host` and `service` are untouched on this way out; they are written once everything has
  // passed.
  const auto bad = [&] {
    error = "not a network port: " + std::string(text) + " (HOST:PORT, the port a number)";
    return false;
  };
  std::string_view h;
  std::string_view p;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    // A ':' must follow the closing bracket directly. In "[fe80::1]:4001" the bracket is at 8, so
    // the host is the 7 characters from 1 and the port starts at 10.
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
      return bad();
    h = text.substr(1, close - 1);
    p = text.substr(close + 2);
  } else {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return bad();
    h = text.substr(0, colon);
    p = text.substr(colon + 1);
    if (h.find(':') != std::string_view::npos) return bad();  // an IPv6 address needs brackets
  }
  // An unsigned number takes no sign, so "-1" fails in from_chars; a number too large for the type
  // fails there as well, through r.ec.
  unsigned number = 0;
  const auto r = std::from_chars(p.data(), p.data() + p.size(), number);
  if (h.empty() || h.find_first_of("/ ,[]") != std::string_view::npos || p.empty() ||
      r.ec != std::errc() || r.ptr != p.data() + p.size() || number < 1 || number > 65535) {
    return bad();
  }
  host = std::string(h);
  service = std::string(p);
  return true;
}

std::vector<std::string> split_targets(std::string_view text) {
  std::vector<std::string> items;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t comma = text.find(',', from);
    const std::string_view item =
        text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
    // Past the last item `from` becomes size + 1, which ends the loop. After a trailing comma it
    // equals the size, which gives one more, empty item that is dropped.
    from = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
    if (item.empty()) continue;
    // Only the item just before counts: "sim,paced,COM1" gives "sim:paced" and "COM1", and an
    // option-like word after "COM1" would begin an item of its own.
    const bool continues = !items.empty() && option_item(item) && simulated_item(items.back());
    if (continues) {
      // The first option is joined with the colon that "sim" still lacks, later ones with a comma:
      // "sim,paced,cts-never" ends as "sim:paced,cts-never".
      items.back() += (items.back() == kSimScheme ? ":" : ",") + std::string(item);
    } else {
      items.emplace_back(item);
    }
  }
  return items;
}

}  // namespace port
