/*
 * Keeps the setup choices as single bytes in a small PROM image, so that the record-file routines
 * can load and save them like an image. The getters read through byte_at; SET_creat and SET_store
 * write through put. Whether to save on exit is a plain member outside the image, so loading or
 * saving a file leaves it alone. A shared pointer that owns nothing names the settings in use;
 * SET_creat does not set it, so the caller must do so with SET_set_current.
 */
#include "app/settings.h"

#include <new>

#include "image/address_map.h"
#include "image/record_file.h"

namespace app {
namespace {

std::uint8_t byte_at(const Settings* s, std::uint16_t address) {
  // Without settings each byte reads as 0: bell off, colour off, port index 0.
  if (!s) return 0;
  Status st = kOk;
  return image::PROM_peek(s->image.get(), address, st);
}

void put(Settings* s, std::uint16_t address, std::uint8_t value) {
  Status st = kOk;
  image::PROM_poke(s->image.get(), value, address, st);
}

Settings*& current() {
  static Settings* settings = nullptr;
  return settings;
}

}  // namespace

SettingsPtr SET_creat(Status& status) {
  try {
    auto s = std::make_unique<Settings>();
    s->image = image::PROM_creat(image::kSettingsSize, kSettingsFill, status);
    if (!s->image) return nullptr;
    put(s.get(), image::kSettingsSize - 1, kSettingsFill);  // extent: the whole image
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
  // The shared pointer is cleared before the object goes, so that SET_current does not go on
  // returning it; a pointer to another object is left as it is.
  if (settings && current() == settings.get()) current() = nullptr;
  settings.reset();
}

void SET_load(Settings* settings, const char* name, Status& status) {
  if (!settings) {
    status = kNotValid;
    return;
  }
  image::PR1_lff(settings->image.get(), name, status);
}

void SET_save(const Settings* settings, const char* name, Status& status) {
  if (!settings) {
    status = kNotValid;
    return;
  }
  image::PR1_stf(settings->image.get(), name, status);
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
bool SET_save_on_exit(const Settings* settings) {
  return settings && settings->save_on_exit;
}

void SET_store(Settings* settings, bool bell, int port, bool colour, bool save_on_exit) {
  if (!settings) return;
  put(settings, kSetBellAddress, bell ? 1 : 0);
  put(settings, kSetPortAddress, static_cast<std::uint8_t>(port));
  put(settings, kSetColourAddress, colour ? 1 : 0);
  settings->save_on_exit = save_on_exit;
}

Settings* SET_current() {
  return current();
}
void SET_set_current(Settings* settings) {
  current() = settings;
}

}  // namespace app
