// The simulated radio seen from the host's end of the cable, without the link on top.
#include "sim/radio.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "sim/sim_port.h"

namespace sim {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The shipped data files of the source tree.
std::string shipped(const std::string& name) {
  // ARV_TEST_SOURCE_DIR is a string macro that the build has to define.
  return std::string(ARV_TEST_SOURCE_DIR) + "/data/" + name;
}

// A record as the program sends it, with its checksum.
std::string record(const std::string& types, std::uint16_t address,
                   const std::vector<std::uint8_t>& data) {
  // The longest piece printed is count and address together, six digits and the closing zero. More
  // than 252 data bytes would need a three-digit count, which the record format has no room for.
  char buf[8];
  std::string s = types;
  // The count covers the two address bytes, the data and the checksum itself, hence size + 3.
  // Count and address go into the sum, the type characters do not.
  unsigned sum = static_cast<unsigned>(data.size() + 3) + (address >> 8) + (address & 0xFF);
  std::snprintf(buf, sizeof buf, "%02X%04X", static_cast<unsigned>(data.size() + 3), address);
  s += buf;
  for (std::uint8_t b : data) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    s += buf;
    sum += b;
  }
  // The checksum is the complement of the sum's low byte. For a T1 at 8010 with the byte AB the
  // sum is 04 + 80 + 10 + AB = 13F, and the complement of 3F is C0.
  std::snprintf(buf, sizeof buf, "%02X", ~sum & 0xFF);
  return s + buf + "\r\n";
}

// The records of a reply: type characters and data bytes.
struct Reply {
  std::string type;
  // The payload alone; address and checksum are left out, and records_of checks neither of them.
  std::vector<std::uint8_t> data;
};
// Cuts the text at each CR LF and reads the fields at fixed offsets, so it suits only replies
// without junk characters: std::stoi throws when it finds no digit.
std::vector<Reply> records_of(const std::string& text) {
  std::vector<Reply> out;
  std::size_t at = 0;
  while (at + 2 < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    // A tail without its CR LF is dropped, so a reply cut off by the end of the reading time gives
    // only its whole records.
    if (end == std::string::npos) break;
    Reply r{text.substr(at, 2), {}};
    const int count = std::stoi(text.substr(at + 2, 2), nullptr, 16);
    for (int i = 0; i < count - 3; ++i) {
      // The data starts eight characters in, after two of type, two of count and four of address.
      // A count of 23 hex is 35, which leaves 32 data bytes after taking off 3.
      r.data.push_back(static_cast<std::uint8_t>(
          std::stoi(text.substr(at + 8 + 2 * std::size_t(i), 2), nullptr, 16)));
    }
    out.push_back(r);
    at = end + 2;
  }
  return out;
}

