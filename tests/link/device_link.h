// A link on a serial device whose driver is a fake (tests/port/fake_sys.h), for tests of the
// termios backend under the link.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "link/link.h"
#include "port/termios_port.h"
#include "tests/port/fake_sys.h"

namespace linktest {

// The link opened on /dev/ttyS0 of `sys`, on the virtual clock; null (and the test failed)
// when it does not open.
inline comm::LinkPtr device_link(port::VirtualClock& clock, porttest::FakeSys& sys) {
  Status st = 0xFFFF;
  comm::LinkPtr link = comm::LINK_create(st);
  if (!link) {
    ADD_FAILURE() << "LINK_create " << st;
    return nullptr;
  }
  link->clock = &clock;
  link->opener = [&sys](const port::PortTarget&, port::Clock& c) {
    return std::make_unique<port::TermiosPort>("/dev/ttyS0", sys, c);
  };
  comm::LINK_open(link.get(), 0, comm::kBaud, st);
  if (st != kOk) {
    ADD_FAILURE() << "LINK_open " << st;
    return nullptr;
  }
  return link;
}

}  // namespace linktest
