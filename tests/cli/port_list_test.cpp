/*
 * Checks the way from a comma-separated list of ports to the set of ports a run uses.
 * split_targets cuts the text into items, port_spec turns an item into a target with a tag and a
 * port number, distinct_ports refuses a list that names one port twice and makes equal tags
 * differ, and per_port_path puts a tag into a file name. The tests are tables of cases run in a
 * loop, with the input as the scope trace so that a failure names its case. Environment variables
 * come from a map behind a lambda, so the machine's own settings play no part.
 */
#include "cli/port_list.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

namespace {

// A comma parts the items of the list and also the options of a "sim" item, so what a word means
// depends on what stands before it. After a sim item a lower-case word or a name=value pair is one
// more option; a COM name, a path, an rfc2217 address or another sim starts a new item.
TEST(PortList, ItemsSplitAtCommasExceptInsideTheSimulatedRadiosOptions) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
  // A bare "sim" takes its first option with a colon: "sim,paced" comes out as "sim:paced", the
  // same item as if it had been typed that way. Empty items, as in ",COM1,,COM3,", vanish without
  // an error.
  const Case cases[] = {
      {"COM1", {"COM1"}},
      {"COM1,COM2,/dev/ttyUSB3", {"COM1", "COM2", "/dev/ttyUSB3"}},
      {"sim:paced,cts-never,COM2", {"sim:paced,cts-never", "COM2"}},
      {"sim,paced", {"sim:paced"}},
      {"sim:paced,sim:paced,silent-after=3", {"sim:paced", "sim:paced,silent-after=3"}},
      {",COM1,,COM3,", {"COM1", "COM3"}},
      {"COM1,paced", {"COM1", "paced"}},  // not the options of a sim: an item of its own
      // An option's value may hold a '/': a path is a port only where it is an item itself.
      {"sim:blank,image=/tmp/x/good.hex", {"sim:blank,image=/tmp/x/good.hex"}},
      {"sim,state=/run/radio.txt,COM2", {"sim:state=/run/radio.txt", "COM2"}},
      {"sim:image=/tmp/a.hex,keep,sim:image=/tmp/b.hex,keep",
       {"sim:image=/tmp/a.hex,keep", "sim:image=/tmp/b.hex,keep"}},
      {"sim:paced,/dev/ttyUSB0,rfc2217://host:4000",
       {"sim:paced", "/dev/ttyUSB0", "rfc2217://host:4000"}},
      {"sim,Paced", {"sim", "Paced"}},  // an option is written in lower case
      {"rfc2217://a:4001,rfc2217://b:4001", {"rfc2217://a:4001", "rfc2217://b:4001"}},
      {"sim:paced,rfc2217://[::1]:4001", {"sim:paced", "rfc2217://[::1]:4001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(port::split_targets(c.text), c.items);
  }
}

TEST(PortList, EachItemNamesItsTarget) {
  // COM1 is left out on purpose of the lookup, so its case shows the built-in device /dev/ttyS0,
  // while COM2 and COM3 show that a variable replaces it.
  const std::map<std::string, std::string> env = {{"ARV_COM2", "sim:paced"},
                                                  {"ARV_COM3", "/dev/ttyACM0"}};
  // Null stands for a variable that is not set. The pointer leads into the map's own string, so
  // the map must outlive the lookup and stay unchanged while a result is in use.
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
  // The port number counts from 0 for a COM name (COM3 gives 2) and is 0 for other items, so it
  // does not tell COM1 from a path. In a server's tag the brackets go and each colon becomes a
  // dash: "[::1]:4001" gives "--1-4001".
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
    // The 4 is the item's place in the list. It shows only in the tag of an item written as sim
    // ("sim4"); COM2 keeps the tag COM2 although it stands for a simulated radio.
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

// The tag goes before the extension of the last path component. The dot in "dir.v2/out" belongs to
// the folder and the one in ".hidden" starts the name, so in both the tag goes at the end. With a
// single port the path stays as given.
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

// Two names of one port would run one radio twice and leave one file; each simulated radio
// written as "sim" is a radio of its own.
TEST(PortList, APortNamedTwiceIsRefused) {
  // The process ID keeps two runs at the same time out of each other's folder.
  const std::string dir = ::testing::TempDir() + "arv-ports-" + std::to_string(getpid());
  std::filesystem::create_directories(dir + "/by-id");
  std::filesystem::create_directories(dir + "/other");
  // Empty files are enough, since the cases only compare paths. The two share the file name ttyX,
  // so both would get the tag ttyX.
  std::ofstream(dir + "/ttyX") << "";
  std::ofstream(dir + "/other/ttyX") << "";
  std::error_code ec;
  // create_symlink throws if the name exists, so a link left by an earlier run goes first; the
  // error code keeps a missing one from throwing.
  std::filesystem::remove(dir + "/by-id/usb-adapter", ec);
  std::filesystem::create_symlink(dir + "/ttyX", dir + "/by-id/usb-adapter");
  const std::map<std::string, std::string> env = {{"ARV_COM2", "sim"}};
  const port::EnvLookup getenv_fn = [&env](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  struct Case {
    std::vector<std::string> items;
    std::string error;              // empty: accepted
    std::vector<std::string> tags;  // when accepted
  };
  const Case cases[] = {
      {{"COM1", "COM1"}, "port COM1 is named twice", {}},
      {{"COM1", "/dev/ttyS0"}, "ports COM1 and /dev/ttyS0 are the same device, /dev/ttyS0", {}},
      {{"COM2", "COM2"}, "port COM2 is named twice", {}},  // one simulated radio, one file
      {{dir + "/by-id/usb-adapter", dir + "/ttyX"},
       "ports " + dir + "/by-id/usb-adapter and " + dir + "/ttyX are the same device, " + dir +
           "/ttyX",
       {}},
      {{"sim", "sim", "sim:paced"}, "", {"sim1", "sim2", "sim3"}},
      {{dir + "/ttyX", dir + "/other/ttyX"}, "", {"ttyX", "ttyX-2"}},
      {{"COM1", "COM2", "COM3"}, "", {"COM1", "COM2", "COM3"}},
  };
  for (const Case& c : cases) {
    // Reads two items, so each case must have at least two.
    SCOPED_TRACE(c.items[0] + "," + c.items[1]);
    std::vector<cli::PortSpec> ports;
    std::string error;
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      cli::PortSpec p;
      // Places count from 1, which makes the tags of three simulated radios sim1, sim2 and sim3.
      ASSERT_TRUE(cli::port_spec(c.items[i], static_cast<int>(i) + 1, getenv_fn, p, error));
      ports.push_back(p);
    }
    // This call sees the ports together, so it is here that the second ttyX becomes ttyX-2. The
    // tags are therefore read after it.
    EXPECT_EQ(cli::distinct_ports(ports, error), c.error.empty());
    // For an accepted list this also requires that neither call leaves text in error.
    EXPECT_EQ(error, c.error);
    if (!c.error.empty()) continue;
    std::vector<std::string> tags;
    for (const cli::PortSpec& p : ports) tags.push_back(p.tag);
    EXPECT_EQ(tags, c.tags);
  }
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