// A radio and the host's port to it on one virtual clock. Tests drive the port's lines and
// characters as a host would, then look at the outcome through the port or directly in the radio.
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
      // The port may take only part of the text, so off moves on by what it took and the rest is
      // offered again after the next event.
      off += port.write_some(
          std::span(reinterpret_cast<const std::uint8_t*>(s.data()) + off, s.size() - off));
      if (off < s.size()) port.wait_event(limit);
    }
    while (port.tx_state() != port::TxState::Empty && clock.now() < limit) port.wait_event(limit);
    // Reached once the transmitter is empty, not merely once the port has accepted the text.
    // frame() drops RTS right after this, which would otherwise cut off characters still on their
    // way.
    EXPECT_LT(clock.now(), limit) << "stuck sending " << s;
  }
  // DTR up and the connection record: from here on the radio takes records.
  void connect() {
    port.set_dtr(true);
    // With CTS flow control on, the port holds characters back while CTS is down.
    port.set_cts_flow(true);
    frame(record("T0", 0, {'4', '7'}));
  }
  // Sends a frame under RTS the way the link does, without checking anything.
  void frame(const std::string& s) {
    // RTS asks for the line and the radio answers with CTS, which it does only while DTR is on; so
    // DTR has to be up before a frame is sent.
    port.set_rts(true);
    const Clock::time_point limit = clock.now() + seconds(60);
    while (!port.cts() && clock.now() < limit) port.wait_event(limit);
    write(s);
    // Dropping RTS ends the frame, even one whose text has no line end.
    port.set_rts(false);
  }
  // Stays for the whole time given, even after the last character has come, so the clock moves on
  // by that much on each call. An empty result therefore means silence for that long.
  std::string read_all(Clock::duration for_how_long = seconds(10)) {
    std::string got;
    const Clock::time_point until = clock.now() + for_how_long;
    while (clock.now() < until) {
      // A negative value means that no character is waiting; the clock then moves to the next
      // event or to the end of the reading time.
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

  // Members are built in the order they are declared, whatever the constructor's position: the
  // radio needs the clock, and the port needs both. Changing this order would hand out objects not
  // yet constructed.
  port::VirtualClock clock;
  std::shared_ptr<Radio> radio;
  SimPort port{radio, clock};
};

TEST(SimOptions, ParsedFromThePortSetting) {
  Options o;
  std::string error;
  ASSERT_TRUE(parse_options(
      "paced,cts-stuck,bad-checksum=3,long-reply,line-error,silent-after=7,misread=8040/5,"
      "garbage,keys=1A+1f+40,key-gap=250,cts-drop=2,blank,records=varied",
      o, error))
      << error;
  EXPECT_TRUE(o.memory.empty()) << "erased";
  EXPECT_EQ(o.replies, ReplyRecords::Varied);
  EXPECT_EQ(o.timing.char_time, paced_timing().char_time);
  EXPECT_TRUE(o.faults.cts_stuck_high);
  EXPECT_FALSE(o.faults.cts_never);
  EXPECT_EQ(o.faults.bad_checksum_frame, 3);
  EXPECT_EQ(o.faults.reply_bytes_delta, 1);
  // Without a number, line-error means the first frame.
  EXPECT_EQ(o.faults.line_error_frame, 1);
  EXPECT_EQ(o.faults.silent_after, 7);
  // The address in misread is read as hex, and the number after the slash is how many times it is
  // misread.
  EXPECT_EQ(o.faults.misread_address, 0x8040);
  EXPECT_EQ(o.faults.misread_times, 5);
  EXPECT_TRUE(o.faults.garbage);
  EXPECT_EQ(o.faults.cts_drop_frame, 2);
  ASSERT_EQ(o.keys.size(), 3u);
  EXPECT_EQ(o.keys[1].code, 0x1F);
  // key-gap stands after keys in the text and still sets the gap of the keys already listed, so
  // the order of these two options does not matter.
  EXPECT_EQ(o.keys[2].after, milliseconds(250));

  Options plain;
  ASSERT_TRUE(parse_options("blank", plain, error));
  // Without paced a character takes no time, so a test on default timing sees only the delays it
  // asks for.
  EXPECT_EQ(plain.timing.char_time, Clock::duration(0));
  EXPECT_EQ(plain.replies, ReplyRecords::Full);
  ASSERT_TRUE(parse_options("cts-never,short-reply,blank,records=short-last", plain, error));
  EXPECT_TRUE(plain.faults.cts_never);
  EXPECT_EQ(plain.faults.reply_bytes_delta, -1);
  EXPECT_EQ(plain.replies, ReplyRecords::ShortLast);
  EXPECT_FALSE(plain.faults.babble);
  ASSERT_TRUE(parse_options("blank,babble,endless-r1", plain, error));
  EXPECT_TRUE(plain.faults.babble);
  EXPECT_TRUE(plain.faults.endless_r1);
}

// Without a memory option the radio holds the demonstration configuration, found the way the
// program finds its data files; image= takes any configuration file.
TEST(SimOptions, TheMemoryItStartsWith) {
  std::vector<std::uint8_t> demo;
  std::string reason;
  ASSERT_TRUE(load_memory(shipped("demo.hex"), demo, reason)) << reason;
  ASSERT_EQ(demo.size(), Radio::kMemorySize);
  // Offsets in the memory count from radio address 8000, so offset 1880 here is the byte that
  // peek(0x9880) reads below.
  EXPECT_EQ(std::string(demo.begin() + 0x1880, demo.begin() + 0x1888), "47-5102B");

  std::string asked_for;
  // Stands in for the program's search for data files and notes the name it was asked for, so the
  // test can tell that the default memory went through it.
  const DataFileLookup find = [&asked_for](const std::string& name) {
    asked_for = name;
    return shipped(name);
  };
  Options o;
  std::string error;
  ASSERT_TRUE(parse_options("paced", o, error, find)) << error;
  EXPECT_EQ(asked_for, "demo.hex");
  EXPECT_EQ(o.memory, demo);
  port::VirtualClock clock;
  EXPECT_EQ(Radio(clock, o).peek(0x9880), '4') << "the model number's first character";

  ASSERT_TRUE(parse_options("blank", o, error, find)) << error;
  EXPECT_TRUE(o.memory.empty());
  // An empty memory in the options is no error: the radio then reads as erased, FF throughout.
  EXPECT_EQ(Radio(clock, o).peek(0x9880), 0xFF);

  ASSERT_TRUE(parse_options("image=" + shipped("arv.clr"), o, error, find)) << error;
  EXPECT_EQ(o.memory.at(0x189A), 0xFE) << "the defaults' option byte";
  EXPECT_EQ(o.memory.at(0x1880), 0xFF);
}

// A file that cannot be the radio's memory stops it from starting, and says which and why.
TEST(SimOptions, AnUnusableImageFileIsNamedWithTheReason) {
  // The process number in the folder's name keeps test runs going on at the same time out of each
  // other's files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("arv-sim-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = [&dir](const std::string& name, const std::string& text) {
    const std::string path = (dir / name).string();
    // Binary mode keeps the CR LF pairs as they are. The stream is a temporary, so the file is
    // closed and complete before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  };
  // Each file but the first two, which are a missing path and a folder, breaks one rule. In
  // sum.hex 02 + 12 + 34 = 48 needs the checksum B8, not 00; in far.hex the checksums are right,
  // but address 2000 is the first one past the 2000 hex bytes of memory.
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {(dir / "gone.hex").string(), "no such file"},
      {dir.string(), "not a file"},
      {file("sum.hex", ":0200000012340000\r\n:00000001FF\r\n"), "record 1 has a wrong checksum"},
      {file("cut.hex", ":020000001234B8\r\n"), "it ends before its end record"},
      {file("empty.hex", ""), "it ends before its end record"},
      {file("far.hex", ":020000001234B8\r\n:02200000ABCD66\r\n:00000001FF\r\n"),
       "record 2 lies outside the radio's memory"},
  };
  for (const Case& c : cases) {
    Options o;
    // Three marker bytes that no load would produce. They must survive although the valid option
    // paced comes before the bad image.
    o.memory = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(parse_options("paced,image=" + c.path, o, error)) << c.path;
    EXPECT_EQ(error, "simulated radio: cannot load \"" + c.path + "\": " + c.reason);
    EXPECT_EQ(o.memory, (std::vector<std::uint8_t>{1, 2, 3})) << "options untouched";
  }
  Options o;
  std::string error;
  EXPECT_TRUE(
      parse_options("image=" + file("good.hex", ":020000001234B8\r\n:00000001FF\r\n"), o, error))
      << error;
  EXPECT_EQ(o.memory.at(0), 0x12);
  EXPECT_EQ(o.memory.at(1), 0x34);
  // Bytes the file does not mention are filled with FF, so a short file still gives a full memory.
  EXPECT_EQ(o.memory.at(2), 0xFF);
  std::filesystem::remove_all(dir);
}

