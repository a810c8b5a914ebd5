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

// The returned lookup carries its own copy of the map, so a caller may pass a temporary. The
// pointers it hands out lead into that copy and last only as long as the lookup holding it. An
// unset name gives nullptr, which stays distinct from a variable set to empty text.
EnvLookup environment(const std::map<std::string, std::string>& env) {
  return [env](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
}

TEST(ParseTarget, EachKindOfItem) {
  // COM1 and COM99 are left out on purpose: with no variable set, COM1 falls back to /dev/ttyS0,
  // while COM99 still parses but with an empty device.
  const EnvLookup env = environment({{"ARV_COM2", "sim:paced"},
                                     {"ARV_COM3", "/dev/ttyACM0"},
                                     {"ARV_COM4", "rfc2217://bench3:4001"}});
  // `com` is the number as typed and `com_number` counts from zero, so COM4 gives 4 and 3. A path,
  // a URL or sim gives 0 for both; only `com` then tells it from COM1, whose pair is 1 and 0.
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
      {"COM4", kNetworkScheme, "rfc2217://bench3:4001", "bench3:4001", "ARV_COM4", 4, 3},
      {"rfc2217://10.0.0.7:4001", kNetworkScheme, "rfc2217://10.0.0.7:4001", "10.0.0.7:4001", "-p",
       0, 0},
      {"rfc2217://[fe80::1]:2217", kNetworkScheme, "rfc2217://[fe80::1]:2217", "[fe80::1]:2217",
       "-p", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    PortTarget t;
    // No case expects -1, so a parse that forgot to set the number fails even where 0 is right.
    int com_number = -1;
    std::string error;
    ASSERT_TRUE(parse_target(c.item, env, t, com_number, error)) << error;
    EXPECT_EQ(t.scheme, c.scheme);
    EXPECT_EQ(t.device, c.device);
    EXPECT_EQ(t.options, c.options);
    EXPECT_EQ(t.variable, c.variable);
    EXPECT_EQ(t.com, c.com);
    EXPECT_EQ(com_number, c.com_number);
    // Both predicates are checked on every item, so a device path must answer false to each of
    // them.
    EXPECT_EQ(t.simulated(), c.scheme == kSimScheme);
    EXPECT_EQ(t.networked(), c.scheme == kNetworkScheme);
  }
}

TEST(ParseTarget, RefusesWhatIsNoPort) {
  // Three kinds of refusal, each with its own message. COM0 and COM100 sit just outside the range,
  // whereas COM without digits is no port at all. Among the network items, 70000 is above 65535,
  // the highest TCP port, and fe80::1:4001 lacks the brackets that would show where the address
  // ends.
  struct Case {
    const char* item;
    const char* error;
  } cases[] = {
      {"COM0", "no such port: COM0 (COM1 to COM99)"},
      {"COM100", "no such port: COM100 (COM1 to COM99)"},
      {"ttyUSB0",
       "not a port: ttyUSB0 (COMn, a device path, rfc2217://HOST:PORT or sim[:options])"},
      {"simulator",
       "not a port: simulator (COMn, a device path, rfc2217://HOST:PORT or sim[:options])"},
      {"COM", "not a port: COM (COMn, a device path, rfc2217://HOST:PORT or sim[:options])"},
      {"rfc2217://bench3", "not a network port: rfc2217://bench3 (rfc2217://HOST:PORT)"},
      {"rfc2217://bench3:", "not a network port: rfc2217://bench3: (rfc2217://HOST:PORT)"},
      {"rfc2217://:4001", "not a network port: rfc2217://:4001 (rfc2217://HOST:PORT)"},
      {"rfc2217://bench3:70000",
       "not a network port: rfc2217://bench3:70000 (rfc2217://HOST:PORT)"},
      {"rfc2217://bench3:40x1", "not a network port: rfc2217://bench3:40x1 (rfc2217://HOST:PORT)"},
      {"rfc2217://fe80::1:4001",
       "not a network port: rfc2217://fe80::1:4001 (rfc2217://HOST:PORT)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    PortTarget t;
    int com_number = 0;
    std::string error;
    // With no variables set, each refusal rests on the item's text alone.
    EXPECT_FALSE(parse_target(c.item, environment({}), t, com_number, error));
    EXPECT_EQ(error, c.error);
  }
}

// The text is that of the target behind the COM number, not the COM name: COM2 without a variable
// reads /dev/ttyS1, and COM5, which has no default device, reads as empty.
TEST(PortTarget, TextIsWhatWasGiven) {
  const EnvLookup env = environment({{"ARV_COM1", "sim:paced,keys=none"}});
  EXPECT_EQ(resolve_com(1, env).text(), "sim:paced,keys=none");
  EXPECT_EQ(resolve_com(2, env).text(), "/dev/ttyS1");
  EXPECT_EQ(resolve_com(5, env).text(), "");
}

// The brackets only keep an IPv6 address's own colons apart from the one before the port, so they
// are dropped from the host: [::1]:4001 gives ::1 and 4001.
TEST(SplitHostPort, NamesAddressesAndBracketedIpv6) {
  struct Case {
    const char* text;
    const char* host;
    const char* service;
  } cases[] = {
      {"bench3:4001", "bench3", "4001"},
      {"192.168.7.20:2217", "192.168.7.20", "2217"},
      {"[::1]:4001", "::1", "4001"},
      {"bench3.shop.example:1", "bench3.shop.example", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string host, service, error;
    ASSERT_TRUE(split_host_port(c.text, host, service, error)) << error;
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(service, c.service);
  }
  std::string host, service, error;
  // After the closing bracket a colon must follow; digits placed straight after it are not taken
  // as the port.
  EXPECT_FALSE(split_host_port("[::1]4001", host, service, error));
  EXPECT_EQ(error, "not a network port: [::1]4001 (HOST:PORT, the port a number)");
}

// A port that only says which opener made it.
using Named = UnavailablePort;

TEST(PortRegistry, EachSchemeToItsOwnOpenerAndEachLinkItsOwnOpeners) {
  PortRegistry registry;
  int made = 0;
  // What is registered is a factory: the outer lambda runs when a link asks for its opener, the
  // inner one when a port is opened. `made` counts only the outer runs.
  registry.add(kDeviceScheme, [&made] {
    ++made;
    return Opener([](const PortTarget& t, Clock&) -> std::unique_ptr<SerialPort> {
      // The name given here comes back from device(), so it shows both which opener ran and which
      // field of the target reached it.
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
  // No scheme is set here; the target must default to the device scheme to reach the first opener.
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
  // The result is dropped because only the count matters: both factories run again, taking `made`
  // from 2 to 4.
  registry.opener();
  EXPECT_EQ(made, 4) << "another link, openers of its own";
}

TEST(PortRegistry, TheTraceWrapsThePortsOfEveryScheme) {
  // The process number in the name keeps test runs going on at the same time from sharing a file.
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
  // The port goes before the test's own hold on the sink, and both go before the file is read;
  // otherwise trace text still held in a buffer could be missing from it.
  p.reset();
  sink.reset();
  std::ifstream in(path);
  const std::string trace{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The text is already in memory, so the file can go before the check and a failed expectation
  // leaves nothing behind.
  std::remove(path.c_str());
  EXPECT_NE(trace.find("DTR on"), std::string::npos) << trace;
}

// Two different failures: a target of another scheme gives no port at all, while a COM number
// without a device gives a port whose open() fails and says which variable to set.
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
