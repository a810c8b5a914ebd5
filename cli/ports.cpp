/*
 * Tries every listed COM port and every serial device found, then prints what each stands for and
 * whether it opens. The COM ports are resolved and opened first; found devices are then matched to
 * them by real path, so that a device already tried through its COM port takes over that result.
 * The JSON and the text form are written from the same two lists, once all opening is done.
 */
#include "cli/ports.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "link/link.h"

namespace cli {
namespace {

constexpr int kListedComs = 8;
constexpr int kHighestCom = 99;
// As wide as the device column of the text listing, 13 characters and a blank, so that the detail
// lines start under the device's kind.
constexpr const char* kIndent = "              ";

struct Opening {
  bool opens = false;
  std::string why_not;
  std::string state() const { return opens ? "can be opened" : "cannot be opened: " + why_not; }
};

// Opens the port at the link's own speed and closes it at once. A failure always carries a reason,
// "no port" if nothing better is known, because an empty why_not is printed as null in the JSON.
Opening try_open(const port::Opener& opener, const port::PortTarget& target) {
  std::unique_ptr<port::SerialPort> p = opener(target, port::real_clock());
  std::string reason;
  if (p && p->open(comm::kBaud, reason)) {
    p->close();
    return {true, ""};
  }
  return {false, reason.empty() ? std::string("no port") : reason};
}

// A device path of the real /dev, seen under the roots given (the same path for the real
// ones).
std::string under_roots(const std::string& path, const port::DeviceRoots& roots) {
  // rfind from position 0 tests for a prefix only. The slash after "/dev" is kept by substr(4):
  // with a dev root of "/tmp/dev", "/dev/ttyS0" becomes "/tmp/dev/ttyS0".
  if (roots.dev == "/dev" || path.rfind("/dev/", 0) != 0) return path;
  return roots.dev + path.substr(4);
}

struct Com {
  // The target as resolved; the listing prints this one, even when the port was opened under other
  // roots.
  port::PortTarget target;
  Opening opening;
  std::string real;  // the device it stands for, links followed; empty for none or no device
};

}  // namespace

void list_ports(const PortsQuery& query, const port::PortRegistry& registry) {
  const port::Opener opener = registry.opener();
  std::vector<Com> coms;
  for (int n = 1; n <= kHighestCom; ++n) {
    port::PortTarget t = port::resolve_com(n, query.getenv);
    if (n > kListedComs && !t.from_environment) continue;
    Com c;
    // A copy is opened, so that moving its path under the roots does not show in the listing.
    port::PortTarget opened = t;
    if (t.scheme == port::kDeviceScheme && !t.device.empty()) {
      opened.device = under_roots(t.device, query.roots);
      // Stays empty for targets that are not devices, which keeps them out of the matching below.
      c.real = port::real_device_path(opened.device);
    }
    c.opening = try_open(opener, opened);
    c.target = std::move(t);
    coms.push_back(std::move(c));
  }
  // The first COM port without a device: where a device nobody names could go.
  std::string free_com;
  // The list runs in ascending order, so this finds the lowest free number. Only the "to use it"
  // hint of the text form needs it.
  for (const Com& c : coms) {
    if (c.target.device.empty() && !c.target.simulated()) {
      free_com = c.target.variable;
      break;
    }
  }

  struct Found {
    port::SerialDevice device;
    std::vector<std::string> coms;
    Opening opening;
  };
  std::vector<Found> devices;
  for (port::SerialDevice& d : port::find_serial_devices(query.roots)) {
    Found f;
    const std::string real = port::real_device_path(d.path);
    const Com* first = nullptr;
    // Several COM numbers may lead to one device. All of them are listed, and the result of the
    // lowest one stands for the device.
    for (const Com& c : coms) {
      if (c.real.empty() || c.real != real) continue;
      f.coms.push_back("COM" + std::to_string(c.target.com));
      if (!first) first = &c;
    }
    if (first) {
      f.opening = first->opening;  // opened once
    } else {
      // No COM port resolved to this device, so a target is made by hand, marked as if -p had
      // named the path.
      port::PortTarget t;
      t.device = d.path;
      t.from_environment = true;
      t.variable = "-p";
      f.opening = try_open(opener, t);
    }
    // Moved only now, since d.path is still needed above to open the device.
    f.device = std::move(d);
    devices.push_back(std::move(f));
  }

  std::FILE* out = query.out;
  if (query.json) {
    const auto text_or_null = [](const std::string& s) {
      return s.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(s);
    };
    nlohmann::ordered_json o = {{"ports", nlohmann::ordered_json::array()},
                                {"devices", nlohmann::ordered_json::array()}};
    for (const Com& c : coms) {
      o["ports"].push_back({
          {"port", "COM" + std::to_string(c.target.com)},
          {"target", text_or_null(c.target.text())},
          {"set_by", c.target.from_environment ? nlohmann::ordered_json(c.target.variable)
                                               : nlohmann::ordered_json(nullptr)},
          {"opens", c.opening.opens},
          {"why_not", text_or_null(c.opening.why_not)},
      });
    }
    for (const Found& f : devices) {
      o["devices"].push_back({
          {"device", f.device.path},
          {"kind", f.device.kind},
          {"by_id", f.device.by_id},
          {"maker", f.device.maker},
          {"product", f.device.product},
          {"serial", f.device.serial},
          {"driver", f.device.driver},
          {"ports", f.coms},
          {"opens", f.opening.opens},
          {"why_not", text_or_null(f.opening.why_not)},
      });
    }
    // Bytes that are not valid UTF-8 are replaced; the library's default would throw on them, and
    // an adapter's texts may hold some.
    const std::string text = o.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fprintf(out, "%s\n", text.c_str());
    std::fflush(out);
    return;
  }

  for (const Com& c : coms) {
    std::string target = c.target.text().empty() ? "(no device)" : c.target.text();
    if (c.target.from_environment) target += " (" + c.target.variable + ")";
    std::fprintf(out, "COM%-2d  %-32s %s\n", c.target.com, target.c_str(),
                 c.opening.state().c_str());
  }
  std::fprintf(out, "\nSerial devices:%s\n", devices.empty() ? " none found" : "");
  for (const Found& f : devices) {
    std::string named_by;
    for (const std::string& c : f.coms) named_by += (named_by.empty() ? "" : ", ") + c;
    if (named_by.empty()) named_by = "no COM port";
    std::fprintf(out, "%-13s %s, %s: %s\n", f.device.path.c_str(), f.device.kind.c_str(),
                 named_by.c_str(), f.opening.state().c_str());
    // Separators are added only after something already there: maker "Acme", serial "12" and
    // driver "x" give "Acme, serial 12 (x)", while a serial alone gives "serial 12".
    std::string adapter = f.device.maker;
    if (!f.device.product.empty()) adapter += (adapter.empty() ? "" : " ") + f.device.product;
    if (!f.device.serial.empty())
      adapter += (adapter.empty() ? "serial " : ", serial ") + f.device.serial;
    if (!f.device.driver.empty())
      adapter += (adapter.empty() ? "" : " ") + ("(" + f.device.driver + ")");
    if (!adapter.empty()) std::fprintf(out, "%s%s\n", kIndent, adapter.c_str());
    for (const std::string& id : f.device.by_id) std::fprintf(out, "%s%s\n", kIndent, id.c_str());
    if (f.coms.empty() && !free_com.empty()) {
      // A by-id name is preferred because it follows the adapter, while a number such as the one
      // in ttyUSB0 can change when adapters are plugged in again.
      const std::string& name = f.device.by_id.empty() ? f.device.path : f.device.by_id.front();
      std::fprintf(out, "%sto use it: %s=%s\n", kIndent, free_com.c_str(), name.c_str());
    }
  }
  std::fflush(out);
}

}  // namespace cli