TEST(SimOptions, MistakesAreNamed) {
  // A flag with a value counts as unknown, while a known option with a bad value is called bad.
  // The limits are tried just outside: frame 0, as frames count from 1, key code 100 hex, which
  // does not fit a byte, and the addresses on either side of 8000-9FFF.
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
      {"records=sideways", "simulated radio: bad option \"records=sideways\""},
      {"image=", "simulated radio: bad option \"image=\""},
      {"misread=7FFF/1", "simulated radio: misread address 7FFF is outside its memory (8000-9FFF)"},
      {"misread=A000/1", "simulated radio: misread address A000 is outside its memory (8000-9FFF)"},
  };
  for (const Case& c : cases) {
    Options o;
    // A setting made beforehand, to show that a failed parse does not reset the options.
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
  // RTS goes down and up again, so that the CTS checked next answers an RTS raised while DTR was
  // already on.
  b.port.set_rts(false);
  b.port.set_dtr(true);
  b.port.set_rts(true);
  // On default timing CTS follows RTS with no wait in between; the paced radio of the next test
  // takes 2 ms.
  EXPECT_TRUE(b.port.cts());
  b.port.set_rts(false);
  EXPECT_FALSE(b.port.cts());
}

TEST(SimLines, PacedAtTwoHundredFortyCharactersASecond) {
  Options o;
  o.timing = paced_timing();
  Bench b(o);
  b.connect();
  b.port.wait_event(b.clock.now() + milliseconds(100));  // CTS down again after the T0
  // If CTS were still up from the T0, frame() would not have to wait for it, and the time measured
  // from t0 would lack the 2 ms.
  ASSERT_FALSE(b.port.cts());
  const Clock::time_point t0 = b.clock.now();
  b.frame("T7030000FC\r\n");
  // Frame 0 is the T0 that connect() sent.
  const Frame& f = b.radio->frames().at(1);
  // CTS answers after 2 ms, then twelve characters of 1/240 s each.
  EXPECT_NEAR(std::chrono::duration<double>(f.at - t0).count(), 0.002 + 12 / 240.0, 1e-6);
  EXPECT_TRUE(f.valid);
  EXPECT_EQ(b.radio->key_requests(), 0);
  // A reply: 40 bytes come as R1 (32), R1 (8) and R9: 76 + 28 + 12 characters.
  b.frame("TA0480002853\r\n");
  const Clock::time_point sent = b.clock.now();
  const std::string reply = b.read_all(seconds(2));
  // An R1 of n bytes is 12 + 2n characters long: type 2, count 2, address 4, checksum 2 and CR LF
  // around the data. At 240 characters a second the 116 need about 0.48 s, well inside the 2 s
  // read.
  EXPECT_EQ(reply.size(), 116u);
  EXPECT_EQ(b.radio->chars_sent(), 116u);
  // The clock stands at the end of the reading time, not at the last character.
  EXPECT_NEAR(b.since(sent), 2.0, 1e-6);
}

TEST(SimFrames, EveryFrameRecordedValidOrNot) {
  // The frames with a fault have one each and are otherwise right: TA048000ff7c has the correct
  // checksum in lower-case digits, and T7040000FB sums up correctly but announces a data byte that
  // is not there. Complete only says that the line feed arrived, so a frame without CR is complete
  // and still not valid.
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
    // No T0 is sent: whether a frame is valid is judged apart from whether a connection is open.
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
  b.connect();
  b.frame("T1048010ABC0\r\n");  // valid: 0xAB to 0x8010
  // A T9 ends each write run, because written bytes reach the memory only then. Without it, a
  // missing byte at 8011 would prove nothing about the checksum.
  b.frame(record("T9", 0, {}));
  // The sum is now 140 hex, so the checksum would have to be BF.
  b.frame("T1048011ABC0\r\n");  // checksum wrong for this address
  b.frame(record("T9", 0, {}));
  EXPECT_EQ(b.radio->peek(0x8010), 0xAB);
  EXPECT_EQ(b.radio->peek(0x8011), 0xFF);
  // Frames count from the T0 at 0, then T1, T9 and this T1.
  EXPECT_EQ(b.radio->frames()[3].refused, "not a valid frame");
  b.frame("TA048010FF6C\r\n");
  b.frame("TA048010FF6D\r\n");  // not answered
  const std::string reply = b.read_all();
  EXPECT_EQ(reply.substr(0, 8), "R1238010");  // 255 bytes: seven R1 of 32, one of 31
  // Eight R1 and one R9 make nine line ends, so the second TA, whose checksum is wrong, added
  // nothing.
  EXPECT_EQ(std::count(reply.begin(), reply.end(), '\n'), 9);
  EXPECT_TRUE(reply.ends_with("R9030000FC\r\n"));
}

