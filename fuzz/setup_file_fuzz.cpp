// The setup file: any arv.cfg loads into the settings or leaves them, the settings read
// back as values the Setup form can show, and they save and load back unchanged.
#include <cstdint>
#include <string>

#include "app/setup.h"
#include "fuzz/fuzz_common.h"
#include "image/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string in = fuzz::scratch_dir() + "/arv.cfg";
  const std::string out = fuzz::scratch_dir() + "/saved.cfg";
  fuzz::write_file(in, data, size);

  Status st = 0xFFFF;
  image::SettingsPtr settings = image::SET_creat(st);
  FUZZ_CHECK(settings && st == kOk);
  image::SET_load(settings.get(), in.c_str(), st);
  FUZZ_CHECK(settings->image->bytes.size() == 0x100);
  const int port = image::SET_port(settings.get());
  FUZZ_CHECK(port >= 0 && port <= 0xFF);
  FUZZ_CHECK(app::port_text(port).size() == 5);
  (void)image::SET_bell(settings.get());
  (void)image::SET_colour(settings.get());

  image::SET_save(settings.get(), out.c_str(), st);
  FUZZ_CHECK(st == kOk);
  image::SettingsPtr again = image::SET_creat(st);
  image::SET_load(again.get(), out.c_str(), st);
  FUZZ_CHECK(st == kOk);
  FUZZ_CHECK(again->image->bytes == settings->image->bytes);
  return 0;
}
