/*
 * Checks the program settings, which are kept as bytes of a 0x100-byte PROM image and stored on
 * disk as hex records. SET_store and SET_set_printer change the image, SET_save writes all of it,
 * and SET_load reads a file into a settings object. Saved files are loaded into a second, fresh
 * object, so the values compared come from the file and not from memory.
 */
#include "image/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "image/record_file.h"
#include "temp_dir.h"

namespace image {
namespace {

using testing_files::read_text;
using testing_files::TempDir;
using testing_files::write_text;

SettingsPtr make() {
  Status st = 0xFFFF;
  SettingsPtr s = SET_creat(st);
  EXPECT_EQ(st, kOk);
  return s;
}

// Groups three settings so that one EXPECT_EQ covers them through the defaulted comparison.
struct Values {
  bool bell;
  int port;
  bool colour;
  bool operator==(const Values&) const = default;
};
Values values(const Settings* s) {
  return {SET_bell(s), SET_port(s), SET_colour(s)};
}

TEST(Settings, Defaults) {
  SettingsPtr s = make();
  EXPECT_EQ(values(s.get()), (Values{true, 0, true}));
  EXPECT_TRUE(SET_save_on_exit(s.get()));
  EXPECT_EQ(image::PROM_size(s->image.get()), 0x100);
  EXPECT_EQ(image::PROM_extent(s->image.get()), 0x100);
  for (int a = 0; a < 0x100; ++a) {
    // Addresses 4, 5 and 6 hold the bell, the port and the colour; the rest of a new image is 0.
    if (a < 4 || a > 6) {
      EXPECT_EQ(s->image->bytes[a], 0) << a;
    }
  }
}

TEST(Settings, LoadFromFile) {
  // A file that opens replaces the defaults even where it has no record for them; one that cannot
  // be opened leaves them. In :03000400010100F7 three bytes go to address 4 onwards: bell 1, port
  // 1, colour 0. Records read before the end record is found missing stay in the image.
  struct Case {
    const char* name;
    std::string text;
    bool exists;
    Status status;
    Values after;
  } cases[] = {
      {"only the end record: every setting reads 0",
       ":00000001FF\r\n",
       true,
       kOk,
       {false, 0, false}},
      {"missing file: defaults stay", "", false, image::kIhCannotOpen, {true, 0, true}},
      {"COM2, bell, no colour",
       ":03000400010100F7\r\n:00000001FF\r\n",
       true,
       kOk,
       {true, 1, false}},
      {"no end record: the port is read, the load fails",
       ":0100050003F7\r\n",
       true,
       kEndOfFile,
       {false, 3, false}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.file("arv.cfg");
    if (c.exists) write_text(path, c.text);
    SettingsPtr s = make();
    Status st = 0xFFFF;
    SET_load(s.get(), path.c_str(), st);
    EXPECT_EQ(st, c.status) << c.name;
    EXPECT_EQ(values(s.get()), c.after) << c.name;
    EXPECT_TRUE(SET_save_on_exit(s.get())) << c.name << ": not stored in the file";
  }
}

TEST(Settings, SaveWritesTheWholeImage) {
  TempDir dir;
  const std::string path = dir.file("arv.cfg");
  SettingsPtr s = make();
  SET_store(s.get(), false, 1, true, false);
  EXPECT_EQ(s->image->bytes[5], 1);
  Status st = 0xFFFF;
  SET_save(s.get(), path.c_str(), st);
  ASSERT_EQ(st, kOk);
  const std::string text = read_text(path);
  // 16 records of 16 bytes cover the 0x100 bytes, and the end record makes the 17th line.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 17);
  // Data bytes 4 to 6 are 00 01 01: bell off, port 1, colour on. The record's bytes add up to 0x10
  // + 1 + 1 = 0x12, whose two's complement is the checksum EE.
  EXPECT_EQ(text.substr(0, 45), ":1000000000000000000101000000000000000000EE\r\n");
  EXPECT_EQ(text.substr(text.size() - 13), ":00000001FF\r\n");

  SettingsPtr again = make();
  SET_load(again.get(), path.c_str(), st);
  EXPECT_EQ(st, kOk);
  EXPECT_EQ(values(again.get()), (Values{false, 1, true}));
  EXPECT_TRUE(again->image->bytes == s->image->bytes);
}

TEST(Settings, PrinterTextKeptInTheImage) {
  TempDir dir;
  // A file written before the printer could be chosen: the default printer.
  const std::string old_file = dir.file("old.cfg");
  write_text(old_file, ":03000400010100F7\r\n:00000001FF\r\n");
  SettingsPtr old = make();
  Status st = 0xFFFF;
  SET_load(old.get(), old_file.c_str(), st);
  EXPECT_EQ(st, kOk);
  EXPECT_EQ(SET_printer(old.get()), "");
  EXPECT_EQ(values(old.get()), (Values{true, 1, false}));

  const std::string path = dir.file("arv.cfg");
  SettingsPtr s = make();
  SET_set_printer(s.get(), "lp:office");
  SET_set_printer(s.get(), "/dev/usb/lp0");  // a shorter text leaves nothing of the longer one
  SET_save(s.get(), path.c_str(), st);
  ASSERT_EQ(st, kOk);
  SettingsPtr again = make();
  SET_load(again.get(), path.c_str(), st);
  EXPECT_EQ(SET_printer(again.get()), "/dev/usb/lp0");
  EXPECT_EQ(values(again.get()), values(s.get()));

  SET_set_printer(s.get(), std::string(100, 'x'));
  // A text that is too long is cut to one character less than kSetPrinterSize, not refused.
  EXPECT_EQ(SET_printer(s.get()), std::string(kSetPrinterSize - 1, 'x'));

  ::setenv("ARV_PRINTER", "file:out.prn", 1);
  // The environment variable wins over the stored text while it is set, so it must be unset before
  // the two checks that follow.
  EXPECT_EQ(printer_setting(s.get()), "file:out.prn");
  ::unsetenv("ARV_PRINTER");
  EXPECT_EQ(printer_setting(again.get()), "/dev/usb/lp0");
  EXPECT_EQ(printer_setting(nullptr), "");
}

TEST(Settings, FreeReleasesTheObject) {
  SettingsPtr s = make();
  SET_free(s);
  EXPECT_EQ(s, nullptr);
}

}  // namespace
}  // namespace image
