// The network serial port against a server in memory, in virtual time: what it negotiates
// and checks, the Telnet framing both ways, the modem lines as messages, purges and pauses,
// a server that goes away. Frames through the link, and the real peer, are in tests/rfc2217.
#include "port/rfc2217_port.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/port/fake_rfc2217_server.h"

namespace porttest {
namespace {

using port::Rfc2217Port;
using port::TxState;
using port::VirtualClock;
using Bytes = std::vector<std::uint8_t>;

struct Rig {
  VirtualClock clock;
  FakeServer server{clock};
  Rfc2217Port port{"bench3", "4001", clock, server.dialer()};

  void open() {
    std::string reason;
    ASSERT_TRUE(port.open(2400, reason)) << reason;
  }
  // Waits as the link does, for at most `limit` of virtual time, until `done` holds.
  bool wait_until(const std::function<bool()>& done,
                  Clock::duration limit = std::chrono::seconds(10)) {
    const Clock::time_point until = clock.now() + limit;
    while (!done()) {
      if (clock.now() >= until) return false;
      port.wait_event(until);
    }
    return true;
  }
  Bytes read_all() {
    Bytes got;
    for (int c; (c = port.take_byte()) >= 0;) got.push_back(static_cast<std::uint8_t>(c));
    return got;
  }
};

TEST(Rfc2217Open, AgreesBinaryAndTheComPortOptionThenSetsTheLineAndChecksEveryAnswer) {
  Rig r;
  r.server.delay = std::chrono::milliseconds(20);
  r.open();
  EXPECT_TRUE(r.port.is_open());
  EXPECT_EQ(r.port.device(), "rfc2217://bench3:4001");
  const Bytes asked(r.server.negotiations.begin(), r.server.negotiations.begin() + 6);
  EXPECT_EQ(asked, (Bytes{telnet::kWill, telnet::kBinary, telnet::kDo, telnet::kBinary,
                          telnet::kWill, telnet::kComPort}));
  // In the order RFC 2217 recommends; 2400 baud in network order.
  const std::vector<Bytes> expected = {
      {com::kSetBaudRate, 0x00, 0x00, 0x09, 0x60},
      {com::kSetDataSize, 8},
      {com::kSetParity, com::kParityNone},
      {com::kSetStopSize, com::kOneStopBit},
      {com::kSetControl, com::kNoFlowControl},
      {com::kSetControl, com::kDtrOff},
      {com::kSetControl, com::kRtsOff},
      {com::kSetLineStateMask, Rfc2217Port::kLineStateMask},
      {com::kSetModemStateMask, Rfc2217Port::kModemStateMask},
      {com::kPurgeData, com::kPurgeBoth},
  };
  EXPECT_EQ(r.server.commands, expected);
  EXPECT_FALSE(r.server.dtr);
  EXPECT_FALSE(r.server.rts);
  // The mask must let a CTS drop through: a server sends only what the mask leaves non-zero.
  EXPECT_TRUE(Rfc2217Port::kModemStateMask & com::kCtsChanged);
  EXPECT_FALSE(r.port.cts());
}

TEST(Rfc2217Open, TakesAServersOwnOfferAndRefusesEcho) {
  Rig r;
  r.server.offer_com_port = true;  // as some servers do, instead of answering the client's
  r.server.accept_com_port = false;
  r.server.offer_echo = true;
  r.open();
  const Bytes& n = r.server.negotiations;
  const auto said = [&n](std::uint8_t verb, std::uint8_t option) {
    for (std::size_t i = 0; i + 1 < n.size(); i += 2) {
      if (n[i] == verb && n[i + 1] == option) return true;
    }
    return false;
  };
  EXPECT_TRUE(said(telnet::kDo, telnet::kComPort));
  EXPECT_TRUE(said(telnet::kDont, telnet::kEcho));  // it would send our frames back
}

TEST(Rfc2217Open, EveryRefusalAndSilenceSaysWhatAndLeavesThePortClosed) {
  struct Case {
    const char* server;
    std::function<void(FakeServer&)> make;
    std::string reason;
  };
  const Case cases[] = {
      {"cannot be reached", [](FakeServer& s) { s.dial_error = "Connection refused"; },
       "bench3:4001: Connection refused"},
      {"refuses the COM port option", [](FakeServer& s) { s.accept_com_port = false; },
       "bench3:4001 refuses serial port control (the Telnet COM port option)"},
      {"will not send binary", [](FakeServer& s) { s.accept_binary_us = false; },
       "bench3:4001 refuses binary transmission (Telnet BINARY)"},
      {"will not take binary", [](FakeServer& s) { s.accept_binary_him = false; },
       "bench3:4001 refuses binary transmission (Telnet BINARY)"},
      {"keeps 9600 baud",
       [](FakeServer& s) {
         s.answer_with[com::kSetBaudRate] = {0, 0, 0x25, 0x80};
       },
       "bench3:4001 refuses 2400 baud (it keeps 9600)"},
      {"keeps 7 data bits", [](FakeServer& s) { s.answer_with[com::kSetDataSize] = {7}; },
       "bench3:4001 refuses 8 data bits (it keeps 7)"},
      {"keeps even parity", [](FakeServer& s) { s.answer_with[com::kSetParity] = {3}; },
       "bench3:4001 refuses to send without parity"},
      {"keeps two stop bits", [](FakeServer& s) { s.answer_with[com::kSetStopSize] = {2}; },
       "bench3:4001 refuses one stop bit"},
      {"keeps hardware flow control", [](FakeServer& s) { s.answer_with[com::kSetControl] = {3}; },
       "bench3:4001 refuses to turn off flow control"},
      {"answers no command", [](FakeServer& s) { s.answer_commands = false; },
       "bench3:4001 did not answer the line speed within 5 seconds"},
      {"is a plain TCP port", [](FakeServer& s) { s.telnet_server = false; },
       "bench3:4001 did not answer as an RFC 2217 server within 5 seconds"},
      {"hangs up", [](FakeServer& s) { s.hang_up_at_once = true; },
       "bench3:4001 closed the connection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    Rig r;
    c.make(r.server);
    const Clock::time_point start = r.clock.now();
    std::string reason;
    EXPECT_FALSE(r.port.open(2400, reason));
    EXPECT_EQ(reason, c.reason);
    EXPECT_FALSE(r.port.is_open());
    EXPECT_LE(r.clock.now() - start, Rfc2217Port::kNegotiationLimit);
  }
}

TEST(Rfc2217Data, IacIsDoubledOnTheWayOutAndUndoneOnTheWayIn) {
  Rig r;
  r.open();
  const Bytes out = {0x41, 0xFF, 0x42, 0xFF, 0xFF};
  ASSERT_EQ(r.port.write_some(out), out.size());
  ASSERT_TRUE(r.wait_until([&] { return r.port.tx_state() == TxState::Empty; }));
  EXPECT_EQ(r.server.line, out);
  const Bytes tail(r.server.raw.end() - 8, r.server.raw.end());
  EXPECT_EQ(tail, (Bytes{0x41, 0xFF, 0xFF, 0x42, 0xFF, 0xFF, 0xFF, 0xFF}));

  // A line change in the middle of data, and 0xFF as data, cut across two reads.
  r.server.send({0x30, 0xFF});
  r.server.send({0xFF, 0xFF, telnet::kSb, telnet::kComPort,
                 com::kServerAnswer + com::kNotifyModemState, com::kCts | com::kCtsChanged, 0xFF});
  r.server.send({telnet::kSe, 0x31});
  ASSERT_TRUE(r.wait_until([&] { return r.port.cts(); }));
  EXPECT_EQ(r.read_all(), (Bytes{0x30, 0xFF, 0x31}));
}

TEST(Rfc2217Lines, CtsAndLineErrorsComeFromTheServersNotifications) {
  struct Case {
    std::uint8_t command;
    std::uint8_t value;
    bool cts;
    bool line_error;
  };
  const Case cases[] = {
      {com::kNotifyModemState, com::kCts | com::kCtsChanged, true, false},
      {com::kNotifyModemState, com::kCts, true, false},
      {com::kNotifyModemState, com::kCtsChanged, false, false},  // a drop
      {com::kNotifyModemState, 0x20 | 0x02, false, false},       // DSR alone
      {com::kNotifyLineState, com::kFramingError, false, true},
      {com::kNotifyLineState, com::kOverrun, false, true},
      {com::kNotifyLineState, com::kBreak | 0x01, false, true},
      {com::kNotifyLineState, 0x60, false, false},  // transmitter empty: no error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "command " << int{c.command} << " value " << int{c.value});
    Rig r;
    r.open();
    r.server.send_com(com::kServerAnswer + c.command, {c.value});
    r.server.send_data({'x'});  // comes after the notification
    ASSERT_TRUE(r.wait_until([&] { return !r.port.rx_empty(); }));
    EXPECT_EQ(r.port.cts(), c.cts);
    EXPECT_EQ(r.port.take_line_error(), c.line_error);
    EXPECT_FALSE(r.port.take_line_error());  // once
  }
}

TEST(Rfc2217Lines, RtsAndDtrGoOutAsControlsAndAWrongAnswerLosesThePort) {
  Rig r;
  r.open();
  r.server.commands.clear();
  r.port.set_dtr(true);
  r.port.set_rts(true);
  r.port.set_rts(false);
  ASSERT_TRUE(r.wait_until([&] { return r.server.commands.size() == 3; }));
  EXPECT_EQ(r.server.commands, (std::vector<Bytes>{{com::kSetControl, com::kDtrOn},
                                                   {com::kSetControl, com::kRtsOn},
                                                   {com::kSetControl, com::kRtsOff}}));
  EXPECT_TRUE(r.server.dtr);
  EXPECT_FALSE(r.server.rts);
  ASSERT_TRUE(r.wait_until([&] {
    r.port.cts();
    return r.server.next_event() == Clock::time_point::max();
  }));
  EXPECT_TRUE(r.port.trouble().empty());

  r.server.answer_with[com::kSetControl] = {com::kRtsOff};
  r.port.set_rts(true);
  ASSERT_TRUE(r.wait_until([&] { return r.port.lost(); }));
  EXPECT_EQ(r.port.trouble(), "bench3:4001 refuses to set RTS");
}

TEST(Rfc2217Purge, WhatWasOnItsWayBeforeThePurgeIsDropped) {
  Rig r;
  r.server.delay = std::chrono::milliseconds(10);
  r.open();
  r.server.send_data({'o', 'l', 'd'});  // arrives after the purge leaves, before its answer
  r.clock.advance(std::chrono::milliseconds(5));
  r.port.purge(port::Direction::Rx);
  EXPECT_EQ(r.server.commands_of(com::kPurgeData).size(), 1u);  // the one of the open
  ASSERT_TRUE(r.wait_until([&] { return r.server.commands_of(com::kPurgeData).size() == 2; }));
  EXPECT_EQ(r.server.commands_of(com::kPurgeData).back(), Bytes{com::kPurgeReceived});
  r.server.send_data({'n', 'e', 'w'});  // after the answer
  ASSERT_TRUE(r.wait_until([&] { return !r.port.rx_empty(); }));
  EXPECT_EQ(r.read_all(), (Bytes{'n', 'e', 'w'}));
}

TEST(Rfc2217Transmit, ThePaceOfTheFarLineAndAPauseTheServerAsksFor) {
  Rig r;
  r.server.delay = std::chrono::milliseconds(5);
  r.open();
  const Bytes frame(76, 'A');
  ASSERT_EQ(r.port.write_some(frame), frame.size());
  EXPECT_EQ(r.port.tx_state(), TxState::Sending);
  // Half-way, the server asks for a pause: what it already has still goes, then nothing.
  ASSERT_TRUE(r.wait_until([&] { return r.server.line.size() >= 30; }));
  r.server.send_com(com::kServerAnswer + com::kFlowSuspend, {});
  ASSERT_TRUE(r.wait_until([&] { return r.port.tx_state() == TxState::Held; }));
  const std::size_t got = r.server.line.size();
  EXPECT_LT(got, 30u + Rfc2217Port::kAhead + 4);
  r.server.send_com(com::kServerAnswer + com::kFlowResume, {});
  ASSERT_TRUE(r.wait_until([&] { return r.port.tx_state() == TxState::Empty; }));
  EXPECT_EQ(r.server.line, frame);
  // Never more than kAhead characters (and the one on the line) waited at the server.
  EXPECT_LE(r.server.most_waiting, static_cast<std::size_t>(Rfc2217Port::kAhead) + 1);
  // The transmitter reads empty only when what is sent next (RTS off) reaches the server
  // after its line has sent the last byte.
  EXPECT_GE(r.clock.now() + r.server.delay, r.server.line_done.back());
}

TEST(Rfc2217Loss, AServerThatGoesAwayIsDialledAgainWhenTheNextConnectionBegins) {
  Rig r;
  r.open();
  r.server.hang_up();
  ASSERT_TRUE(r.wait_until([&] { return r.port.lost(); }));
  EXPECT_EQ(r.port.trouble(), "bench3:4001 closed the connection");
  EXPECT_TRUE(r.port.is_open());  // for the link: its waits fail at their time-outs
  EXPECT_FALSE(r.port.cts());
  EXPECT_EQ(r.port.take_byte(), -1);
  EXPECT_EQ(r.port.write_some(Bytes{'x'}), 1u);
  EXPECT_EQ(r.port.tx_state(), TxState::Held);
  r.port.purge(port::Direction::Both);

  r.port.set_dtr(true);
  EXPECT_EQ(r.server.dials, 2);
  EXPECT_FALSE(r.port.lost());
  EXPECT_TRUE(r.port.trouble().empty());
  ASSERT_TRUE(r.wait_until([&] { return r.server.dtr; }));

  // A server that cannot be reached again says both.
  r.server.hang_up();
  ASSERT_TRUE(r.wait_until([&] { return r.port.lost(); }));
  r.server.dial_error = "Connection refused";
  r.port.set_dtr(true);
  EXPECT_TRUE(r.port.lost());
  EXPECT_EQ(r.port.trouble(),
            "bench3:4001 closed the connection; dialled again: bench3:4001: Connection refused");
}

TEST(Rfc2217Close, DtrAndRtsOffReachTheServerBeforeTheConnectionEnds) {
  Rig r;
  r.open();
  r.port.set_dtr(true);
  r.port.set_rts(true);
  r.port.close();
  EXPECT_FALSE(r.port.is_open());
  r.server.advance();
  r.clock.advance(std::chrono::seconds(1));
  r.server.advance();
  EXPECT_FALSE(r.server.dtr);
  EXPECT_FALSE(r.server.rts);
}

// The real connection: what the system says when it cannot be made, within the time given.
TEST(DialTcp, SaysWhyInTheSystemsWords) {
  struct Case {
    const char* host;
    const char* service;
    const char* error;  // empty: whatever the resolver says
  } cases[] = {
      {"127.0.0.1", "1", "Connection refused"},  // nothing listens on port 1 of the loopback
      {"no-such-host.invalid", "4001", ""},      // a name that cannot exist
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    port::RealClock& clock = port::real_clock();
    std::string error;
    const auto stream =
        port::dial_tcp(c.host, c.service, clock, clock.now() + Rfc2217Port::kDialLimit, error);
    EXPECT_FALSE(stream);
    if (*c.error) {
      EXPECT_EQ(error, c.error);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

}  // namespace
}  // namespace porttest