// A radio that keeps no frames (as every radio the program attaches for "sim") does and
// tells exactly what one that keeps them does: a whole image written, a refused record and a
// read leave the same memory and the same state text, and nothing piles up.
TEST(SimFrames, ARadioThatKeepsNoFramesActsAndTellsTheSame) {
  const auto run = [](Bench& b) {
    b.connect();
    for (std::uint16_t page = 0; page < Radio::kMemorySize / Radio::kPage; ++page) {
      std::vector<std::uint8_t> data(Radio::kPage);
      // The value depends on page and offset, so two neighbouring pages never hold the same bytes
      // and a page written in the wrong place would show.
      for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(page + i);
      b.frame(record("T1", static_cast<std::uint16_t>(0x8000 + page * Radio::kPage), data));
    }
    b.frame(record("T9", 0, {}));
    // Refused before it can open a write run: the TA that follows is still answered, although a
    // read inside an open run is not.
    b.frame("T1048011ABC0\r\n");  // a wrong checksum: refused
    b.frame(record("TA", 0x8000, {0x20}));
    return b.read_all();
  };
  Bench keeping;
  Bench lean(Options{.keep_frames = false});
  const std::string kept_reply = run(keeping);
  const std::string lean_reply = run(lean);
  // One T0, 256 pages of T1, one T9, the refused T1 and the TA make 260.
  EXPECT_EQ(keeping.radio->frames().size(), 260u);
  EXPECT_TRUE(lean.radio->frames().empty());
  EXPECT_EQ(lean_reply, kept_reply);
  EXPECT_EQ(lean.radio->state_text(), keeping.radio->state_text());
  EXPECT_NE(lean.radio->state_text().find("records: 260 (1 refused)\nlast record: TA"),
            std::string::npos)
      << lean.radio->state_text();
  EXPECT_TRUE(std::equal(lean.radio->memory().begin(), lean.radio->memory().end(),
                         keeping.radio->memory().begin()));
  // Last byte of the last page: 255 + 31 = 286, which leaves 1E hex in a byte.
  EXPECT_EQ(lean.radio->peek(0x9FFF), static_cast<std::uint8_t>(255 + 31));

  // The radio a "sim" port setting attaches is one of those.
  port::VirtualClock clock;
  const std::unique_ptr<port::SerialPort> port = open_simulated(
      port::PortTarget{.com = 1, .scheme = port::kSimScheme, .options = "blank"}, clock);
  // The factory returns the general port type; the cast reaches the radio behind it and fails if
  // another kind of port was made.
  auto* attached = dynamic_cast<SimPort*>(port.get());
  ASSERT_NE(attached, nullptr);
  EXPECT_FALSE(attached->radio().options().keep_frames);
}

