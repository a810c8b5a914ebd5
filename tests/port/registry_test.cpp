// Port targets parsed once into a scheme and its options, and the registry that opens each
// scheme's ports.
#include "port/registry.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "port/unavailable_port.h"

namespace port {
namespace {

EnvLookup environment(const std::map<std::string, std::string>& env) {
  return [env](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
}

TEST(ParseTarget, EachKindOfItem) {
  const EnvLookup env = environment({{"ARV_COM2", "sim:paced"}, {"ARV_COM3", "/dev/ttyACM0"}});
  struct Case {
    const char* item;
    std::string scheme, device, options, variable;
    int com, com_number;
  } cases[] = {
      {"COM1", kDeviceScheme, "/dev/ttyS0", "", "ARV_COM1", 1, 0},
      {"COM2", kSimScheme, "", "paced", "ARV_COM2", 2, 1},
      {"COM3", kDeviceScheme, "/dev/ttyACM0", "", "ARV_COM3", 3, 2},
      {"COM99", kDeviceScheme, "", "", "ARV_COM99", 99, 98},
      {"/dev/ttyUSB3", kDeviceScheme, "/dev/ttyUSB3", "", "-p", 0, 0},
      {"sim", kSimScheme, "", "", "-p", 0, 0},
      {"sim:", kSimScheme, "", "", "-p", 0, 0},
      {"sim:blank,records=varied", kSimScheme, "", "blank,records=varied", "-p", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    PortTarget t;
    int com_number = -1;
    std::string error;
    ASSERT_TRUE(parse_target(c.item, env, t, com_number, error)) << error;
    EXPECT_EQ(t.scheme, c.scheme);
    EXPECT_EQ(t.device, c.device);
    EXPECT_EQ(t.options, c.options);
    EXPECT_EQ(t.variable, c.variable);
    EXPECT_EQ(t.com, c.com);
    EXPECT_EQ(com_number, c.com_number);
    EXPECT_EQ(t.simulated(), c.scheme == kSimScheme);
  }
}

TEST(ParseTarget, RefusesWhatIsNoPort) {
  struct Case {
    const char* item;
    const char* error;
  } cases[] = {
      {"COM0", "no such port: COM0 (COM1 to COM99)"},
      {"COM100", "no such port: COM100 (COM1 to COM99)"},
      {"ttyUSB0", "not a port: ttyUSB0 (COMn, a device path, or sim[:options])"},
      {"simulator", "not a port: simulator (COMn, a device path, or sim[:options])"},
      {"COM", "not a port: COM (COMn, a device path, or sim[:options])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    PortTarget t;
    int com_number = 0;
    std::string error;
    EXPECT_FALSE(parse_target(c.item, environment({}), t, com_number, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(PortTarget, TextIsWhatWasGiven) {
  const EnvLookup env = environment({{"ARV_COM1", "sim:paced,keys=none"}});
  EXPECT_EQ(resolve_com(1, env).text(), "sim:paced,keys=none");
  EXPECT_EQ(resolve_com(2, env).text(), "/dev/ttyS1");
  EXPECT_EQ(resolve_com(5, env).text(), "");
}

// A port that only says which opener made it.
using Named = UnavailablePort;

TEST(PortRegistry, EachSchemeToItsOwnOpenerAndEachLinkItsOwnOpeners) {
  PortRegistry registry;
  int made = 0;
  registry.add(kDeviceScheme, [&made] {
    ++made;
    return Opener([](const PortTarget& t, Clock&) -> std::unique_ptr<SerialPort> {
      return std::make_unique<Named>("device " + t.device, "");
    });
  });
  registry.add(kSimScheme, [&made] {
    ++made;
    return Opener([](const PortTarget& t, Clock&) -> std::unique_ptr<SerialPort> {
      return std::make_unique<Named>("sim " + t.options, "");
    });
  });
  const Opener opener = registry.opener();
  EXPECT_EQ(made, 2) << "one opener of each scheme for this link";
  PortTarget device;
  device.device = "/dev/ttyUSB0";
  PortTarget simulated;
  simulated.scheme = kSimScheme;
  simulated.options = "paced";
  PortTarget unknown;
  unknown.scheme = "rfc2217";
  EXPECT_EQ(opener(device, real_clock())->device(), "device /dev/ttyUSB0");
  EXPECT_EQ(opener(simulated, real_clock())->device(), "sim paced");
  EXPECT_EQ(opener(unknown, real_clock()), nullptr) << "a scheme nobody registered: no port";
  EXPECT_FALSE(registry.knows("rfc2217"));
  registry.opener();
  EXPECT_EQ(made, 4) << "another link, openers of its own";
}

TEST(PortRegistry, TheTraceWrapsThePortsOfEveryScheme) {
  const std::string path = std::filesystem::temp_directory_path() /
                           ("arv-registry-trace-" + std::to_string(getpid()) + ".txt");
  std::string error;
  std::shared_ptr<TraceSink> sink = TraceSink::open(path, error);
  ASSERT_TRUE(sink) << error;
  PortRegistry registry;
  registry.add(kSimScheme, [] {
    return Opener([](const PortTarget&, Clock&) -> std::unique_ptr<SerialPort> {
      return std::make_unique<Named>("sim", "");
    });
  });
  PortTarget simulated;
  simulated.scheme = kSimScheme;
  std::unique_ptr<SerialPort> p = registry.opener(sink)(simulated, real_clock());
  ASSERT_TRUE(p);
  p->set_dtr(true);
  p.reset();
  sink.reset();
  std::ifstream in(path);
  const std::string trace{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::remove(path.c_str());
  EXPECT_NE(trace.find("DTR on"), std::string::npos) << trace;
}

TEST(OpenDevice, OnlyTheDeviceScheme) {
  PortTarget simulated;
  simulated.scheme = kSimScheme;
  EXPECT_EQ(open_device(simulated, real_clock()), nullptr);
  const PortTarget none = resolve_com(6, environment({}));
  std::unique_ptr<SerialPort> p = open_device(none, real_clock());
  ASSERT_TRUE(p);
  std::string reason;
  EXPECT_FALSE(p->open(2400, reason));
  EXPECT_EQ(reason, "COM6 has no device; set ARV_COM6 to one");
}

}  // namespace
}  // namespace port
