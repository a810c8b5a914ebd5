// `arv ports`: what each COM port stands for and whether it opens, then every serial device
// present with its stable names, its USB adapter, the COM port that stands for it and whether
// it opens and why not. With --json the same as one JSON object:
//
//   {"ports":   [{"port": "COM1", "target": "/dev/ttyS0", "set_by": null, "opens": true,
//                 "why_not": null}, ...],
//    "devices": [{"device": "/dev/ttyUSB0", "kind": "USB serial adapter", "by_id": [...],
//                 "maker": "FTDI", "product": "FT232R USB UART", "serial": "A50285BI",
//                 "driver": "ftdi_sio", "ports": ["COM3"], "opens": false,
//                 "why_not": "/dev/ttyUSB0 is in use by minicom (PID 4242)"}, ...]}
#pragma once

#include <cstdio>

#include "port/com_ports.h"
#include "port/registry.h"
#include "port/serial_devices.h"

namespace cli {

struct PortsQuery {
  port::EnvLookup getenv;
  port::DeviceRoots roots;
  bool json = false;
  std::FILE* out = stdout;
};

// COM1 to COM8 are always listed, COM9 to COM99 when the environment names them. Each port
// and device is opened (and closed again) once, with openers from `registry`.
void list_ports(const PortsQuery& query, const port::PortRegistry& registry);

}  // namespace cli
