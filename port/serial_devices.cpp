#include "port/serial_devices.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

namespace port {
namespace {

namespace fs = std::filesystem;

struct Family {
  const char* prefix;
  const char* kind;
};
// In the order they are listed.
constexpr Family kFamilies[] = {
    {"ttyS", "on-board serial port"},
    {"ttyUSB", "USB serial adapter"},
    {"ttyACM", "USB modem"},
};

std::string printable(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  }
  return text;
}

// The first line of a sysfs attribute, without its spaces at either end; empty when absent.
std::string attribute(const fs::path& file) {
  std::ifstream f(file);
  std::string line;
  std::getline(f, line);
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return printable(line.substr(first, line.find_last_not_of(" \t\r") - first + 1));
}

// "ttyUSB12": family index and number; false for a name of no family.
bool family_of(const std::string& name, int& family, long& number) {
  for (int i = 0; i < static_cast<int>(std::size(kFamilies)); ++i) {
    const std::string prefix = kFamilies[i].prefix;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 6) continue;
    family = i;
    number = std::stol(digits);
    return true;
  }
  return false;
}

// The UART behind an on-board port, by the type number sysfs gives (the kernel's PORT_*);
// empty when there is none: the kernel makes ttyS0 to ttyS31 whether or not a UART answers.
std::string uart_of(const fs::path& tty) {
  const std::string type = attribute(tty / "type");
  if (type.empty() || type == "0") return {};
  static const std::map<std::string, std::string> kNames = {
      {"1", "8250"},   {"2", "16450"},   {"3", "16550"}, {"4", "16550A"},   {"5", "Cirrus"},
      {"6", "16650"},  {"7", "16650V2"}, {"8", "16750"}, {"9", "Startech"}, {"10", "16C950/954"},
      {"11", "16654"}, {"12", "16850"},  {"13", "RSA"}};
  const auto it = kNames.find(type);
  return (it == kNames.end() ? "type " + type : it->second) + " UART";
}

void usb_details(const fs::path& tty, SerialDevice& d) {
  std::error_code ec;
  const fs::path device = fs::canonical(tty / "device", ec);
  if (ec) return;
  const fs::path driver = fs::canonical(device / "driver", ec);
  if (!ec) d.driver = printable(driver.filename().string());
  // The USB device is the nearest folder above the interface that has a vendor ID.
  for (fs::path p = device; !p.empty() && p != p.root_path(); p = p.parent_path()) {
    if (fs::exists(p / "idVendor", ec)) {
      d.maker = attribute(p / "manufacturer");
      d.product = attribute(p / "product");
      d.serial = attribute(p / "serial");
      return;
    }
  }
}

}  // namespace

std::string real_device_path(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::vector<SerialDevice> find_serial_devices(const DeviceRoots& roots) {
  struct Found {
    int family;
    long number;
    SerialDevice device;
  };
  std::vector<Found> found;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(roots.dev, ec)) {
    const std::string name = e.path().filename().string();
    int family = 0;
    long number = 0;
    if (!family_of(name, family, number)) continue;
    const fs::path tty = fs::path(roots.sys) / "class" / "tty" / name;
    const std::string uart = family == 0 ? uart_of(tty) : std::string();
    if (family == 0 && uart.empty()) continue;
    SerialDevice d;
    d.path = (fs::path(roots.dev) / name).string();
    d.kind = kFamilies[family].kind;
    if (family == 0) {
      d.product = uart;
    } else {
      usb_details(tty, d);
    }
    found.push_back({family, number, std::move(d)});
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return std::tie(a.family, a.number) < std::tie(b.family, b.number);
  });
  // The stable names, each to the device it leads to.
  std::vector<std::pair<std::string, std::string>> ids;  // real path, by-id name
  const fs::path by_id = fs::path(roots.dev) / "serial" / "by-id";
  for (const fs::directory_entry& e : fs::directory_iterator(by_id, ec)) {
    ids.emplace_back(real_device_path(e.path().string()), e.path().string());
  }
  std::sort(ids.begin(), ids.end());
  std::vector<SerialDevice> devices;
  for (Found& f : found) {
    const std::string real = real_device_path(f.device.path);
    for (const auto& [target, name] : ids) {
      if (target == real) f.device.by_id.push_back(printable(name));
    }
    devices.push_back(std::move(f.device));
  }
  return devices;
}

}  // namespace port
