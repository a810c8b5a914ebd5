// The simulated radio seen from the host's end of the cable, without the link on top.
#include "sim/radio.h"

#include <gtest/gtest.h>

#include "sim/sim_port.h"

namespace sim {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct Bench {
  explicit Bench(Options o = {}) : radio(std::make_shared<Radio>(clock, std::move(o))) {
    std::string reason;
    EXPECT_TRUE(port.open(2400, reason));
  }
  // Each wait gives up after a minute of virtual time, so a fault fails instead of hanging.
  void write(const std::string& s) {
    const Clock::time_point limit = clock.now() + seconds(60);
    std::size_t off = 0;
    while (off < s.size() && clock.now() < limit) {
      off += port.write_some(
          std::span(reinterpret_cast<const std::uint8_t*>(s.data()) + off, s.size() - off));
      if (off < s.size()) port.wait_event(limit);
    }
    while (port.tx_state() != port::TxState::Empty && clock.now() < limit) port.wait_event(limit);
    EXPECT_LT(clock.now(), limit) << "stuck sending " << s;
  }
  // Sends a frame under RTS the way the link does, without checking anything.
  void frame(const std::string& s) {
    port.set_rts(true);
    const Clock::time_point limit = clock.now() + seconds(60);
    while (!port.cts() && clock.now() < limit) port.wait_event(limit);
    write(s);
    port.set_rts(false);
  }
  std::string read_all(Clock::duration for_how_long = seconds(10)) {
    std::string got;
    const Clock::time_point until = clock.now() + for_how_long;
    while (clock.now() < until) {
      const int c = port.take_byte();
      if (c >= 0) {
        got.push_back(static_cast<char>(c));
      } else {
        port.wait_event(until);
      }
    }
    return got;
  }
  double since(Clock::time_point t) const {
    return std::chrono::duration<double>(clock.now() - t).count();
  }

  port::VirtualClock clock;
  std::shared_ptr<Radio> radio;
  SimPort port{radio, clock};
};

TEST(SimOptions, ParsedFromThePortSetting) {
  Options o;
  std::string error;
  ASSERT_TRUE(parse_options(
      "paced,cts-stuck,bad-checksum=3,long-reply,line-error,silent-after=7,misread=8040/5,"
      "garbage,keys=1A+1f+40,key-gap=250,cts-drop=2",
      o, error))
      << error;
  EXPECT_EQ(o.timing.char_time, paced_timing().char_time);
  EXPECT_TRUE(o.faults.cts_stuck_high);
  EXPECT_FALSE(o.faults.cts_never);
  EXPECT_EQ(o.faults.bad_checksum_frame, 3);
  EXPECT_EQ(o.faults.reply_bytes_delta, 1);
  EXPECT_EQ(o.faults.line_error_frame, 1);
  EXPECT_EQ(o.faults.silent_after, 7);
  EXPECT_EQ(o.faults.misread_address, 0x8040);
  EXPECT_EQ(o.faults.misread_times, 5);
  EXPECT_TRUE(o.faults.garbage);
  EXPECT_EQ(o.faults.cts_drop_frame, 2);
  ASSERT_EQ(o.keys.size(), 3u);
  EXPECT_EQ(o.keys[1].code, 0x1F);
  EXPECT_EQ(o.keys[2].after, milliseconds(250));

  Options plain;
  ASSERT_TRUE(parse_options("", plain, error));
  EXPECT_EQ(plain.timing.char_time, Clock::duration(0));
  ASSERT_TRUE(parse_options("cts-never,short-reply", plain, error));
  EXPECT_TRUE(plain.faults.cts_never);
  EXPECT_EQ(plain.faults.reply_bytes_delta, -1);
  EXPECT_FALSE(plain.faults.babble);
  ASSERT_TRUE(parse_options("babble,endless-r1", plain, error));
  EXPECT_TRUE(plain.faults.babble);
  EXPECT_TRUE(plain.faults.endless_r1);
}

TEST(SimOptions, MistakesAreNamed) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"sideways", "simulated radio: unknown option \"sideways\""},
      {"paced=2", "simulated radio: unknown option \"paced=2\""},
      {"bad-checksum=x", "simulated radio: bad option \"bad-checksum=x\""},
      {"bad-checksum=0", "simulated radio: bad option \"bad-checksum=0\""},
      {"misread=8040", "simulated radio: bad option \"misread=8040\""},
      {"keys=1A+", "simulated radio: bad option \"keys=1A+\""},
      {"keys=100", "simulated radio: bad option \"keys=100\""},
      {"silent-after=-1", "simulated radio: bad option \"silent-after=-1\""},
  };
  for (const Case& c : cases) {
    Options o;
    o.faults.garbage = true;
    std::string error;
    EXPECT_FALSE(parse_options(c.text, o, error)) << c.text;
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(o.faults.garbage) << "options untouched on error";
  }
}

TEST(SimLines, CtsFollowsRtsOnlyWhileDtrIsOn) {
  Bench b;
  b.port.set_rts(true);
  b.port.wait_event(b.clock.now() + seconds(1));
  EXPECT_FALSE(b.port.cts()) << "no DTR: the radio is not listening";
  b.port.set_rts(false);
  b.port.set_dtr(true);
  b.port.set_rts(true);
  EXPECT_TRUE(b.port.cts());
  b.port.set_rts(false);
  EXPECT_FALSE(b.port.cts());
}