// What a strict radio does with each sequence of records: what lands in its memory, whether
// it answers a TA, and why it refused the record it refused.
TEST(SimStrict, RecordsOnlyInTheirOrder) {
  const std::string t0 = record("T0", 0, {'4', '7'});
  const std::string t9 = record("T9", 0, {});
  const std::vector<std::uint8_t> page(32, 0x11);
  // Different fill values tell which record landed. A half page at 8010 ends at 801F, so a page at
  // 8020 continues the run; one at 8000 ends at 800F and leaves a gap; one at 8018 would run over
  // the page boundary at 8020.
  const std::vector<std::uint8_t> half(16, 0x22);
  // An empty reason does not mean that data was written. Without a T9 the bytes are held back, and
  // a T9 after a spoiled run is itself taken but writes nothing, so both rows expect FF.
  struct Case {
    const char* name;
    std::vector<std::string> records;  // sent one by one under RTS, with DTR up
    std::uint8_t at_8020;              // radio byte 0x8020 afterwards
    std::string refused;               // why the last record was refused; empty: taken
  } cases[] = {
      {"a run ended by T9", {t0, record("T1", 0x8020, page), t9}, 0x11, ""},
      {"an unaligned first record, then aligned ones",
       {t0, record("T1", 0x8010, half), record("T1", 0x8020, page), t9},
       0x11,
       ""},
      {"no connection record",
       {record("T1", 0x8020, page), t9},
       0xFF,
       "no connection record first"},
      {"a second connection record", {t0, t0}, 0xFF, "a second connection record"},
      {"a connection record of the wrong size",
       {record("T0", 0, {1, 2, 3})},
       0xFF,
       "a connection record of 3 bytes"},
      {"no T9 yet", {t0, record("T1", 0x8020, page)}, 0xFF, ""},
      {"a T9 without a run", {t0, t9}, 0xFF, "no write run to end"},
      {"a gap in the run",
       {t0, record("T1", 0x8000, half), record("T1", 0x8020, page)},
       0xFF,
       "a write record out of order in its run"},
      {"the gap spoils the whole run",
       {t0, record("T1", 0x8000, half), record("T1", 0x8020, page), t9},
       0xFF,
       ""},
      {"a record across a page",
       {t0, record("T1", 0x8018, half)},
       0xFF,
       "a write record across a 32-byte page"},
      {"after a refused record nothing of the run is written",
       {t0, record("T1", 0x8018, half), record("T1", 0x8020, page), t9},
       0xFF,
       ""},
      {"a write record without data",
       {t0, record("T1", 0x8020, {})},
       0xFF,
       "a write record of 0 bytes"},
      {"a write record outside the memory",
       {t0, record("T1", 0x7FF0, half)},
       0xFF,
       "a write record outside the memory"},
      {"a read in the middle of a run",
       {t0, record("T1", 0x8020, page), record("TA", 0x8020, {1})},
       0xFF,
       "a write run not ended"},
      {"a read of nothing",
       {t0, record("TA", 0x8020, {0})},
       0xFF,
       "a read request not for 1 to 255 bytes"},
      {"a read past the memory",
       {t0, record("TA", 0x9FF0, {0x20})},
       0xFF,
       "a read request outside the memory"},
      {"a read without a connection",
       {record("TA", 0x8020, {1})},
       0xFF,
       "no connection record first"},
      {"an unknown record", {t0, record("TZ", 0, {})}, 0xFF, "an unknown record"},
      {"a radio's record", {t0, record("R1", 0, {1})}, 0xFF, "not a record for the radio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    // Only the lines are set here, not connect(), because each row brings its own T0 or leaves it
    // out on purpose.
    b.port.set_dtr(true);
    b.port.set_cts_flow(true);
    for (const std::string& r : c.records) b.frame(r);
    EXPECT_EQ(b.radio->peek(0x8020), c.at_8020);
    ASSERT_EQ(b.radio->frames().size(), c.records.size());
    EXPECT_EQ(b.radio->frames().back().refused, c.refused);
    const bool read = c.records.back().starts_with("TA");
    // A reply is due only if the last record is a TA that was taken. The TA rows in this table are
    // all refused, so silence is expected throughout.
    EXPECT_EQ(b.read_all(seconds(2)).empty(), !read || !c.refused.empty());
  }
}

// A write run that the connection's end cuts off is never written, and a new connection
// starts with a new connection record.
TEST(SimStrict, TheConnectionEndsWithDtr) {
  Bench b;
  b.connect();
  // Taken but still held, as its T9 has not come.
  b.frame(record("T1", 0x8020, std::vector<std::uint8_t>(32, 0x33)));
  b.port.set_dtr(false);
  b.port.set_dtr(true);
  // The new connection has had no T0, so this T9 cannot finish the run of the old one.
  b.frame(record("T9", 0, {}));
  EXPECT_EQ(b.radio->frames().back().refused, "no connection record first");
  EXPECT_EQ(b.radio->peek(0x8020), 0xFF);
  // Taken, where a second T0 within one connection is refused: dropping DTR made the radio forget
  // the first.
  b.frame(record("T0", 0, {'4', '7'}));
  EXPECT_EQ(b.radio->frames().back().refused, "");
}

// With `keep`, what a connection wrote is in the radio's file once the connection ends, whole
// (as a configuration file of all its memory), so that the next run's radio starts from it; a
// connection that wrote nothing leaves the file alone.
TEST(SimKeep, TheMemoryGoesBackToItsFileWhenAConnectionThatWroteEnds) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("arv-keep-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "radio.hex").string();
  // Clears what an earlier run with the same process number may have left, since the test depends
  // on the file being absent at first.
  std::filesystem::remove(path);
  Options o;
  std::string error;
  // With keep, an image file that does not exist is accepted; without it the same path is an
  // error.
  ASSERT_TRUE(parse_options("image=" + path + ",keep", o, error)) << error;
  EXPECT_TRUE(o.memory.empty()) << "a file still to be made: an erased radio";
  EXPECT_EQ(o.keep_file, path);
  {
    Bench b(o);
    b.connect();
    b.frame(record("TA", 0x8000, {0x20}));  // a read: nothing to keep
    b.port.set_dtr(false);
    EXPECT_FALSE(std::filesystem::exists(path));
    // Connects afresh, since dropping DTR ended the first connection and the radio would refuse
    // the T1 without a new T0.
    b.connect();
    b.frame(record("T1", 0x8020, std::vector<std::uint8_t>(32, 0x33)));
    EXPECT_FALSE(std::filesystem::exists(path)) << "not before the connection ends";
    b.frame(record("T9", 0, {}));
    b.port.set_dtr(false);
  }
  std::vector<std::uint8_t> kept;
  std::string reason;
  ASSERT_TRUE(load_memory(path, kept, reason)) << reason;
  std::vector<std::uint8_t> want(Radio::kMemorySize, 0xFF);
  // Radio address 8020 is offset 20 hex in the file's memory; the other bytes stay erased.
  std::fill_n(want.begin() + 0x20, 32, 0x33);
  EXPECT_EQ(kept, want);
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    EXPECT_EQ(e.path().filename(), "radio.hex") << "no new file left beside it";
  }

  // The next radio of that file starts from what the last one kept.
  Options again;
  ASSERT_TRUE(parse_options("image=" + path + ",keep", again, error)) << error;
  EXPECT_EQ(again.memory, want);
  std::filesystem::remove_all(dir);
}

