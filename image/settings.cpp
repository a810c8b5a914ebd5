/*
 * Keeps the user's setup as single bytes and one text at fixed addresses of a small PROM image, so
 * that saving and loading it is saving and loading that image. The getters and setters go through
 * byte_at and put, while the save-on-exit flag sits beside the image and is untouched by a load.
 */
#include "image/settings.h"

#include <sys/stat.h>

#include <cstdlib>
#include <new>

#include "image/address_map.h"
#include "image/record_file.h"

namespace image {
namespace {

// Null settings read as 0, so the getters built on this give off, port 0 or an empty text; the
// status of the peek is dropped.
std::uint8_t byte_at(const Settings* s, std::uint16_t address) {
  if (!s) return 0;
  Status st = kOk;
  return PROM_peek(s->image.get(), address, st);
}

void put(Settings* s, std::uint16_t address, std::uint8_t value) {
  Status st = kOk;
  PROM_poke(s->image.get(), value, address, st);
}

}  // namespace

// The printer text is not written here: the fill leaves it all zero, which means the default
// printer.
SettingsPtr SET_creat(Status& status) {
  try {
    auto s = std::make_unique<Settings>();
    s->image = PROM_creat(kSettingsSize, kSettingsFill, status);
    if (!s->image) return nullptr;
    put(s.get(), kSettingsSize - 1, kSettingsFill);  // extent: the whole image
    put(s.get(), kSetBellAddress, 1);
    put(s.get(), kSetPortAddress, 0);
    put(s.get(), kSetColourAddress, 1);
    s->save_on_exit = true;
    status = kOk;
    return s;
  } catch (const std::bad_alloc&) {
    status = kNoMemory;
    return nullptr;
  }
}

void SET_free(SettingsPtr& settings) {
  settings.reset();
}

void SET_load(Settings* settings, const char* name, Status& status) {
  if (!settings) {
    status = kNotValid;
    return;
  }
  PR1_lff(settings->image.get(), name, status);
}

// stat follows links, so a link is judged by what it leads to. A name that stat cannot find goes
// on to PR1_stf, which can then create the file.
void SET_save(const Settings* settings, const char* name, Status& status) {
  if (!settings) {
    status = kNotValid;
    return;
  }
  // The setup is read back only from a regular file: one that goes to a device or a FIFO
  // (a link to /dev/zero or /dev/null swallows every byte) is not saved.
  if (struct stat st = {}; name && stat(name, &st) == 0 && !S_ISREG(st.st_mode)) {
    status = kIhCannotOpen;
    return;
  }
  PR1_stf(settings->image.get(), name, status);
}

bool SET_bell(const Settings* settings) {
  return byte_at(settings, kSetBellAddress) != 0;
}
int SET_port(const Settings* settings) {
  return byte_at(settings, kSetPortAddress);
}
bool SET_colour(const Settings* settings) {
  return byte_at(settings, kSetColourAddress) != 0;
}
std::string SET_printer(const Settings* settings) {
  std::string text;
  // Stops after 63 bytes, 0x40 to 0x7E, even if a loaded file left no 0 byte in the field.
  for (std::uint16_t a = kSetPrinterAddress; a < kSetPrinterAddress + kSetPrinterSize - 1; ++a) {
    const std::uint8_t b = byte_at(settings, a);
    if (b == 0) break;
    text += static_cast<char>(b);
  }
  return text;
}

void SET_set_printer(Settings* settings, std::string_view printer) {
  printer = printer.substr(0, kSetPrinterSize - 1);
  // Writes all 64 bytes, so "lp" is followed by 62 zeros and no tail of a longer earlier name
  // survives.
  for (std::uint16_t i = 0; i < kSetPrinterSize; ++i) {
    const auto b = i < printer.size() ? static_cast<std::uint8_t>(printer[i]) : std::uint8_t{0};
    put(settings, static_cast<std::uint16_t>(kSetPrinterAddress + i), b);
  }
}

std::string printer_setting(const Settings* settings) {
  // Only the presence of the variable is tested, so one set to an empty text still overrides the
  // setting.
  if (const char* env = std::getenv("ARV_PRINTER")) return env;
  return settings ? SET_printer(settings) : std::string();
}

bool SET_save_on_exit(const Settings* settings) {
  return settings && settings->save_on_exit;
}

void SET_store(Settings* settings, bool bell, int port, bool colour, bool save_on_exit) {
  if (!settings) return;
  put(settings, kSetBellAddress, bell ? 1 : 0);
  // The port has one byte, so it must lie in 0 to 255; 256 would be stored as 0.
  put(settings, kSetPortAddress, static_cast<std::uint8_t>(port));
  put(settings, kSetColourAddress, colour ? 1 : 0);
  settings->save_on_exit = save_on_exit;
}

}  // namespace image
