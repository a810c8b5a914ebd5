// `arv ports` over a /dev and /sys of the test's own: which devices are listed, with what,
// which COM port stands for each, and why one does not open; the same as JSON.
#include "cli/ports.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "port/rfc2217_port.h"
#include "port/sys.h"
#include "port/termios_port.h"
#include "sim/sim_port.h"

namespace {

namespace fs = std::filesystem;

// A folder tree that stands in for /dev, /sys, /proc and the lock folder, made by the constructor
// and removed by the destructor. It holds one device for each outcome: ttyS0 opens, ttyUSB0 and
// ttyUSB3 fail as plain files, and ttyACM0 is locked by another program.
struct Machine {
  Machine() {
    // mkdtemp writes the final name over the X's, so it needs a string it may change.
    std::string pattern = (fs::temp_directory_path() / "arv-ports-XXXXXX").string();
    root = mkdtemp(pattern.data());
    dev = root + "/dev";
    sys = root + "/sys";
    // Only ttyS0, ttyUSB0, ttyUSB3 and ttyACM0 may appear in the list of devices. ttyS1 has type
    // 0, ttyS12 has no type file at all, and the last three names are not those of serial devices.
    // All are regular files, which is why opening one through termios reports no modem lines.
    for (const char* name : {"ttyS0", "ttyS1", "ttyS12", "ttyUSB0", "ttyUSB3", "ttyACM0", "tty",
                             "ttyUSBx", "console"}) {
      file(dev + "/" + name, "");
    }
    file(sys + "/class/tty/ttyS0/type", "4\n");
    file(sys + "/class/tty/ttyS1/type", "0\n");  // no UART behind it
    const std::string pci = sys + "/devices/pci0000:00/0000:00:14.0/usb1";
    usb(pci + "/1-2", "FTDI", "FT232R USB UART", "A50285BI");
    // This device folder lies two levels below the one with the maker and product texts, while
    // that of ttyACM0 lies one level below. The search upward must cope with both depths.
    interface(pci + "/1-2/1-2:1.0/ttyUSB0", "ftdi_sio", "ttyUSB0");
    // The bell character must be listed as "?" and the space at the end of the product must go,
    // giving "Acme?Radio Programmer". The empty serial means that no serial file is written.
    usb(pci + "/1-3", "Acme\aRadio", "Programmer ", "");  // sysfs texts as a device gives them
    interface(pci + "/1-3/1-3:1.0", "cdc_acm", "ttyACM0");
    fs::create_directories(dev + "/serial/by-id");
    // A relative link is resolved from the folder that holds it, so ../../ leads from serial/by-id
    // back to dev.
    fs::create_symlink("../../ttyUSB0",
                       dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    fs::create_symlink("../../ttyACM0", dev + "/serial/by-id/usb-Acme_Programmer-if00");
    fs::create_directories(root + "/lock");
    // The lock file holds only the PID, padded to ten characters; the name minicom in the message
    // comes from this comm file. Both lie in the tree, so no real process 4242 matters.
    file(root + "/proc/4242/comm", "minicom\n");
    file(root + "/lock/LCK..ttyACM0", "      4242\n");
  }
  ~Machine() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  // Makes the parent folders itself, so callers can write files in any order.
  static void file(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
  }
  static void usb(const std::string& at, const std::string& maker, const std::string& product,
                  const std::string& serial) {
    file(at + "/idVendor", "0403\n");
    file(at + "/manufacturer", maker + "\n");
    file(at + "/product", product + "\n");
    if (!serial.empty()) file(at + "/serial", serial + "\n");
  }
  // Makes the two links by which a tty is traced to its hardware: class/tty/<tty>/device leads to
  // the device folder, and the driver link there ends in the driver's name. A second call for the
  // same tty would throw, as the links exist already.
  void interface(const std::string& device, const std::string& driver, const std::string& tty) {
    fs::create_directories(device);
    fs::create_directories(sys + "/bus/usb/drivers/" + driver);
    fs::create_symlink(sys + "/bus/usb/drivers/" + driver, device + "/driver");
    fs::create_directories(sys + "/class/tty/" + tty);
    fs::create_symlink(device, sys + "/class/tty/" + tty + "/device");
  }

  // Devices through termios with the machine's own lock folder, except ttyS0, which opens (a
  // simulated radio stands in for it); network ports and the simulated radio as ever.
  port::PortRegistry registry() const {
    port::PortRegistry r;
    const std::string locks = root + "/lock", proc = root + "/proc";
    // The folder names are captured by value, not through this, so an opener stays valid after
    // registry() has returned.
    r.add(port::kDeviceScheme, [locks, proc] {
      return port::Opener([locks, proc](const port::PortTarget& t,
                                        port::Clock& clock) -> std::unique_ptr<port::SerialPort> {
        // The ending matches /dev/ttyS0 as well as the ttyS0 of this tree.
        if (t.device.ends_with("/ttyS0")) {
          return std::make_unique<sim::SimPort>(std::make_shared<sim::Radio>(clock), clock);
        }
        auto p = std::make_unique<port::TermiosPort>(t.device, port::real_sys(), clock);
        p->use_lock_files({.folder = locks, .proc = proc});
        return p;
      });
    });
    port::register_network_ports(r);
    sim::register_simulated_radio(r);
    return r;
  }

  // Runs the command with its output going to memory and returns the text. env and the tree need
  // to last only for this call.
  std::string list(bool json, const std::map<std::string, std::string>& env) const {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    cli::list_ports({.getenv = [&env](const char* name) -> const char* {
                       const auto it = env.find(name);
                       return it == env.end() ? nullptr : it->second.c_str();
                     },
                     .roots = {.dev = dev, .sys = sys},
                     .json = json,
                     .out = out},
                    registry());
    // open_memstream sets text and size for good only when the stream is flushed or closed, so
    // this must come before they are read. The buffer then belongs to the caller, hence the free
    // below.
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
  }

  std::string read_lock() const {
    std::ifstream f(root + "/lock/LCK..ttyACM0");
    std::stringstream text;
    text << f.rdbuf();
    return text.str();
  }

  std::string root, dev, sys;
};

// The newline at the end of the text adds no empty line, but a blank line in the middle stays; the
// one before "Serial devices:" is checked as "".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(PortsCommand, ListsTheDevicesPresentWithTheirNamesAdaptersComPortsAndWhyNot) {
  Machine m;
  const std::string by_id = m.dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  const std::map<std::string, std::string> env = {
      {"ARV_COM5", by_id},  // the same adapter as COM3, by its stable name
      {"ARV_COM6", "sim:blank"},
      {"ARV_COM12", "rfc2217://127.0.0.1:1"},  // nothing listens there
  };
  const std::vector<std::string> lines = lines_of(m.list(false, env));
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0], "COM1   /dev/ttyS0                       can be opened");
  EXPECT_EQ(lines[5], "COM6   sim:blank (ARV_COM6)             can be opened");
  EXPECT_EQ(lines[8].substr(0, 7), "COM12  ") << "a port beyond COM8 that the environment names";
  EXPECT_NE(lines[8].find("cannot be opened: 127.0.0.1:1: Connection refused"), std::string::npos)
      << lines[8];
  // Nine lines come before the devices: COM1 to COM8, shown whether or not they have a device, and
  // COM12 from the environment.
  const std::vector<std::string> devices(lines.begin() + 9, lines.end());
  const std::string no_modem = " is not a serial device with modem lines";
  // The order is ttyS, ttyUSB, ttyACM, not alphabetical. The hint offers COM7 because COM5 and
  // COM6 are set here, and it uses the by-id name where there is one: ttyACM0 has a link, ttyUSB3
  // has none and gets its plain path.
  const std::vector<std::string> expected = {
      "",
      "Serial devices:",
      m.dev + "/ttyS0 on-board serial port, COM1: can be opened",
      "              16550A UART",
      m.dev + "/ttyUSB0 USB serial adapter, COM3, COM5: cannot be opened: " + m.dev + "/ttyUSB0" +
          no_modem,
      "              FTDI FT232R USB UART, serial A50285BI (ftdi_sio)",
      "              " + by_id,
      m.dev + "/ttyUSB3 USB serial adapter, no COM port: cannot be opened: " + m.dev + "/ttyUSB3" +
          no_modem,
      "              to use it: ARV_COM7=" + m.dev + "/ttyUSB3",
      m.dev + "/ttyACM0 USB modem, no COM port: cannot be opened: " + m.dev +
          "/ttyACM0 is in use by minicom (PID 4242)",
      "              Acme?Radio Programmer (cdc_acm)",
      "              " + m.dev + "/serial/by-id/usb-Acme_Programmer-if00",
      "              to use it: ARV_COM7=" + m.dev + "/serial/by-id/usb-Acme_Programmer-if00",
  };
  EXPECT_EQ(devices, expected);
  EXPECT_EQ(m.read_lock(), "      4242\n") << "minicom's lock is left alone";
}

