#include "port/termios_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/port/fake_sys.h"

namespace port {
namespace {

using porttest::FakeSys;
using std::chrono::milliseconds;
using std::chrono::seconds;

struct Rig {
  VirtualClock clock;
  FakeSys sys{clock};
  TermiosPort port{"/dev/ttyUSB0", sys, clock};

  bool open(std::string* why = nullptr) {
    std::string reason;
    const bool ok = port.open(2400, reason);
    if (why) *why = reason;
    return ok;
  }
  // Lets virtual time run until `t`, as the link's waits do.
  void run_until(Clock::time_point t) {
    while (clock.now() < t) port.wait_event(t);
  }
  // The same with a caller that looks at the transmitter every `step` whatever it is told.
  void run_looking(Clock::time_point t, Clock::duration step) {
    while (clock.now() < t) {
      port.wait_event(std::min(t, clock.now() + step));
      port.tx_state();
    }
  }
};

TEST(TermiosOpen, ClearsTheLinesAtOnceAndSetsRaw2400EightNOne) {
  Rig r;
  ASSERT_TRUE(r.open());
  EXPECT_EQ(r.sys.opened_path, "/dev/ttyUSB0");
  EXPECT_EQ(r.sys.open_flags & O_ACCMODE, O_RDWR);
  EXPECT_TRUE(r.sys.open_flags & O_NOCTTY);
  EXPECT_TRUE(r.sys.open_flags & O_NONBLOCK);
  // open, then the lock, then DTR and RTS cleared before anything else touches the device.
  ASSERT_GE(r.sys.calls.size(), 3u);
  EXPECT_EQ(r.sys.calls[0], "open");
  EXPECT_EQ(r.sys.calls[1], "lock");
  EXPECT_EQ(r.sys.calls[2], "modem_clear DTR|RTS");
  EXPECT_FALSE(r.sys.dtr());
  EXPECT_FALSE(r.sys.rts());
  EXPECT_EQ(r.sys.count("set_exclusive"), 1);

  const termios& t = r.sys.attr;
  EXPECT_EQ(cfgetospeed(&t), B2400);
  EXPECT_EQ(cfgetispeed(&t), B2400);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS));
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  EXPECT_TRUE(t.c_cflag & CREAD);
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | ISTRIP));
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(t.c_oflag & OPOST);
  EXPECT_EQ(t.c_cc[VMIN], 0);
  EXPECT_TRUE(r.port.is_open());
}

TEST(TermiosOpen, FailuresSayWhyAndLeaveThePortClosed) {
  struct Case {
    const char* name;
    std::function<void(FakeSys&)> setup;
    std::string reason;
    bool lines_touched;  // whether DTR/RTS were cleared before giving up
  } cases[] = {
      {"missing", [](FakeSys& s) { s.fail["open"] = -ENOENT; }, "/dev/ttyUSB0 does not exist",
       false},
      {"busy", [](FakeSys& s) { s.fail["open"] = -EBUSY; },
       "/dev/ttyUSB0 is in use by another program", false},
      {"locked by another program", [](FakeSys& s) { s.fail["lock"] = -EWOULDBLOCK; },
       "/dev/ttyUSB0 is in use by another program", false},
      {"not in the owning group",
       [](FakeSys& s) {
         s.fail["open"] = -EACCES;
         s.member = false;
       },
       "/dev/ttyUSB0 needs membership of group dialout, which owns it", false},
      {"in the group but still refused",
       [](FakeSys& s) {
         s.fail["open"] = -EACCES;
         s.member = true;
       },
       "/dev/ttyUSB0: permission denied", false},
      {"no uart", [](FakeSys& s) { s.fail["open"] = -EIO; },
       "/dev/ttyUSB0 has no serial hardware behind it", false},
      {"no modem lines to clear", [](FakeSys& s) { s.fail["modem_clear"] = -ENOTTY; },
       "/dev/ttyUSB0 is not a serial device with modem lines", true},
      {"no modem lines to read", [](FakeSys& s) { s.fail["modem_get"] = -ENOTTY; },
       "/dev/ttyUSB0 is not a serial device with modem lines", true},
      {"not a terminal", [](FakeSys& s) { s.fail["get_attr"] = -ENOTTY; },
       "/dev/ttyUSB0 is not a serial device with modem lines", true},
      {"speed ignored", [](FakeSys& s) { s.ignore_speed = true; },
       "/dev/ttyUSB0 does not accept 2400 baud 8N1", true},
      {"settings refused", [](FakeSys& s) { s.fail["set_attr"] = -EINVAL; },
       "/dev/ttyUSB0 does not accept 2400 baud 8N1", true},
  };
  for (const Case& c : cases) {
    Rig r;
    cfsetospeed(&r.sys.attr, B9600);
    c.setup(r.sys);
    std::string reason;
    EXPECT_FALSE(r.open(&reason)) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
    EXPECT_FALSE(r.port.is_open()) << c.name;
    EXPECT_FALSE(r.sys.is_open) << c.name << ": descriptor left open";
    const bool touched = std::any_of(r.sys.calls.begin(), r.sys.calls.end(),
                                     [](auto& s) { return s.starts_with("modem_clear"); });
    EXPECT_EQ(touched, c.lines_touched) << c.name;
  }
}