TEST(SimKeep, WithoutAFileToKeepItInTheRadioDoesNotStart) {
  // keep is turned down without an image file, also when the memory is blank. A missing folder is
  // found while the options are read, before any connection could write something that cannot be
  // saved.
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"keep", "simulated radio: keep needs image=FILE, the file its memory is saved in"},
      {"blank,keep", "simulated radio: keep needs image=FILE, the file its memory is saved in"},
      {"image=/nonexistent/r.hex,keep",
       "simulated radio: cannot keep its memory in \"/nonexistent/r.hex\": No such folder"},
      {"keep=1", "simulated radio: unknown option \"keep=1\""},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    EXPECT_FALSE(parse_options(c.text, o, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

// Characters that reach the radio while RTS is down (no flow control, so nothing holds them)
// are not a frame it acts on.
TEST(SimStrict, AFrameWithoutRtsIsIgnored) {
  Bench b;
  b.connect();
  // Turned off so that the port sends although RTS and CTS are down; otherwise write() would wait
  // for CTS until its limit.
  b.port.set_cts_flow(false);
  b.write(record("TA", 0x8000, {4}));
  ASSERT_EQ(b.radio->frames().size(), 2u);
  // Valid speaks of the text alone and handshaken of the lines, so a well-formed frame can still
  // be refused.
  EXPECT_TRUE(b.radio->frames().back().valid);
  EXPECT_FALSE(b.radio->frames().back().handshaken);
  EXPECT_EQ(b.radio->frames().back().refused, "sent without DTR and RTS up");
  EXPECT_EQ(b.read_all(seconds(2)), "") << "no reply";
  // No new T0 is needed: the ignored frame did not end the connection.
  b.frame(record("TA", 0x8000, {4}));
  EXPECT_FALSE(b.read_all(seconds(2)).empty()) << "the same request under RTS is answered";
}

// However a TA is answered, the R1 records carry 1 to 32 bytes each, all the bytes asked for
// in address order, and a record of another type ends the reply.
TEST(SimReplies, RecordSizesOfEachMode) {
  // ShortLast sends full records of 32 and splits the last block into eights: 255 is 7 x 32 + 31,
  // and 31 becomes 8 + 8 + 8 + 7. A request of 32 has only a last block, hence four eights.
  struct Case {
    ReplyRecords mode;
    std::uint8_t wanted;
    std::vector<std::size_t> sizes;  // empty: only the rules above
  } cases[] = {
      {ReplyRecords::Full, 255, {32, 32, 32, 32, 32, 32, 32, 31}},
      {ReplyRecords::Full, 32, {32}},
      {ReplyRecords::ShortLast, 255, {32, 32, 32, 32, 32, 32, 32, 8, 8, 8, 7}},
      {ReplyRecords::ShortLast, 32, {8, 8, 8, 8}},
      {ReplyRecords::ShortLast, 5, {5}},
      {ReplyRecords::Varied, 255, {}},
      {ReplyRecords::Varied, 224, {}},
      {ReplyRecords::Varied, 1, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.mode)) + "/" + std::to_string(c.wanted));
    Options o;
    o.replies = c.mode;
    Bench b(o);
    // 7 is odd, so 256 bytes in a row all differ, and a byte out of place within a reply cannot
    // pass unnoticed.
    for (std::size_t i = 0; i < Radio::kMemorySize; ++i) b.radio->memory()[i] = std::uint8_t(i * 7);
    b.connect();
    // Both sets collect over the three requests, as one reply has a single ending and may be too
    // short to show that the sizes vary.
    std::set<std::string> endings;
    std::set<std::size_t> all_sizes;
    for (int request = 0; request < 3; ++request) {
      const std::uint16_t from = static_cast<std::uint16_t>(0x8100 + 0x100 * request);
      b.frame(record("TA", from, {c.wanted}));
      const std::vector<Reply> reply = records_of(b.read_all(seconds(3)));
      ASSERT_GE(reply.size(), 2u);
      std::vector<std::uint8_t> bytes;
      std::vector<std::size_t> sizes;
      // Stops before the last record, which is the one that ends the reply.
      for (std::size_t i = 0; i + 1 < reply.size(); ++i) {
        ASSERT_EQ(reply[i].type, "R1");
        ASSERT_GE(reply[i].data.size(), 1u);
        ASSERT_LE(reply[i].data.size(), 32u);
        sizes.push_back(reply[i].data.size());
        all_sizes.insert(reply[i].data.size());
        bytes.insert(bytes.end(), reply[i].data.begin(), reply[i].data.end());
      }
      EXPECT_NE(reply.back().type, "R1");
      EXPECT_TRUE(reply.back().data.empty());
      endings.insert(reply.back().type);
      // An assert, because the loop below reads memory by the position in the reply and its result
      // means nothing if the length is wrong.
      ASSERT_EQ(bytes.size(), c.wanted);
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        EXPECT_EQ(bytes[i], b.radio->peek(std::uint16_t(from + i))) << i;
      }
      if (!c.sizes.empty()) {
        EXPECT_EQ(sizes, c.sizes);
      }
    }
    // A request for one byte has only one possible size, so variety is asked only of the long
    // requests.
    if (c.mode == ReplyRecords::Varied && c.wanted > 200) {
      EXPECT_GE(all_sizes.size(), 8u) << "sizes vary";
      EXPECT_GE(endings.size(), 2u) << "endings vary";
    } else if (c.mode != ReplyRecords::Varied) {
      EXPECT_EQ(endings, std::set<std::string>{"R9"});
    }
  }
}

TEST(SimFaults, GarbageNeverInsideAFieldOrAfterTheChecksum) {
  Options o;
  o.faults.garbage = true;
  Bench b(o);
  b.connect();
  // The next byte stays erased, so the two bytes read are 5A and FF.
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
    // Whatever is no hex digit counts as junk. A digit slipped in as junk would show up in the
    // comparison of digits at the end.
    if (std::isxdigit(static_cast<unsigned char>(reply[i]))) {
      digits.push_back(reply[i]);
    } else {
      junk = true;
      // Two digits make a byte, so junk may only come after an even number of them.
      EXPECT_EQ(digits.size() % 2, 0u) << "junk inside a field: " << reply;
    }
  }
  EXPECT_TRUE(junk);
  EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(reply[end - 1])));
  // Count 05, address 8000, data 5A and FF, checksum 21: 05 + 80 + 5A + FF = 1DE, and the
  // complement of DE is 21.
  EXPECT_EQ(digits, "0580005AFF21");
}

TEST(SimFaults, SilentAfterNFrames) {
  Options o;
  o.faults.silent_after = 2;
  Bench b(o);
  b.port.set_dtr(true);
  // No T0 comes before these two, so the fault counts frames received, not records of an open
  // connection.
  b.frame("T7030000FC\r\n");
  b.frame("T7030000FC\r\n");
  // Raises RTS for a third frame by hand: frame() would go on to send without CTS, as flow control
  // is off here.
  b.port.set_rts(true);
  b.port.wait_event(b.clock.now() + seconds(5));
  EXPECT_FALSE(b.port.cts());
}