TEST(PortsCommand, JsonSaysTheSame) {
  Machine m;
  // Only COM2 is set and it lies within COM1 to COM8, so there are exactly 8 ports.
  const nlohmann::json o = nlohmann::json::parse(m.list(true, {{"ARV_COM2", "/dev/ttyACM0"}}));
  ASSERT_EQ(o["ports"].size(), 8u);
  EXPECT_EQ(o["ports"][0]["port"], "COM1");
  EXPECT_EQ(o["ports"][0]["opens"], true);
  // Null marks a target that no variable gave; COM2 below names its variable instead.
  EXPECT_TRUE(o["ports"][0]["set_by"].is_null());
  EXPECT_EQ(o["ports"][1]["target"], "/dev/ttyACM0");
  EXPECT_EQ(o["ports"][1]["set_by"], "ARV_COM2");
  EXPECT_EQ(o["ports"][1]["why_not"], m.dev + "/ttyACM0 is in use by minicom (PID 4242)");
  EXPECT_TRUE(o["ports"][4]["target"].is_null()) << "COM5 has no device";
  ASSERT_EQ(o["devices"].size(), 4u);
  // Devices come in the order of the text listing: 0 is ttyS0, 1 ttyUSB0, 2 ttyUSB3, 3 ttyACM0.
  const nlohmann::json& usb = o["devices"][1];
  EXPECT_EQ(usb["device"], m.dev + "/ttyUSB0");
  EXPECT_EQ(usb["kind"], "USB serial adapter");
  EXPECT_EQ(usb["maker"], "FTDI");
  EXPECT_EQ(usb["product"], "FT232R USB UART");
  EXPECT_EQ(usb["serial"], "A50285BI");
  EXPECT_EQ(usb["driver"], "ftdi_sio");
  EXPECT_EQ(usb["by_id"][0], m.dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
  // COM3 alone, since ARV_COM5 is not set in this test.
  EXPECT_EQ(usb["ports"], nlohmann::json({"COM3"}));
  EXPECT_EQ(usb["opens"], false);
  const nlohmann::json& acm = o["devices"][3];
  EXPECT_EQ(acm["ports"], nlohmann::json({"COM2"}));
  EXPECT_EQ(acm["why_not"], m.dev + "/ttyACM0 is in use by minicom (PID 4242)");
}

}  // namespace