TEST(TermiosOpen, UnsupportedSpeedIsRefusedBeforeOpening) {
  Rig r;
  std::string reason;
  EXPECT_FALSE(r.port.open(2401, reason));
  EXPECT_EQ(reason, "/dev/ttyUSB0: line speed 2401 not supported");
  EXPECT_EQ(r.sys.count("open"), 0);
}

TEST(TermiosClose, DropsTheLinesAndReleasesTheDevice) {
  Rig r;
  ASSERT_TRUE(r.open());
  r.port.set_dtr(true);
  r.port.set_rts(true);
  EXPECT_TRUE(r.sys.dtr() && r.sys.rts());
  r.port.close();
  EXPECT_FALSE(r.sys.dtr());
  EXPECT_FALSE(r.sys.rts());
  EXPECT_FALSE(r.sys.is_open);
  EXPECT_FALSE(r.port.is_open());
}

// The kinds of driver a serial port may have behind it.
struct Driver {
  const char* name;
  bool has_lsr;                     // reports the transmitter-empty bit
  Clock::duration adapter_latency;  // a USB adapter: its queue empties this long after a write
  Clock::duration report_lag;       // what it says of its queue and transmitter is this old
  // How soon after the last byte has left the port may say so: the driver's lag, and without
  // the transmitter's word a little slack besides.
  Clock::duration empty_within;
};
const Driver kDrivers[] = {
    {"UART with transmitter state", true, {}, {}, milliseconds(1)},
    {"UART without it", false, {}, {}, milliseconds(2)},
    {"USB adapter", false, milliseconds(1), {}, milliseconds(2)},
    {"USB adapter on a busy bus", false, milliseconds(3), {}, milliseconds(2)},
    {"UART that reports late", true, {}, milliseconds(3), milliseconds(4)},
    {"UART without transmitter state that reports late",
     false,
     {},
     milliseconds(3),
     milliseconds(5)},
};

void fit(Rig& r, const Driver& d) {
  if (!d.has_lsr) r.sys.fail["transmitter_empty"] = -ENOTTY;
  r.sys.adapter_latency = d.adapter_latency;
  r.sys.report_lag = d.report_lag;
}

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// With CTS flow control on, a byte goes to the driver only while CTS is high, one on the line
// and at most one queued behind it: when CTS drops mid-frame, at most two characters still
// leave, and the rest waits for CTS to return. Whatever the driver, wherever in a character
// the drop falls.
TEST(TermiosTransmit, ACtsDropStopsTheFrameWithinTwoCharacters) {
  const std::string text = "T1230000FFFFFFFF0123456789ABCDEF0123456789ABCDEF\r\n";
  for (const Driver& d : kDrivers) {
    for (int phase = 0; phase < 5; ++phase) {
      // An eager caller looks every 250 us; the others only when the port says. The driver
      // can wait for a line in some phases, so that a wait ends at the drop itself.
      const bool eager = phase % 2 == 1;
      SCOPED_TRACE(std::string(d.name) + ", phase " + std::to_string(phase));
      Rig r;
      fit(r, d);
      r.sys.line_watch = phase >= 3;
      ASSERT_TRUE(r.open());
      EXPECT_EQ(r.port.has_line_status(), d.has_lsr);
      r.port.set_cts_flow(true);
      r.sys.set_cts(true);
      const Clock::time_point t0 = r.clock.now();
      const Clock::time_point drop = t0 + milliseconds(30) + phase * r.sys.char_time / 5;
      const Clock::time_point rise = t0 + milliseconds(2500);
      r.sys.cts_script = {{drop, false}, {rise, true}};

      EXPECT_EQ(r.port.write_some(bytes_of(text)), text.size());
      EXPECT_LE(r.sys.wire.size(), 2u) << "one byte on the line, at most one behind it";

      if (eager) {
        r.run_looking(drop + milliseconds(100), std::chrono::microseconds(250));
      } else {
        r.run_until(drop + milliseconds(100));
      }
      const auto after_drop = std::count_if(r.sys.wire.begin(), r.sys.wire.end(),
                                            [&](auto& w) { return w.first > drop; });
      EXPECT_LE(after_drop, 2) << "characters still leaving after the drop";
      EXPECT_GE(r.sys.wire.size(), 6u) << "the frame went at the line's pace until the drop";
      EXPECT_EQ(r.port.tx_state(), TxState::Held);

      r.run_until(rise + seconds(1));
      EXPECT_EQ(r.sys.sent(), text);
      EXPECT_EQ(r.port.tx_state(), TxState::Empty);
      for (std::size_t i = 1; i < r.sys.wire.size(); ++i) {
        EXPECT_GE(r.sys.wire[i].first - r.sys.wire[i - 1].first, r.sys.char_time)
            << "bytes never overlap on the line";
      }
    }
  }
}

