// What a failed exchange means in plain words, and the text of the box while connecting.
#include "link/plain_words.h"

#include <gtest/gtest.h>

#include "link/commands.h"
#include "link/connection.h"
#include "link/link.h"

namespace {

TEST(PlainWords, EveryLinkStatusHasItsLine) {
  struct Case {
    Status status;
    const char* words;  // empty: the message says it all
  };
  // clang-format off
  const Case cases[] = {
      {0x0101, "The line is noisy: check the cable."},
      {0x0102, "The radio stopped answering: check the cable and the radio's power."},
      {0x0103, "A reply from the radio arrived garbled: check the cable."},
      {0x0104, "The serial port does not send: check the port in Setup."},
      {0x0105, "The radio does not answer: check the cable, the radio's power and the port in Setup."},
      {0x0106, "The radio keeps its CTS line up: check the cable, then switch the radio off and on."},
      {0x0107, "The serial port is not open: choose one that works in Setup."},
      {0x0108, "Noise on the line instead of the radio's reply: check the cable and the port in Setup."},
      {0x0502, "The radio sent a reply of the wrong length: try again."},
      {kOk,    ""},
      {0x0109, ""},  // no such link status
      {0x0501, ""},  // a difference is asked about, not a failure
      {0x0503, ""},  // "Partial Download!" and the address say it
      {0x0701, ""},  // another layer's
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(comm::plain_words(c.status), c.words) << std::hex << c.status;
  }
}

TEST(Connecting, NamesThePortAndItsDevice) {
  struct Case {
    std::uint16_t port_number;
    const char* device;
    const char* text;
  };
  const Case cases[] = {
      {0, "/dev/ttyUSB0", "Connecting to the radio on COM1 (/dev/ttyUSB0)..."},
      {1, "/dev/ttyS1", "Connecting to the radio on COM2 (/dev/ttyS1)..."},
      {0, "sim", "Connecting to the radio on COM1 (simulated radio)..."},
      {4, "", "Connecting to the radio on COM5..."},  // a port without a device
  };
  for (const Case& c : cases) {
    comm::Link link;
    link.port_number = c.port_number;
    link.device = c.device;
    EXPECT_EQ(comm::connecting_text(link), c.text);
  }
}

}  // namespace
