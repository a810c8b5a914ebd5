// The user's setup: ring the bell on input errors, the serial port the radio is on, colour
// attributes, and whether Setup writes the setup file. The first three live in a 256-byte
// PROM image saved as a configuration file (arv.cfg); "save on exit" lives only in the run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "image/prom.h"

namespace image {

constexpr const char* kSetupFileName = "arv.cfg";

// Addresses in the settings image.
constexpr std::uint16_t kSetBellAddress = 4;    // 0 no, other yes
constexpr std::uint16_t kSetPortAddress = 5;    // 0 = COM1, 1 = COM2, ...
constexpr std::uint16_t kSetColourAddress = 6;  // 0 no, other yes
// The printer reports are printed on (reports/printer.h), a text ended by a 0 byte; all zero
// (as in a file written before the printer could be chosen) is the default printer.
constexpr std::uint16_t kSetPrinterAddress = 0x40;
constexpr std::uint16_t kSetPrinterSize = 64;  // the text and its 0 byte
constexpr std::uint8_t kSettingsFill = 0x00;

struct Settings {
  PromPtr image;  // 0x100 bytes, fill 0x00, extent 0x100 from creation
  bool save_on_exit = true;
};
using SettingsPtr = std::unique_ptr<Settings>;

// Bell on, COM1, colour on, save on exit.
SettingsPtr SET_creat(Status& status);
void SET_free(SettingsPtr& settings);
// Loads the image from a configuration file. The load fills the image with 0x00 first, so a
// setting the file does not mention reads 0 afterwards.
void SET_load(Settings* settings, const char* name, Status& status);
// Saves the whole image; the old file is replaced only when the new one is complete. A name
// that leads to anything but a regular file (a device, a FIFO) is refused (0x0205).
void SET_save(const Settings* settings, const char* name, Status& status);

bool SET_bell(const Settings* settings);
int SET_port(const Settings* settings);  // 0 = COM1
bool SET_colour(const Settings* settings);
bool SET_save_on_exit(const Settings* settings);
std::string SET_printer(const Settings* settings);
// Cut at kSetPrinterSize - 1 characters.
void SET_set_printer(Settings* settings, std::string_view printer);
// The printer to print on: ARV_PRINTER when it is set, else the setting.
std::string printer_setting(const Settings* settings);

// What the setup form stores when accepted.
void SET_store(Settings* settings, bool bell, int port, bool colour, bool save_on_exit);

}  // namespace image