// While CTS stays high the characters of a frame follow each other without a gap, and the
// transmitter counts as empty once the last one has left the line, not before, and not much
// later either: every frame of a transfer pays for any delay here. A driver that reports late
// costs its lag at the end of the frame (nothing tells the port sooner that the line is
// done), but never a gap.
TEST(TermiosTransmit, TheLineStaysBusyAndEmptyComesOnceTheLastByteHasLeft) {
  const std::string full(76, 'A');
  for (const Driver& d : kDrivers) {
    for (const std::string& text : {std::string("T"), full}) {
      SCOPED_TRACE(std::string(d.name) + ", " + std::to_string(text.size()) + " bytes");
      Rig r;
      fit(r, d);
      ASSERT_TRUE(r.open());
      r.port.set_cts_flow(true);
      r.sys.set_cts(true);
      const Clock::time_point t0 = r.clock.now();
      ASSERT_EQ(r.port.write_some(bytes_of(text)), text.size());
      EXPECT_EQ(r.port.tx_state(), TxState::Sending);
      const Clock::time_point limit = t0 + seconds(2);
      while (r.port.tx_state() != TxState::Empty && r.clock.now() < limit) {
        r.port.wait_event(limit);
        // Not empty while a byte is still on its way.
        if (r.sys.wire.size() < text.size() || r.clock.now() < r.sys.wire.back().first) {
          EXPECT_NE(r.port.tx_state(), TxState::Empty) << "at " << (r.clock.now() - t0).count();
        }
      }
      ASSERT_EQ(r.sys.sent(), text);
      const Clock::time_point last_left = r.sys.wire.back().first;
      EXPECT_GE(r.clock.now(), last_left);
      EXPECT_LE(r.clock.now(), last_left + d.empty_within) << "time lost after the frame";
      EXPECT_EQ(last_left - t0,
                d.adapter_latency + static_cast<long>(text.size()) * r.sys.char_time)
          << "a gap between characters";
    }
  }
}

TEST(TermiosTransmit, AByteThatNeverLeavesCountsAsHeld) {
  Rig r;
  r.sys.queue_hold = std::chrono::hours(1);  // the driver sits on it (adapter unplugged, say)
  ASSERT_TRUE(r.open());
  const std::uint8_t byte = 'T';
  r.port.write_some(std::span(&byte, 1));
  EXPECT_EQ(r.port.tx_state(), TxState::Sending);
  r.clock.advance(TermiosPort::kStuck + milliseconds(1));
  EXPECT_EQ(r.port.tx_state(), TxState::Held);
}