TEST(SimLines, PacedAtTwoHundredFortyCharactersASecond) {
  Options o;
  o.timing = paced_timing();
  Bench b(o);
  b.port.set_dtr(true);
  b.port.set_cts_flow(true);
  const Clock::time_point t0 = b.clock.now();
  b.frame("T7030000FC\r\n");
  const Frame& f = b.radio->frames().at(0);
  // CTS answers after 2 ms, then twelve characters of 1/240 s each.
  EXPECT_NEAR(std::chrono::duration<double>(f.at - t0).count(), 0.002 + 12 / 240.0, 1e-6);
  EXPECT_TRUE(f.valid);
  EXPECT_EQ(b.radio->key_requests(), 0);
  // A reply: 40 bytes come as R1 (32), R1 (8) and R9: 76 + 28 + 12 characters.
  b.frame("TA0480002853\r\n");
  const Clock::time_point sent = b.clock.now();
  const std::string reply = b.read_all(seconds(2));
  EXPECT_EQ(reply.size(), 116u);
  EXPECT_EQ(b.radio->chars_sent(), 116u);
  EXPECT_NEAR(b.since(sent), 2.0, 1e-6);
}

TEST(SimFrames, EveryFrameRecordedValidOrNot) {
  struct Case {
    const char* name;
    std::string text;
    bool valid;
    bool complete;
  } cases[] = {
      {"valid", "T7030000FC\r\n", true, true},
      {"bad checksum", "T7030000FD\r\n", false, true},
      {"lower case", "TA048000ff7c\r\n", false, true},
      {"count disagrees with length", "T7040000FB\r\n", false, true},
      {"no CR", "T7030000FC\n", false, true},
      {"cut short by RTS", "T10580", false, false},
  };
  for (const Case& c : cases) {
    Bench b;
    b.port.set_dtr(true);
    b.frame(c.text);
    ASSERT_EQ(b.radio->frames().size(), 1u) << c.name;
    const Frame& f = b.radio->frames()[0];
    EXPECT_EQ(f.text, c.text) << c.name;
    EXPECT_EQ(f.valid, c.valid) << c.name;
    EXPECT_EQ(f.complete, c.complete) << c.name;
  }
}

TEST(SimFrames, OnlyValidRecordsAreCarriedOut) {
  Bench b;
  b.port.set_dtr(true);
  b.frame("T1048010ABC0\r\n");  // valid: 0xAB to 0x8010
  b.frame("T1048011ABC0\r\n");  // checksum wrong for this address
  EXPECT_EQ(b.radio->peek(0x8010), 0xAB);
  EXPECT_EQ(b.radio->peek(0x8011), 0xFF);
  b.frame("TA048010FF6C\r\n");
  b.frame("TA048010FF6D\r\n");  // not answered
  const std::string reply = b.read_all();
  EXPECT_EQ(reply.substr(0, 8), "R1238010");  // 255 bytes: seven R1 of 32, one of 31
  EXPECT_EQ(std::count(reply.begin(), reply.end(), '\n'), 9);
  EXPECT_TRUE(reply.ends_with("R9030000FC\r\n"));
}

TEST(SimFaults, GarbageNeverInsideAFieldOrAfterTheChecksum) {
  Options o;
  o.faults.garbage = true;
  Bench b(o);
  b.port.set_dtr(true);
  b.radio->poke(0x8000, 0x5A);
  b.frame("TA0480000279\r\n");
  const std::string reply = b.read_all();
  // Two type characters, then hex pairs with junk only between them, then CR LF.
  const std::size_t end = reply.find("\r\n");
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(reply.substr(0, 2), "R1");
  std::string digits;
  bool junk = false;
  for (std::size_t i = 2; i < end; ++i) {
    if (std::isxdigit(static_cast<unsigned char>(reply[i]))) {
      digits.push_back(reply[i]);
    } else {
      junk = true;
      EXPECT_EQ(digits.size() % 2, 0u) << "junk inside a field: " << reply;
    }
  }
  EXPECT_TRUE(junk);
  EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(reply[end - 1])));
  EXPECT_EQ(digits, "0580005AFF21");
}

TEST(SimFaults, SilentAfterNFrames) {
  Options o;
  o.faults.silent_after = 2;
  Bench b(o);
  b.port.set_dtr(true);
  b.frame("T7030000FC\r\n");
  b.frame("T7030000FC\r\n");
  b.port.set_rts(true);
  b.port.wait_event(b.clock.now() + seconds(5));
  EXPECT_FALSE(b.port.cts());
}

TEST(SimFaults, ReceiveBufferOverflowIsAnOverrun) {
  Options o;
  o.timing.rx_capacity = 100;
  Bench b(o);
  b.port.set_dtr(true);
  b.frame("TA048000FF7C\r\n");  // 662 characters of reply into a 100-character buffer
  EXPECT_TRUE(b.port.take_line_error());
  int n = 0;
  while (b.port.take_byte() >= 0) ++n;
  EXPECT_EQ(n, 100);
}

TEST(SimKeys, ReportedInScriptTimeAfterTheRequest) {
  Options o;
  o.keys = {{0x0E, milliseconds(300)}, {0x1F, milliseconds(700)}};
  Bench b(o);
  b.port.set_dtr(true);
  const Clock::time_point t0 = b.clock.now();
  b.frame("T7030000FC\r\n");
  EXPECT_TRUE(b.port.rx_empty());
  b.port.wait_event(t0 + seconds(5));
  EXPECT_NEAR(b.since(t0), 0.3, 1e-6);
  const std::string first = b.read_all(milliseconds(100));
  EXPECT_EQ(first, "R70400000EED\r\n");
  b.port.wait_event(t0 + seconds(5));
  EXPECT_NEAR(b.since(t0), 1.0, 1e-6);
  EXPECT_EQ(b.read_all(milliseconds(100)), "R70400001FDC\r\n");
  b.port.set_dtr(false);
  EXPECT_EQ(b.radio->key_requests(), 1);
}

}  // namespace
}  // namespace sim
