// The serial devices present on this machine, as a user looks for the one the radio is on:
// on-board ports (/dev/ttyS*) that have a UART behind them, USB-serial adapters
// (/dev/ttyUSB*) and USB modems (/dev/ttyACM*), each with its stable names in
// /dev/serial/by-id/ and, for USB, the adapter's maker, product and serial number as sysfs
// has them. The /dev and /sys folders are parameters, so that tests read a tree of their own.
#pragma once

#include <string>
#include <vector>

namespace port {

struct DeviceRoots {
  std::string dev = "/dev";
  std::string sys = "/sys";
};

struct SerialDevice {
  std::string path;                // under the dev root: "/dev/ttyUSB0"
  std::string kind;                // "on-board serial port", "USB serial adapter", "USB modem"
  std::vector<std::string> by_id;  // the /dev/serial/by-id/ names that lead to it, in order
  // From the USB device it belongs to, where sysfs says; an on-board port's product is its
  // UART ("16550A UART").
  std::string maker;
  std::string product;
  std::string serial;
  std::string driver;  // of a USB interface: "ftdi_sio", "cp210x", "cdc_acm"
};

// Every such device under `roots`, on-board ports first, each kind in the order of its number.
// Texts from sysfs and by-id names carry no control characters (each shows as '?').
std::vector<SerialDevice> find_serial_devices(const DeviceRoots& roots = {});

// The device a path names, links followed ("/dev/serial/by-id/usb-..." gives "/dev/ttyUSB0");
// the path as given when it names nothing.
std::string real_device_path(const std::string& path);

}  // namespace port