// A driver counts a receive error as the byte it spoilt arrives (a framing or parity error, a
// break or an overrun is read as a byte of its own), so the counters are read after each read
// that brought bytes, and never while nothing arrives.
TEST(TermiosReceive, LineErrorsFromTheDriversCounters) {
  Rig r;
  ASSERT_TRUE(r.open());
  ASSERT_TRUE(r.port.has_error_counts());
  EXPECT_FALSE(r.sys.attr.c_iflag & PARMRK);
  EXPECT_FALSE(r.port.take_line_error());
  r.sys.counts.frame = 1;
  r.sys.rx = {0x00};
  EXPECT_EQ(r.port.take_byte(), 0x00);
  EXPECT_TRUE(r.port.take_line_error());
  EXPECT_FALSE(r.port.take_line_error()) << "reported once";
  r.sys.counts.overrun = 2;
  r.sys.counts.brk = 1;
  r.sys.rx = {0x00, 0x00, 'B'};
  EXPECT_EQ(r.port.take_byte(), 0x00);
  EXPECT_TRUE(r.port.take_line_error());
  r.sys.rx = {0xFF, 0x00, 'A'};  // without markers these are plain bytes
  EXPECT_EQ(r.port.take_byte(), 0x00);
  EXPECT_EQ(r.port.take_byte(), 'B');
  EXPECT_EQ(r.port.take_byte(), 0xFF);
  EXPECT_EQ(r.port.take_byte(), 0x00);
  EXPECT_EQ(r.port.take_byte(), 'A');
  EXPECT_FALSE(r.port.take_line_error());
  const long asked = r.sys.tally["error_counts"];
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(r.port.take_byte(), -1);
    EXPECT_FALSE(r.port.take_line_error());
  }
  EXPECT_EQ(r.sys.tally["error_counts"], asked) << "counters read while nothing arrived";
}

TEST(TermiosReceive, WithoutCountersTheDriversMarkersTellErrors) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> in;
    std::vector<int> out;
    bool error;
  } cases[] = {
      {"plain", {'R', '1', '0'}, {'R', '1', '0'}, false},
      {"escaped 0xFF", {'A', 0xFF, 0xFF, 'B'}, {'A', 0xFF, 'B'}, false},
      {"framing error on a byte", {'A', 0xFF, 0x00, 'x', 'B'}, {'A', 'B'}, true},
      {"break", {0xFF, 0x00, 0x00, 'C'}, {'C'}, true},
  };
  for (const Case& c : cases) {
    Rig r;
    r.sys.fail["error_counts"] = -ENOTTY;
    ASSERT_TRUE(r.open());
    EXPECT_TRUE(r.sys.attr.c_iflag & PARMRK) << c.name;
    // Deliver one byte per read so that markers split across reads are handled too.
    std::vector<int> got;
    for (std::uint8_t b : c.in) {
      r.sys.rx.push_back(b);
      for (int x = r.port.take_byte(); x >= 0; x = r.port.take_byte()) got.push_back(x);
    }
    EXPECT_EQ(got, c.out) << c.name;
    EXPECT_EQ(r.port.take_line_error(), c.error) << c.name;
    EXPECT_FALSE(r.port.take_line_error()) << c.name;
  }
}

