// Frames through the link over a network port, against a server in memory with a delay each
// way, in virtual time: the handshake waits on the server's notifications, RTS falls only
// behind the whole frame, and a radio or a server that fails ends the frame at the link's
// usual time-outs.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "link/link.h"
#include "port/rfc2217_port.h"
#include "tests/port/fake_rfc2217_server.h"

namespace {

using port::Clock;
using port::Rfc2217Port;
using porttest::FakeServer;
using namespace std::chrono_literals;

struct Rig {
  explicit Rig(Clock::duration delay) {
    server.delay = delay;
    Status status = kOk;
    link = comm::LINK_create(status);
    link->clock = &clock;
    link->opener = [this](const port::PortTarget&, Clock& c) -> std::unique_ptr<port::SerialPort> {
      return std::make_unique<Rfc2217Port>("bench3", "4001", c, server.dialer());
    };
    port::PortTarget target;
    target.scheme = port::kNetworkScheme;
    target.device = "rfc2217://bench3:4001";
    target.options = "bench3:4001";
    comm::LINK_open_target(link.get(), target, 0, comm::kBaud, status);
    EXPECT_EQ(status, kOk) << link->open_reason;
    comm::LINK_begin(link.get());
  }
  ~Rig() { comm::LINK_destroy(link); }

  // A data record of 32 bytes at 0x8000, as a Download sends 256 of them.
  Status send_frame() {
    comm::LinkFrame& f = *link->frame;
    f.type1 = 'T';
    f.type2 = '1';
    f.length = 32;
    f.address = 0x8000;
    for (int i = 0; i < 32; ++i) f.data[i] = static_cast<std::uint8_t>(0xF0 + i);  // 0xFF too
    Status status = kOk;
    comm::LINK_send_frame(link.get(), status);
    return status;
  }
  std::string line_text() const { return {server.line.begin(), server.line.end()}; }

  port::VirtualClock clock;
  FakeServer server{clock};
  comm::LinkPtr link;
};

TEST(NetworkFrames, EachFrameWaitsForCtsAndRtsFallsOnlyBehindItsLastCharacter) {
  for (const Clock::duration delay : {0ms, 5ms, 20ms}) {
    SCOPED_TRACE(testing::Message() << "one-way delay " << delay.count() / 1'000'000 << " ms");
    Rig r(delay);
    for (int frame = 0; frame < 3; ++frame) {
      const std::size_t before = r.server.line.size();
      ASSERT_EQ(r.send_frame(), kOk) << "frame " << frame;
      ASSERT_EQ(r.server.line.size(), before + comm::kMaxFrameChars);
      // Its first character reached the server only after the radio had raised CTS and the
      // notification had made its way to the client.
      ASSERT_EQ(r.server.cts_rises.size(), static_cast<std::size_t>(frame + 1));
      EXPECT_GE(r.server.line_arrived[before], r.server.cts_rises.back() + 2 * delay);
      EXPECT_FALSE(r.server.cts) << "the link waited for CTS to fall";
    }
    EXPECT_EQ(r.line_text().substr(0, 8), "T1238000");
    EXPECT_EQ(r.line_text().substr(comm::kMaxFrameChars - 2, 2), "\r\n");
    EXPECT_FALSE(r.server.frame_cut()) << "RTS fell while the far line was sending";
    EXPECT_LE(r.server.most_waiting, static_cast<std::size_t>(Rfc2217Port::kAhead) + 1);
  }
}

TEST(NetworkFrames, ARadioThatDoesNotAnswerFailsAtTheLinksTimeOut) {
  struct Case {
    const char* radio;
    void (*make)(FakeServer&);
    std::size_t most_sent;  // characters that may still reach the line
  } cases[] = {
      {"never raises CTS", [](FakeServer& s) { s.cts_follows_rts = false; }, 0},
      // A CTS drop reaches the client a delay late: what it sent meanwhile, and what it had
      // handed ahead, still arrive.
      {"drops CTS half-way", [](FakeServer& s) { s.cts_drop_after_data = 30; },
       30 + Rfc2217Port::kAhead + 2 * 5 / 4 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    Rig r(5ms);
    c.make(r.server);
    const Clock::time_point start = r.clock.now();
    EXPECT_EQ(r.send_frame(), comm::kLinkNoCts);
    EXPECT_LE(r.server.line.size(), c.most_sent);
    EXPECT_LT(r.server.line.size(), static_cast<std::size_t>(comm::kMaxFrameChars));
    EXPECT_GE(r.clock.now() - start, 3s);
    EXPECT_LE(r.clock.now() - start, 5s);
    r.clock.advance(100ms);
    r.server.advance();
    EXPECT_FALSE(r.server.rts) << "RTS is dropped";
  }
}

TEST(NetworkFrames, AServerThatClosesMidFrameFailsItAndTheNextConnectionDialsAgain) {
  Rig r(5ms);
  ASSERT_EQ(r.send_frame(), kOk);
  r.server.close_after_data = comm::kMaxFrameChars + 30;  // 30 characters into the next frame
  const Clock::time_point start = r.clock.now();
  EXPECT_EQ(r.send_frame(), comm::kLinkNoCts);
  EXPECT_LE(r.clock.now() - start, 5s) << "no longer than the link's own time-out";
  EXPECT_EQ(r.link->port->trouble(), "bench3:4001 closed the connection");
  EXPECT_EQ(r.server.line.size(), static_cast<std::size_t>(comm::kMaxFrameChars + 30));

  r.server.close_after_data = -1;
  comm::LINK_end(r.link.get());
  comm::LINK_begin(r.link.get());
  EXPECT_EQ(r.server.dials, 2);
  EXPECT_TRUE(r.link->port->trouble().empty());
  r.server.line.clear();
  r.server.line_arrived.clear();
  r.server.line_done.clear();
  EXPECT_EQ(r.send_frame(), kOk);
  EXPECT_EQ(r.server.line.size(), static_cast<std::size_t>(comm::kMaxFrameChars));
}

}  // namespace
