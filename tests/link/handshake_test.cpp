// The RTS/CTS handshake of a frame, the character time-out and every status of the link,
// against the simulated radio in virtual time.
#include <gtest/gtest.h>

#include "link/commands.h"
#include "link/link.h"
#include "port/termios_port.h"
#include "tests/link/device_link.h"
#include "tests/link/rig.h"
#include "tests/port/fake_sys.h"

namespace {

using linktest::milliseconds;
using linktest::Rig;
using linktest::seconds;
using port::Clock;

sim::Options with(const std::function<void(sim::Options&)>& set) {
  sim::Options o;
  set(o);
  return o;
}

TEST(Handshake, RtsOnlyWhileAFrameIsSentCtsAnswersIt) {
  sim::Options o;
  o.timing = sim::paced_timing();
  Rig r(o);
  const auto t0 = r.clock.now();
  EXPECT_FALSE(r.radio->rts());
  ASSERT_EQ(r.send('T', '7', 0, {}), kOk);
  EXPECT_EQ(r.radio->rts_rises(), 1);
  EXPECT_FALSE(r.radio->rts());
  EXPECT_FALSE(r.radio->cts());
  const sim::Frame& f = r.radio->frames().at(0);
  EXPECT_TRUE(f.valid);
  // Twelve characters at 240 a second after the CTS answer, then RTS down and CTS down.
  const double line = 12.0 / 240.0;
  EXPECT_GE(std::chrono::duration<double>(f.at - t0).count(), line);
  EXPECT_LT(r.seconds_since(t0), line + 0.02);
}

TEST(LinkStatus, EveryFailureOfSendingAFrame) {
  struct Case {
    const char* name;
    sim::Options options;
    Status status;
    bool delivered;  // the radio got the whole frame, valid
  } cases[] = {
      {"CTS never rises", with([](auto& o) { o.faults.cts_never = true; }), comm::kLinkNoCts,
       false},
      {"CTS held low mid-frame", with([](auto& o) {
         o.faults.cts_drop_frame = 1;
         o.timing.char_time = milliseconds(4);
       }),
       comm::kLinkNoCts, false},
      {"transmit buffer full while CTS holds it", with([](auto& o) {
         o.faults.cts_drop_frame = 1;
         o.timing.tx_capacity = 8;
         o.timing.char_time = milliseconds(4);
       }),
       comm::kLinkTxTimeout, false},
      {"CTS stuck high", with([](auto& o) { o.faults.cts_stuck_high = true; }), comm::kLinkCtsStuck,
       true},
      {"a pause shorter than the time-out is no failure", with([](auto& o) {
         o.faults.cts_drop_frame = 1;
         o.faults.cts_pause = seconds(2);
         o.timing.char_time = milliseconds(4);
       }),
       kOk, true},
      {"a slow line is no failure: each character has its own time-out", with([](auto& o) {
         o.timing.char_time = milliseconds(1500);
         o.timing.tx_capacity = 2;
       }),
       kOk, true},
  };
  for (const Case& c : cases) {
    Rig r(c.options);
    const auto t0 = r.clock.now();
    EXPECT_EQ(r.send('T', '1', 0x8000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), c.status) << c.name;
    EXPECT_FALSE(r.radio->rts()) << c.name << ": RTS must be off again";
    EXPECT_EQ(r.link->port->tx_state(), port::TxState::Empty) << c.name;
    if (c.status != kOk) {
      EXPECT_GT(r.seconds_since(t0), 3.0) << c.name;
      EXPECT_LE(r.seconds_since(t0), 4.0 + 0.1) << c.name;
    }
    const auto& frames = r.radio->frames();
    const bool delivered = !frames.empty() && frames.back().valid;
    EXPECT_EQ(delivered, c.delivered) << c.name;
    // Whatever was discarded must not trickle out afterwards.
    const std::size_t chars = r.radio->chars_received();
    r.clock.advance(seconds(10));
    r.radio->advance();
    EXPECT_EQ(r.radio->chars_received(), chars) << c.name;
  }
}

// The same failure through the termios backend, on a driver that keeps sending whatever it
// has been handed: the backend itself must stop the frame when CTS drops.
TEST(LinkStatus, CtsDroppingMidFrameOnASerialDevice) {
  port::VirtualClock clock(linktest::start_time());
  porttest::FakeSys sys(clock);
  Status st = 0xFFFF;
  comm::LinkPtr link = linktest::device_link(clock, sys);
  ASSERT_TRUE(link);
  comm::LINK_begin(link.get());
  const int purges = sys.count("flush tx");
  const Clock::time_point t0 = clock.now();
  const Clock::time_point drop = t0 + milliseconds(5) + 10 * sys.char_time;
  sys.cts_script = {{t0 + milliseconds(5), true}, {drop, false}};

  comm::LinkFrame& f = *link->frame;
  f.type1 = 'T';
  f.type2 = '1';
  f.address = 0x8000;
  f.length = 10;
  for (int i = 0; i < 10; ++i) f.data[i] = static_cast<std::uint8_t>(i);
  comm::LINK_send_frame(link.get(), st);
  EXPECT_EQ(st, comm::kLinkNoCts);
  const double held = std::chrono::duration<double>(clock.now() - drop).count();
  EXPECT_GT(held, 3.0);
  EXPECT_LE(held, 4.0 + 0.1);
  EXPECT_FALSE(sys.rts());
  EXPECT_TRUE(sys.dtr()) << "the connection stays up for the caller to end";
  EXPECT_EQ(sys.count("flush tx"), purges + 1) << "the rest of the frame discarded";
  const std::string whole = linktest::frame_text("T1", 0x8000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  const std::string sent = sys.sent();
  EXPECT_LE(sent.size(), 12u) << "at most the byte on the line and the one queued behind it "
                                 "after the drop: "
                              << sent;
  EXPECT_EQ(whole.substr(0, sent.size()), sent);

  // CTS coming back later must not let the discarded rest out.
  sys.cts_script.clear();
  sys.set_cts(true);
  Status again = 0xFFFF;
  f.length = 0;
  f.type2 = '9';
  f.address = 0;
  comm::LINK_send_frame(link.get(), again);  // CTS never drops: the frame goes, then 0x0106
  EXPECT_EQ(again, comm::kLinkCtsStuck);
  EXPECT_EQ(sys.sent(), sent + "T9030000FC\r\n");
}

// Through the termios backend, in virtual time: a full frame takes its 76 characters and the
// radio's two answers on CTS, and less than one character time more, on every kind of driver.
// What each costs on top: nothing where the driver reports its queue and transmitter and can
// wait for a line (each CTS edge taken at once); the port's slack without the transmitter's
// word; a USB adapter's latency besides; a late driver's lag; and where the lines have to be
// read every 2 ms, up to 2 ms an edge.
TEST(LinkTiming, AFrameTakesItsCharactersAndTheRadiosAnswers) {
  using std::chrono::microseconds;
  struct Case {
    const char* name;
    bool lsr;
    Clock::duration adapter_latency;
    Clock::duration report_lag;
    bool watch;
    Clock::duration at_most;  // over the characters and the answers
  } cases[] = {
      {"UART with transmitter state", true, {}, {}, true, microseconds(50)},
      {"UART without it", false, {}, {}, true, microseconds(1250)},
      {"USB adapter", false, milliseconds(1), {}, true, microseconds(2250)},
      {"UART that reports late", true, {}, microseconds(3300), true, microseconds(3550)},
      {"UART without a watch of the lines", true, {}, {}, false, 2 * port::TermiosPort::kLinePoll},
  };
  const std::vector<Clock::duration> answers = {microseconds(700), microseconds(1300)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port::VirtualClock clock(linktest::start_time());
    porttest::FakeSys sys(clock);
    sys.char_time = std::chrono::nanoseconds(4'166'667);
    if (!c.lsr) sys.fail["transmitter_empty"] = -ENOTTY;
    sys.adapter_latency = c.adapter_latency;
    sys.report_lag = c.report_lag;
    sys.line_watch = c.watch;
    sys.cts_follows_rts = true;
    sys.cts_delays = answers;
    sys.cts_delay = answers.front();
    Status st = 0xFFFF;
    comm::LinkPtr link = linktest::device_link(clock, sys);
    ASSERT_TRUE(link);
    comm::LINK_begin(link.get());
    std::vector<std::uint8_t> data(32);
    for (int i = 0; i < 32; ++i) data[std::size_t(i)] = static_cast<std::uint8_t>(i * 9);
    for (int frame = 0; frame < 4; ++frame) {
      const Clock::time_point t0 = clock.now();
      comm::LINK_send_block(link.get(), false, 'T', '1', 32, 0x8000, data.data(), st);
      ASSERT_EQ(st, kOk);
      const Clock::duration over = clock.now() - t0 - 76 * sys.char_time - answers[0] - answers[1];
      EXPECT_GE(over, Clock::duration::zero());
      EXPECT_LE(over, c.at_most) << "frame " << frame << ": "
                                 << std::chrono::duration<double, std::milli>(over).count()
                                 << " ms over";
      EXPECT_LT(over, sys.char_time);
    }
  }
}

TEST(LinkStatus, WithoutDtrTheRadioDoesNotAnswer) {
  Rig r;
  comm::LINK_end(r.link.get());  // DTR off
  EXPECT_EQ(r.send('T', '7', 0, {}), comm::kLinkNoCts);
}

// The character time-out counts whole seconds: it expires at the start of the fourth whole
// second after the one it began in, also across the top of a minute.
TEST(LinkStatus, TimeOutBetweenThreeAndFourSeconds) {
  struct Case {
    Clock::duration start;  // within the clock's epoch
    Clock::duration fails_at;
  } cases[] = {
      {seconds(6000), seconds(6004)},
      {seconds(6000) + milliseconds(999), seconds(6004)},
      {seconds(60 * 100 + 58) + milliseconds(500), seconds(60 * 101 + 2)},  // :58.5 to :02
  };
  for (const Case& c : cases) {
    for (bool sending : {true, false}) {
      Rig r(with([](auto& o) { o.faults.cts_never = true; }), Clock::time_point(c.start));
      if (sending) {
        EXPECT_EQ(r.send('T', '7', 0, {}), comm::kLinkNoCts);
      } else {
        EXPECT_EQ(r.receive(), comm::kLinkRxTimeout);
      }
      EXPECT_EQ(r.clock.now(), Clock::time_point(c.fails_at)) << c.start.count();
    }
  }
}

TEST(LinkStatus, ReceiveLineErrorEmptiesTheReceiveBuffer) {
  Rig r(with([](auto& o) { o.faults.line_error_frame = 1; }));
  ASSERT_EQ(r.connect(), kOk);
  ASSERT_EQ(r.send('T', 'A', 0x8000, {40}), kOk);
  EXPECT_EQ(r.receive(), comm::kLinkRxError);
  EXPECT_TRUE(comm::LINK_rx_empty(r.link.get()));
  EXPECT_FALSE(r.link->port->take_line_error()) << "error bits cleared";
}

TEST(LinkStatus, NoCharacterWithinTheTimeOut) {
  Rig r;
  const auto t0 = r.clock.now();
  EXPECT_EQ(r.receive(), comm::kLinkRxTimeout);
  EXPECT_GT(r.seconds_since(t0), 3.0);
  EXPECT_LE(r.seconds_since(t0), 4.0);
}

TEST(LinkStatus, OpenFailureAndAClosedPort) {
  Rig r;
  r.link->opener = [](const port::PortTarget&, Clock&) -> std::unique_ptr<port::SerialPort> {
    return nullptr;
  };
  Status st = 0xFFFF;
  comm::LINK_open(r.link.get(), 2, comm::kBaud, st);
  EXPECT_EQ(st, comm::kLinkOpenFailed);
  EXPECT_FALSE(comm::LINK_is_open(r.link.get()));
  EXPECT_EQ(r.link->port_number, 2);
  EXPECT_EQ(r.link->baud, comm::kBaud);
  // Nothing can be sent or received on a port that is not open; nothing crashes either.
  EXPECT_EQ(r.send('T', '7', 0, {}), comm::kLinkOpenFailed);
  EXPECT_EQ(r.receive(), comm::kLinkOpenFailed);
  EXPECT_TRUE(comm::LINK_rx_empty(r.link.get()));
}

TEST(LinkOpen, ClosesWhatWasOpenAndStartsWithTheLinesOff) {
  Rig r;
  EXPECT_EQ(r.open_status, kOk);
  EXPECT_TRUE(r.radio->dtr());  // the rig began a connection
  Status st = 0xFFFF;
  comm::LINK_open(r.link.get(), 0, comm::kBaud, st);
  EXPECT_EQ(st, kOk);
  EXPECT_FALSE(r.radio->dtr());
  EXPECT_FALSE(r.radio->rts());
  comm::LINK_close(r.link.get());
  EXPECT_FALSE(comm::LINK_is_open(r.link.get()));
  comm::LINK_close(r.link.get());  // twice is harmless
  comm::LINK_close(nullptr);
  comm::LinkPtr none;
  comm::LINK_destroy(none);
}

TEST(LinkBegin, EmptiesBothBuffersAndRaisesDtr) {
  Rig r;
  comm::LINK_end(r.link.get());
  r.radio->send_raw("stale characters");
  EXPECT_FALSE(comm::LINK_rx_empty(r.link.get()));
  EXPECT_FALSE(r.radio->dtr());
  comm::LINK_begin(r.link.get());
  EXPECT_TRUE(comm::LINK_rx_empty(r.link.get()));
  EXPECT_TRUE(r.radio->dtr());
}

// Through the termios backend: a receive error the driver noted before the connection began
// (a radio powering up, a cable plugged in) must not fail the first reply of the transfer,
// while one during the connection still does.
TEST(LinkBegin, StartsTheReceiveErrorsAfresh) {
  struct Case {
    const char* name;
    bool counters;  // the driver counts errors (else PARMRK markers)
    std::function<void(porttest::FakeSys&, comm::Link*)> before;  // between open and begin
    bool error_in_reply;  // a framing error while the reply arrives
    Status expected;
  } cases[] = {
      {"counted before the connection", true,
       [](porttest::FakeSys& s, comm::Link*) { s.counts.frame += 1; }, false, kOk},
      {"break counted before the connection", true,
       [](porttest::FakeSys& s, comm::Link*) { s.counts.brk += 2; }, false, kOk},
      {"marker read before the connection", false,
       [](porttest::FakeSys& s, comm::Link* l) {
         s.rx = {0xFF, 0x00, 'x', 'R'};
         EXPECT_FALSE(comm::LINK_rx_empty(l));  // the marker has been read and noted
       },
       false, kOk},
      {"marker still in the driver", false,
       [](porttest::FakeSys& s, comm::Link*) {
         s.rx = {0xFF, 0x00, 0x00};
       },
       false, kOk},
      {"counted during the reply", true, [](porttest::FakeSys&, comm::Link*) {}, true,
       comm::kLinkRxError},
      {"marker during the reply", false, [](porttest::FakeSys&, comm::Link*) {}, true,
       comm::kLinkRxError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port::VirtualClock clock(linktest::start_time());
    porttest::FakeSys sys(clock);
    if (!c.counters) sys.fail["error_counts"] = -ENOTTY;
    Status st = 0xFFFF;
    comm::LinkPtr link = linktest::device_link(clock, sys);
    ASSERT_TRUE(link);
    c.before(sys, link.get());
    comm::LINK_begin(link.get());

    const std::string reply = linktest::frame_text("R1", 0x8000, {1, 2, 3});
    sys.rx.assign(reply.begin(), reply.end());
    if (c.error_in_reply) {
      if (c.counters) {
        sys.counts.frame += 1;
      } else {
        sys.rx.insert(sys.rx.begin() + 4, {0xFF, 0x00, '0'});
      }
    }
    comm::LINK_recv_frame(link.get(), st);
    EXPECT_EQ(st, c.expected);
    if (c.expected == kOk) {
      EXPECT_EQ(link->frame->type2, '1');
      EXPECT_EQ(link->frame->length, 3);
    }
  }
}

TEST(LinkEnd, DropsTheLinesThenWaitsFourTicks) {
  Rig r;
  const std::uint64_t before = port::ticks(r.clock.now());
  comm::LINK_end(r.link.get());
  EXPECT_FALSE(r.radio->dtr());
  EXPECT_FALSE(r.radio->rts());
  EXPECT_EQ(r.clock.now(), port::tick_start(before + 4));
}

TEST(LinkEvents, ObserverSeesEveryFrame) {
  Rig r;
  ASSERT_EQ(r.connect(), kOk);
  std::vector<comm::LinkEvent> seen;
  r.link->observer = [&seen](comm::LinkEvent e) { seen.push_back(e); };
  ASSERT_EQ(r.send('T', 'A', 0x8000, {1}), kOk);
  ASSERT_EQ(r.receive(), kOk);
  EXPECT_EQ(seen, (std::vector{comm::LinkEvent::FrameSent, comm::LinkEvent::FrameReceived}));
}

}  // namespace