TEST(TermiosPurge, EmptiesEitherBuffer) {
  Rig r;
  ASSERT_TRUE(r.open());
  r.port.set_cts_flow(true);  // CTS low: everything stays queued
  const std::string text = "T7030000FC";
  r.port.write_some(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  r.sys.rx = {'R', '7'};
  EXPECT_FALSE(r.port.rx_empty());
  r.port.purge(Direction::Rx);
  EXPECT_TRUE(r.port.rx_empty());
  EXPECT_EQ(r.port.tx_state(), TxState::Held);
  r.port.purge(Direction::Tx);
  EXPECT_EQ(r.port.tx_state(), TxState::Empty);
  r.sys.set_cts(true);
  r.run_until(r.clock.now() + milliseconds(100));
  EXPECT_EQ(r.sys.sent(), "") << "nothing purged may go out later";
}

// No wait burns the CPU: waiting on CTS polls the modem lines every couple of milliseconds,
// waiting for data sleeps in poll(2) up to the deadline.
TEST(TermiosWait, SleepsInPollWithTimeouts) {
  struct Case {
    const char* name;
    bool rts;
    int max_polls;  // over three seconds
    bool watch;     // the driver can wait for a line to change
  } cases[] = {
      {"handshake: CTS awaited", true, 1600, false},
      {"handshake: CTS awaited with a watch of the lines", true, 160, true},
      {"idle: only data awaited", false, 4, false},
  };
  for (const Case& c : cases) {
    Rig r;
    r.sys.line_watch = c.watch;
    ASSERT_TRUE(r.open());
    EXPECT_EQ(r.port.has_line_watch(), c.watch) << c.name;
    r.port.set_rts(c.rts);
    const Clock::time_point deadline = r.clock.now() + seconds(3);
    r.run_until(deadline);
    EXPECT_LE(r.sys.polls, c.max_polls) << c.name;
    EXPECT_GE(r.sys.shortest_poll, milliseconds(1)) << c.name;
    EXPECT_GE(r.clock.now(), deadline) << c.name;
  }
}

// A CTS edge ends a wait at once where the driver can wait for a line, and within kLinePoll
// where the lines have to be read now and then; a watch that ends (the driver turned out not
// to have it, the device went away) leaves the port reading them so, and closing the port
// ends the watch.
TEST(TermiosWait, ACtsEdgeEndsTheWait) {
  struct Case {
    const char* name;
    bool watch;
    bool breaks;  // the watch ends before the edges come
    Clock::duration within;
  } cases[] = {
      {"watched", true, false, Clock::duration::zero()},
      {"read now and then", false, false, TermiosPort::kLinePoll},
      {"watch ended", true, true, TermiosPort::kLinePoll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.sys.line_watch = c.watch;
    r.sys.cts_follows_rts = true;
    r.sys.cts_delays = {std::chrono::microseconds(1300), std::chrono::microseconds(2700)};
    r.sys.cts_delay = r.sys.cts_delays.front();
    ASSERT_TRUE(r.open());
    if (c.breaks) {
      r.sys.watch_breaks = true;
      r.port.wait_event(r.clock.now() + milliseconds(1));
    }
    for (bool level : {true, false, true, false}) {
      r.port.set_rts(level);
      const Clock::time_point limit = r.clock.now() + seconds(1);
      while (r.port.cts() != level && r.clock.now() < limit) r.port.wait_event(limit);
      ASSERT_EQ(r.port.cts(), level);
      ASSERT_FALSE(r.sys.cts_edges.empty());
      EXPECT_LE(r.clock.now() - r.sys.cts_edges.back(), c.within) << "CTS " << level;
    }
    EXPECT_EQ(r.port.has_line_watch(), c.watch && !c.breaks);
    r.port.close();
    EXPECT_FALSE(r.sys.watching) << "closing ends the watch";
  }
}

// Bytes the link has not read yet (a reply cut short, noise) must not turn a wait for CTS or
// for ticks into a loop that wakes at once, again and again.
TEST(TermiosWait, DataLeftUnreadDoesNotCutOtherWaitsShort) {
  struct Case {
    const char* name;
    bool seen;  // rx_empty() has already read it from the driver
  } cases[] = {
      {"seen and left unread", true},
      {"still in the driver", false},
  };
  for (const Case& c : cases) {
    Rig r;
    ASSERT_TRUE(r.open());
    r.sys.rx = {'R', '9'};
    if (c.seen) {
      EXPECT_FALSE(r.port.rx_empty()) << c.name;
    }
    r.port.set_rts(true);  // a handshake step: CTS is awaited
    const Clock::time_point deadline = r.clock.now() + seconds(3);
    int waits = 0;
    while (r.clock.now() < deadline && waits < 100000) {
      r.port.wait_event(deadline);
      ++waits;
    }
    EXPECT_GE(r.clock.now(), deadline) << c.name;
    EXPECT_LE(waits, 1601) << c.name;
    EXPECT_LE(r.sys.polls, 1600) << c.name;
    EXPECT_EQ(r.port.take_byte(), 'R') << c.name << ": nothing lost";
    EXPECT_EQ(r.port.take_byte(), '9') << c.name;
  }
}

TEST(TermiosWait, HangUpEndsPollingButNotTheWaitLimit) {
  Rig r;
  ASSERT_TRUE(r.open());
  r.sys.hangup = POLLHUP;
  const Clock::time_point deadline = r.clock.now() + seconds(3);
  r.run_until(deadline);
  EXPECT_TRUE(r.port.lost());
  EXPECT_LE(r.sys.polls, 1) << "a hung-up device must not be polled in a loop";
  const std::uint8_t byte = 'T';
  r.port.write_some(std::span(&byte, 1));
  EXPECT_EQ(r.port.tx_state(), TxState::Held);
  EXPECT_FALSE(r.port.cts());
}

TEST(TermiosWait, ReturnsAtOnceWhenDataArrives) {
  Rig r;
  ASSERT_TRUE(r.open());
  const Clock::time_point t0 = r.clock.now();
  r.sys.rx = {'R'};
  r.port.wait_event(t0 + seconds(3));
  EXPECT_EQ(r.clock.now(), t0);
  EXPECT_EQ(r.port.take_byte(), 'R');
}

}  // namespace
}  // namespace port