TEST(SimFaults, ReceiveBufferOverflowIsAnOverrun) {
  Options o;
  // The host takes nothing while the reply comes in, so whatever exceeds this room is lost and
  // reported as a line error.
  o.timing.rx_capacity = 100;
  Bench b(o);
  b.connect();
  b.frame("TA048000FF7C\r\n");  // 662 characters of reply into a 100-character buffer
  EXPECT_TRUE(b.port.take_line_error());
  int n = 0;
  while (b.port.take_byte() >= 0) ++n;
  // What arrived before the buffer was full is kept and can still be read.
  EXPECT_EQ(n, 100);
}

TEST(SimKeys, ReportedInScriptTimeAfterTheRequest) {
  Options o;
  // Each time counts from the key before it, the first from the request, so the keys are due at
  // 0.3 s and 0.3 + 0.7 = 1.0 s.
  o.keys = {{0x0E, milliseconds(300)}, {0x1F, milliseconds(700)}};
  Bench b(o);
  b.connect();
  b.port.wait_event(b.clock.now() + milliseconds(100));  // CTS down again after the T0
  ASSERT_FALSE(b.port.cts());
  const Clock::time_point t0 = b.clock.now();
  b.frame("T7030000FC\r\n");
  EXPECT_TRUE(b.port.rx_empty());
  // The wait may last up to 5 s but returns at the first event, so the clock then shows when the
  // key came in.
  b.port.wait_event(t0 + seconds(5));
  EXPECT_NEAR(b.since(t0), 0.3, 1e-6);
  const std::string first = b.read_all(milliseconds(100));
  // A key report is an R7 with the code as its data byte: 04 + 0E = 12, whose complement is ED.
  EXPECT_EQ(first, "R70400000EED\r\n");
  b.port.wait_event(t0 + seconds(5));
  EXPECT_NEAR(b.since(t0), 1.0, 1e-6);
  EXPECT_EQ(b.read_all(milliseconds(100)), "R70400001FDC\r\n");
  b.port.set_dtr(false);
  // Counts the T7 received, not the keys reported, of which there were two.
  EXPECT_EQ(b.radio->key_requests(), 1);
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// T2 to T8 are taken only in their own shape; anything else is refused with the reason and
// changes nothing.
TEST(SimTestRecords, EachIsTakenOnlyInItsOwnShape) {
  const std::vector<std::uint8_t> channel(16, 0x42);
  // The rows sit on both sides of each limit. Display positions are 1 to 12 with characters 20 to
  // 5F, lamps are 0E and 0F with codes up to 0C, and tone records go to ports 2 and 3. A test
  // channel is 16 bytes at address 0. Tone FF is the released state, and 7F is refused for its
  // cleared top bit.
  struct Case {
    const char* name;
    std::string record;
    std::string refused;  // empty: taken
  } cases[] = {
      {"receive test", record("T2", 0, channel), ""},
      {"transmit test", record("T3", 0, channel), ""},
      {"a short test channel", record("T2", 0, {1, 2, 3}), "a test channel of 3 bytes"},
      {"a test channel elsewhere", record("T3", 0x0010, channel), "a test channel at address 0010"},
      {"unmute", record("T4", 0, {}), ""},
      {"mute", record("T5", 0, {}), ""},
      {"key request", record("T7", 0, {}), ""},
      {"mute with data", record("T5", 0, {0}), "a mute, unmute or key request with data"},
      {"key request elsewhere", record("T7", 0x0001, {}),
       "a mute, unmute or key request at address 0001"},
      {"display position 1", record("T6", 1, {'0'}), ""},
      {"display position 12", record("T6", 12, {0x5F}), ""},
      {"display blank", record("T6", 5, {' '}), ""},
      {"display position 0", record("T6", 0, {'0'}), "a display or lamp record at address 0000"},
      {"display position 13", record("T6", 13, {'0'}), "a display or lamp record at address 000D"},
      {"a character below the display's", record("T6", 3, {0x1F}),
       "a character the display cannot show"},
      {"a character above the display's", record("T6", 3, {'a'}),
       "a character the display cannot show"},
      {"lamp register", record("T6", 0x0F, {0x0C}), ""},
      {"lamp latch", record("T6", 0x0E, {0x00}), ""},
      {"a lamp code too high", record("T6", 0x0F, {0x0D}), "a lamp code above 0C"},
      {"a display record without data", record("T6", 1, {}), "a display or lamp record of 0 bytes"},
      {"tone port 2", record("T8", 2, {0xEE}), ""},
      {"tone port 3 released", record("T8", 3, {0xFF}), ""},
      {"tone port 4", record("T8", 4, {0xFE}), "a tone record at address 0004"},
      {"a tone beyond the seven", record("T8", 2, {0x7F}), "a tone pattern beyond the seven tones"},
      {"two tone bytes", record("T8", 2, {0xFE, 0xFE}), "a tone record of 2 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    b.connect();
    // Taken after connect(), so that the open connection is in both texts and does not count as a
    // change.
    const std::string before = b.radio->state_text();
    b.frame(c.record);
    ASSERT_EQ(b.radio->frames().size(), 2u);
    EXPECT_EQ(b.radio->frames().back().refused, c.refused);
    if (!c.refused.empty()) {
      // Only the count of records and the last one differ.
      const std::string after = b.radio->state_text();
      // The count and the last record stand at the end of the text, from "records:" on. Everything
      // before that must be the same.
      EXPECT_EQ(after.substr(0, after.find("records:")), before.substr(0, before.find("records:")));
    }
  }
}

// What a run of test records leaves the radio in, read through its accessors and as the text
// a state file holds.
TEST(SimTestRecords, TheRadioKeepsWhatTheyLastSet) {
  Bench b;
  EXPECT_EQ(b.radio->audio(), Radio::Audio::Squelch);
  // -1 means that no test record has come yet; a T3 makes it 1.
  EXPECT_EQ(b.radio->test_mode(), -1);
  b.connect();
  const std::vector<std::uint8_t> channel = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                             0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
  // Tone port 3 is set twice, so its last value has to win. The final record has a lamp code above
  // 0C and must leave the 05 set before it in place.
  for (const std::string& r :
       {record("T3", 0, channel), record("T4", 0, {}), record("T8", 2, {0xEE}),
        record("T8", 3, {0xBF}), record("T8", 3, {0xFF}), record("T6", 0x0F, {0x05}),
        record("T6", 0x0E, {0x03}), record("T6", 12, {'A'}), record("T6", 1, {'-'}),
        record("T6", 0x0F, {0x0D})}) {
    b.frame(r);
  }
  EXPECT_EQ(b.radio->test_mode(), 1);
  EXPECT_EQ(b.radio->test_channel(), channel);
  EXPECT_EQ(b.radio->audio(), Radio::Audio::Unmuted);
  EXPECT_EQ(b.radio->tone(2), 0xEE);
  EXPECT_EQ(b.radio->tone(3), 0xFF);
  EXPECT_EQ(b.radio->lamp(0x0F), 0x05) << "the refused code changed nothing";
  EXPECT_EQ(b.radio->lamp(0x0E), 0x03);
  // Twelve positions: position 1 holds the dash, position 12 the A, and the ten between were never
  // set and show as blanks.
  EXPECT_EQ(b.radio->display_text(), "-          A");
  // The T0 and the ten records above make 11. The refused one is among them and is also the last
  // record.
  EXPECT_EQ(b.radio->state_text(),
            "connection: open\n"
            "test mode: transmit\n"
            "test channel: 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F\n"
            "audio: unmuted\n"
            "tone 2: EE\n"
            "tone 3: FF\n"
            "lamp 0E: 03\n"
            "lamp 0F: 05\n"
            "display: |-          A|\n"
            "key requests: 0\n"
            "records: 11 (1 refused)\n"
            "last record: T604000F0DDF (refused: a lamp code above 0C)\n");
  // The state outlives the connection, as a real radio's does.
  b.port.set_dtr(false);
  b.port.set_dtr(true);
  b.frame(record("T0", 0, {'4', '7'}));
  // Only the audio changes; test mode and display still hold what the earlier connection set.
  b.frame(record("T5", 0, {}));
  EXPECT_EQ(b.radio->audio(), Radio::Audio::Muted);
  EXPECT_EQ(b.radio->test_mode(), 1);
  EXPECT_EQ(b.radio->display_text(), "-          A");
}

// state=FILE: the file holds the state after every record, and the connection's end too.
TEST(SimTestRecords, TheStateFileFollowsEveryRecord) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("arv-sim-state-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "radio.txt").string();
  // Opens the file anew on each call, so every check sees what is on disk at that moment.
  const auto contents = [&path] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  Options o;
  std::string error;
  ASSERT_TRUE(parse_options("blank,state=" + path, o, error)) << error;
  EXPECT_EQ(o.state_file, path);
  Bench b(o);
  EXPECT_EQ(contents(), b.radio->state_text()) << "written at power-on";
  b.connect();
  b.frame(record("T6", 2, {'7'}));
  EXPECT_EQ(contents(), b.radio->state_text());
  EXPECT_NE(contents().find("display: | 7          |"), std::string::npos) << contents();
  // No record is sent here: the drop of DTR alone has to bring the file up to date.
  b.port.set_dtr(false);
  EXPECT_NE(contents().find("connection: closed"), std::string::npos) << contents();
  // No second file with the ending .new may be left beside the state file.
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  std::filesystem::remove_all(dir);
}

// Without a script the radio reports a short demonstration sequence; keys=none reports none.
TEST(SimOptions, KeyScripts) {
  // Options work from left to right: keys=none clears the keys named before it, and a keys option
  // after it fills the list again. key-gap also applies to the built-in sequence.
  struct Case {
    const char* text;
    std::vector<std::uint8_t> codes;
    Clock::duration gap;
  } cases[] = {
      {"blank", {0x0E, 0x1F, 0x0D, 0x1F, 0x1A, 0x1F, 0x40, 0x1F}, milliseconds(500)},
      {"blank,key-gap=100", {0x0E, 0x1F, 0x0D, 0x1F, 0x1A, 0x1F, 0x40, 0x1F}, milliseconds(100)},
      {"blank,keys=none", {}, {}},
      {"blank,keys=1A+1F,keys=none", {}, {}},
      {"blank,keys=none,keys=40", {0x40}, milliseconds(500)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Options o;
    std::string error;
    ASSERT_TRUE(parse_options(c.text, o, error)) << error;
    std::vector<std::uint8_t> codes;
    for (const KeyPress& k : o.keys) {
      codes.push_back(k.code);
      // Checked per key, so the rows with no keys say nothing about the gap and leave it at zero.
      EXPECT_EQ(k.after, c.gap);
    }
    EXPECT_EQ(codes, c.codes);
  }
  Options o;
  std::string error;
  // An option that needs a file name is refused without one, as image= is.
  EXPECT_FALSE(parse_options("blank,state=", o, error));
  EXPECT_EQ(error, "simulated radio: bad option \"state=\"");
}

}  // namespace
}  // namespace sim
