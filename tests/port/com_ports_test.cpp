/*
 * Checks how a COM number becomes a port target, either a device path or the simulated radio with
 * its options. The table test hands resolve_com a lookup function of its own, so the real
 * environment plays no part. The second test leaves that argument out and sets a real variable
 * instead.
 */
#include "port/com_ports.h"

#include <gtest/gtest.h>

#include <map>

namespace port {
namespace {

TEST(ResolveCom, EnvironmentFirstThenDefaults) {
  struct Case {
    int com;
    const char* value;  // ARV_COMn, nullptr when unset
    std::string device;
    bool simulated;
    std::string options;
    bool from_environment;
  } cases[] = {
      {1, nullptr, "/dev/ttyS0", false, "", false},
      {2, nullptr, "/dev/ttyS1", false, "", false},
      {3, nullptr, "/dev/ttyUSB0", false, "", false},
      {4, nullptr, "/dev/ttyUSB1", false, "", false},
      {5, nullptr, "", false, "", false},       // no default beyond COM4
      {1, "", "/dev/ttyS0", false, "", false},  // empty counts as unset
      {1, "/dev/ttyACM0", "/dev/ttyACM0", false, "", true},
      {7, "/dev/serial/by-id/usb-x", "/dev/serial/by-id/usb-x", false, "", true},
      {2, "sim", "", true, "", true},
      {1, "sim:", "", true, "", true},
      {1, "sim:cts-never", "", true, "cts-never", true},
      {3, "sim:paced,keys=1A+1F", "", true, "paced,keys=1A+1F", true},
      {1, "simulator", "simulator", false, "", true},  // only "sim" itself is special
  };
  for (const Case& c : cases) {
    std::map<std::string, const char*> env;
    const std::string name = "ARV_COM" + std::to_string(c.com);
    // An unset variable stays out of the map, so the lookup returns nullptr; an empty one goes in
    // and returns an empty string. Both must lead to the default device.
    if (c.value) env[name] = c.value;
    const PortTarget t = resolve_com(c.com, [&env](const char* n) -> const char* {
      auto it = env.find(n);
      return it == env.end() ? nullptr : it->second;
    });
    const std::string label = name + "=" + (c.value ? c.value : "(unset)");
    EXPECT_EQ(t.com, c.com) << label;
    // The variable's name is filled in even when the default device was used.
    EXPECT_EQ(t.variable, name) << label;
    EXPECT_EQ(t.device, c.device) << label;
    EXPECT_EQ(t.simulated(), c.simulated) << label;
    EXPECT_EQ(t.options, c.options) << label;
    EXPECT_EQ(t.from_environment, c.from_environment) << label;
  }
}

TEST(ResolveCom, ReadsTheProcessEnvironment) {
  ::setenv("ARV_COM9", "sim:garbage", 1);
  // COM9 has no default, so a simulated target can only have come from the variable, which is
  // removed again before the checks.
  const PortTarget t = resolve_com(9);
  ::unsetenv("ARV_COM9");
  EXPECT_TRUE(t.simulated());
  EXPECT_EQ(t.options, "garbage");
}

}  // namespace
}  // namespace port
