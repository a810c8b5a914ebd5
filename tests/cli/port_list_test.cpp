#include "cli/port_list.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(PortList, ItemsSplitAtCommasExceptInsideTheSimulatedRadiosOptions) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"COM1", {"COM1"}},
      {"COM1,COM2,/dev/ttyUSB3", {"COM1", "COM2", "/dev/ttyUSB3"}},
      {"sim:paced,cts-never,COM2", {"sim:paced,cts-never", "COM2"}},
      {"sim,paced", {"sim:paced"}},
      {"sim:paced,sim:paced,silent-after=3", {"sim:paced", "sim:paced,silent-after=3"}},
      {",COM1,,COM3,", {"COM1", "COM3"}},
      {"COM1,paced", {"COM1", "paced"}},  // not the options of a sim: an item of its own
      {"rfc2217://a:4001,rfc2217://b:4001", {"rfc2217://a:4001", "rfc2217://b:4001"}},
      {"sim:paced,rfc2217://[::1]:4001", {"sim:paced", "rfc2217://[::1]:4001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(port::split_targets(c.text), c.items);
  }
}

TEST(PortList, EachItemNamesItsTarget) {
  const std::map<std::string, std::string> env = {{"ARV_COM2", "sim:paced"},
                                                  {"ARV_COM3", "/dev/ttyACM0"}};
  const port::EnvLookup getenv_fn = [&env](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  struct Case {
    const char* item;
    bool ok;
    std::string device;
    bool simulated;
    std::string options;
    std::string tag;
    int port_number;
  };
  const Case cases[] = {
      {"COM1", true, "/dev/ttyS0", false, "", "COM1", 0},
      {"COM2", true, "", true, "paced", "COM2", 1},
      {"COM3", true, "/dev/ttyACM0", false, "", "COM3", 2},
      {"/dev/ttyUSB3", true, "/dev/ttyUSB3", false, "", "ttyUSB3", 0},
      {"sim:cts-never", true, "", true, "cts-never", "sim4", 0},
      // A file name per server: its host and port.
      {"rfc2217://bench3:4001", true, "rfc2217://bench3:4001", false, "bench3:4001", "bench3-4001",
       0},
      {"rfc2217://[::1]:4001", true, "rfc2217://[::1]:4001", false, "[::1]:4001", "--1-4001", 0},
      {"COM0", false, "", false, "", "", 0},
      {"ttyUSB0", false, "", false, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    cli::PortSpec wanted;
    std::string error;
    ASSERT_EQ(cli::port_spec(c.item, 4, getenv_fn, wanted, error), c.ok) << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(wanted.label, c.item);
    EXPECT_EQ(wanted.target.device, c.device);
    EXPECT_EQ(wanted.target.simulated(), c.simulated);
    EXPECT_EQ(wanted.target.options, c.options);
    EXPECT_EQ(wanted.tag, c.tag);
    EXPECT_EQ(wanted.port_number, c.port_number);
  }
}

TEST(PortList, FilesPerPortCarryThePortsTag) {
  struct Case {
    const char* path;
    bool several;
    const char* out;
  };
  const Case cases[] = {
      {"out.hex", false, "out.hex"},           {"out.hex", true, "out-COM1.hex"},
      {"dir.v2/out", true, "dir.v2/out-COM1"}, {"/tmp/trace", true, "/tmp/trace-COM1"},
      {".hidden", true, ".hidden-COM1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(cli::per_port_path(c.path, "COM1", c.several), c.out);
  }
}

}  // namespace
