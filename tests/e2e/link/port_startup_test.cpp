// A radio port that does not open at start-up is told once, with the device and the reason,
// and the program goes on without the radio.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/harness/session.h"

namespace {

using harness::Key;
using harness::Options;
using harness::Session;

// The message rows of the ATTENTION box (screen rows 7 to 10, inside its border), joined.
std::string message_rows(Session& s) {
  std::string text;
  for (int r = 7; r <= 10; ++r) {
    std::string row = s.text(r, 11, 58);
    const auto first = row.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    row = row.substr(first, row.find_last_not_of(' ') - first + 1);
    text += (text.empty() ? "" : " ") + row;
  }
  return text;
}

TEST(PortAtStartup, TheBoxNamesTheDeviceAndWhyItFailed) {
  const std::string long_path = "/nonexistent/long-folder-name/usb-serial-adapter-0";
  struct Case {
    std::string device;
    std::string reason;
    std::string radio_hex;  // text of radio.hex in the program's folder; empty: no such file
  } cases[] = {
      {"/nonexistent/ttyS9", "/nonexistent/ttyS9 does not exist"},
      {"/dev/null", "/dev/null is not a serial device with modem lines"},
      {long_path, long_path + " does not exist"},  // longer than the box: wraps, nothing lost
      // The simulated radio refuses to start without the memory it was asked to hold.
      {"sim:image=/nonexistent/radio.hex",
       "simulated radio: cannot load \"/nonexistent/radio.hex\": no such file"},
      {"sim:image=radio.hex",
       "simulated radio: cannot load \"radio.hex\": record 2 has a wrong checksum",
       ":020000001234B8\r\n:02001000ABCD00\r\n:00000001FF\r\n"},
      {"sim:paced,image=radio.hex",
       "simulated radio: cannot load \"radio.hex\": it ends before its end record",
       ":020000001234B8\r\n"},
      {"sim:misread=7FFF/1",
       "simulated radio: misread address 7FFF is outside its memory (8000-9FFF)"},
      // A serial port server that nothing answers for: port 1 of the loopback.
      {"rfc2217://127.0.0.1:1", "127.0.0.1:1: Connection refused"},
      {"rfc2217://bench3", "not a network port: rfc2217://bench3 (rfc2217://HOST:PORT)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Options o;
    o.env = {{"ARV_COM1", c.device}};
    o.cwd = harness::make_temp_dir();
    if (!c.radio_hex.empty()) std::ofstream(o.cwd + "/radio.hex", std::ios::binary) << c.radio_hex;
    struct Remove {
      std::string dir;
      ~Remove() { harness::remove_tree(dir); }
    } remove{o.cwd};
    Session s = Session::start(o);
    ASSERT_TRUE(s.wait_for("Unable to open comm port 1.  0107"));
    ASSERT_TRUE(s.wait_for(" A T T E N T I O N ! "));
    EXPECT_TRUE(s.wait_until(
        [&](Session& x) {
          return message_rows(x) == "Unable to open comm port 1.  0107 " + c.reason;
        },
        "the reason line"))
        << message_rows(s);
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_gone("Unable to open comm port"));
    s.dismiss_title();
    // The menus work without the radio; a radio command says there is none.
    s.open({"Radio", "Download"});
    EXPECT_TRUE(s.wait_for("Unable to communicate with radio."));
  }
}

}  // namespace
