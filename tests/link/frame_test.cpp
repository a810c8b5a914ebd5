// The text of frames on the wire, both ways, and how blocks are cut into frames.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "link/link.h"
#include "tests/link/rig.h"

namespace {

using comm::LINK_send_block;
using linktest::frame_text;
using linktest::Rig;

// Fills the link's frame by hand and sends it with LINK_send_frame, so the expected wire text is
// written out in full instead of coming from a helper. Comparing the whole string also pins the
// order of the fields, the upper-case digits and the closing CR LF.
TEST(FrameText, SentFramesAreHexadecimalRecordsWithChecksum) {
  struct Case {
    char t1, t2;
    std::uint16_t address;
    std::vector<std::uint8_t> data;
    // Type, count, address, data, checksum, CR LF. The count covers address, data and checksum, so
    // it is the data length plus 3. The checksum is the complement of the low byte of the sum of
    // count, address and data. For the TA frame, 04 + 80 + 00 + FF = 183 hex, low byte 83,
    // complement 7C.
    std::string wire;
  } cases[] = {
      {'T', '7', 0x0000, {}, "T7030000FC\r\n"},
      {'T', 'A', 0x8000, {0xFF}, "TA048000FF7C\r\n"},
      {'T', '0', 0x0000, {'4', '7'}, "T005000034378F\r\n"},
      {'T', '8', 0x0002, {0xFE}, "T8040002FEFB\r\n"},
      {'T', '1', 0xABCD, {0xAB, 0x0F}, "T105ABCDAB0FC8\r\n"},  // upper case throughout
  };
  for (const Case& c : cases) {
    Rig r;
    comm::LinkFrame& f = *r.link->frame;
    f.type1 = c.t1;
    f.type2 = c.t2;
    f.address = c.address;
    // The length is that of the data alone; the 3 bytes for address and checksum appear only in
    // the count on the wire. Data of a new case must fit the frame's 32 bytes.
    f.length = static_cast<std::uint8_t>(c.data.size());
    std::copy(c.data.begin(), c.data.end(), f.data);
    Status st = 0xFFFF;
    comm::LINK_send_frame(r.link.get(), st);
    EXPECT_EQ(st, kOk) << c.wire;
    // ASSERT, not EXPECT, because the next lines index frame 0.
    ASSERT_EQ(r.radio->frames().size(), 1u) << c.wire;
    EXPECT_EQ(r.radio->frames()[0].text, c.wire);
    EXPECT_TRUE(r.radio->frames()[0].valid) << c.wire;
  }
}

// 2 type characters, 2 of count, 4 of address, 64 for 32 data bytes, 2 of checksum and CR LF make
// 76.
TEST(FrameText, AFullFrameIsSeventySixCharacters) {
  Rig r;
  std::vector<std::uint8_t> data(32);
  // The largest value is 31 * 7 = 217, so nothing wraps and the 32 bytes all differ; a swapped or
  // repeated byte would show.
  for (int i = 0; i < 32; ++i) data[std::size_t(i)] = static_cast<std::uint8_t>(i * 7);
  Status st = 0xFFFF;
  LINK_send_block(r.link.get(), false, 'T', '1', 32, 0x9FE0, data.data(), st);
  ASSERT_EQ(st, kOk);
  ASSERT_EQ(r.radio->frames().size(), 1u);
  const sim::Frame& f = r.radio->frames()[0];
  EXPECT_EQ(f.text.size(), 76u);
  EXPECT_EQ(f.text, frame_text("T1", 0x9FE0, data));
  EXPECT_EQ(f.data, data);
}

// Walks PATH from left to right and returns the first entry that holds an executable of that name,
// as a full path. An empty result means that no directory had it.
std::string find_tool(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Runs the standard S-record tool over `records`; true when it accepts them all.
bool srecord_tool_accepts(const std::string& records, const std::string& tool, bool srec_info) {
  // An array, since mkstemp writes the name it picked over the X's. It also creates the file, so
  // the descriptor can be closed at once and the file written again by name.
  char path[] = "/tmp/arv-frames-XXXXXX";
  const int fd = ::mkstemp(path);
  EXPECT_GE(fd, 0);
  ::close(fd);
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // tool reads the file. Binary mode leaves the CR LF of the records as it is.
  std::ofstream(path, std::ios::binary) << records;
  const std::string out = std::string(path) + ".bin";
  // srec_info only reads its input, while objcopy needs an output file, which is removed
  // afterwards. The tool's own messages are dropped; just its exit status counts.
  const std::string cmd =
      srec_info ? "'" + tool + "' '" + path + "' >/dev/null 2>&1"
                : "'" + tool + "' -I srec -O binary '" + path + "' '" + out + "' >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  ::unlink(path);
  ::unlink(out.c_str());
  // A tool that was killed by a signal, or that ended with a nonzero status, counts as a refusal.
  return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

// The frame layout is that of an S-record: with "S1" in place of the two type characters,
// every frame the link sends must be a valid S1 record for Debian's srecord tools.
TEST(FrameText, WithS1InPlaceOfTheTypeEveryFrameIsAValidSRecord) {
  // srec_info is preferred and objcopy is the fallback. The flag must go along with the path,
  // because the two take different arguments.
  std::string tool = find_tool("srec_info");
  const bool srec_info = !tool.empty();
  if (!srec_info) tool = find_tool("objcopy");
  ASSERT_FALSE(tool.empty()) << "srec_info (package srecord) or objcopy (binutils) is needed; "
                                "scripts/deps.sh installs them";
  Rig r;
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<std::uint8_t> data(100);
  for (auto& b : data) b = static_cast<std::uint8_t>(random());
  Status st = 0xFFFF;
  // The aligned block starts at 0x8013, 13 bytes short of 0x8020. That leaves 87 of the 100 bytes,
  // cut into 32, 32 and 23: four frames.
  LINK_send_block(r.link.get(), true, 'T', '1', 100, 0x8013, data.data(), st);
  ASSERT_EQ(st, kOk);
  LINK_send_block(r.link.get(), false, 'T', '0', 32, 0x0000, data.data() + 50, st);
  ASSERT_EQ(st, kOk);
  ASSERT_EQ(r.send('T', 'A', 0x9F00, {0xFF}), kOk);
  ASSERT_EQ(r.send('T', '6', 0x000C, {'A'}), kOk);
  ASSERT_EQ(r.send('T', '9', 0x0000, {}), kOk);
  ASSERT_EQ(r.radio->frames().size(), 8u);  // 13 + 32 + 32 + 23 bytes, then four more

  std::string records;
  // The type characters are not part of the checksum, so replacing them leaves the record valid.
  // The frame text brings its own CR LF, which separates the records.
  for (const sim::Frame& f : r.radio->frames()) records += "S1" + f.text.substr(2);
  EXPECT_TRUE(srecord_tool_accepts(records, tool, srec_info)) << records;

  // The tool does check: one wrong checksum digit and it refuses.
  std::string spoilt = records;
  const std::size_t end = spoilt.find("\r\n");
  // Changes the last checksum digit of the first record. The choice between 0 and 1 makes sure
  // that the new digit differs from the old one.
  spoilt[end - 1] = spoilt[end - 1] == '0' ? '1' : '0';
  EXPECT_FALSE(srecord_tool_accepts(spoilt, tool, srec_info)) << spoilt;
}

// Puts raw text on the line and checks what LINK_recv_frame leaves in the link's frame. Junk is
// skipped only where digits are expected; the two type characters and the two closing characters
// are taken as they come.
TEST(ReceiveFrame, FieldsAsTheyArriveWhateverSurroundsThem) {
  struct Case {
    const char* name;
    std::string text;
    Status status;
    char t1, t2;
    int length;
    std::uint16_t address;
    std::vector<std::uint8_t> data;
    // The checksum as received, not as computed. In the bad case 04 + 80 + 00 + FF calls for 7C,
    // and the 7D that arrived is what the frame keeps.
    std::uint8_t checksum;
  } cases[] = {
      {"plain", "R1058000123434\r\n", kOk, 'R', '1', 2, 0x8000, {0x12, 0x34}, 0x34},
      {"lower-case digits", "R1058000123434\r\n", kOk, 'R', '1', 2, 0x8000, {0x12, 0x34}, 0x34},
      {"spaces and junk between fields",
       "R1 05-8000 12 ..34\t34\r\n",
       kOk,
       'R',
       '1',
       2,
       0x8000,
       {0x12, 0x34},
       0x34},
      {"junk inside a field",
       "R105 80z00 1g2 34 34\r\n",
       kOk,
       'R',
       '1',
       2,
       0x8000,
       {0x12, 0x34},
       0x34},
      {"type characters stored unchanged", "x?030000FC\r\n", kOk, 'x', '?', 0, 0x0000, {}, 0xFC},
      {"type characters are never skipped", " 1030000FC\r\n", kOk, ' ', '1', 0, 0x0000, {}, 0xFC},
      {"any two characters end it", "R9030000FC!!", kOk, 'R', '9', 0, 0x0000, {}, 0xFC},
      {"count below 3: no data, next digits are the checksum",
       "R1020000FD\r\n",
       kOk,
       'R',
       '1',
       0,
       0x0000,
       {},
       0xFD},
      {"count above 35: no data either", "R1240000DB\r\n", kOk, 'R', '1', 0, 0x0000, {}, 0xDB},
      {"bad checksum keeps the fields",
       "R1048000FF7D\r\n",
       comm::kLinkBadChecksum,
       'R',
       '1',
       1,
       0x8000,
       {0xFF},
       0x7D},
  };
  cases[1].text = "r1058000123434\r\n";
  cases[1].t1 = 'r';
  for (const Case& c : cases) {
    Rig r;
    r.radio->send_raw(c.text);
    // Queued before the first receive, so a receive that took a character too many or too few
    // would spoil this frame.
    r.radio->send_raw("R9030000FC\r\n");  // the next frame must start clean
    EXPECT_EQ(r.receive(), c.status) << c.name;
    // A reference to the link's one frame: after the second receive below, the same name shows the
    // fields of the following frame.
    const comm::LinkFrame& f = *r.link->frame;
    EXPECT_EQ(f.type1, c.t1) << c.name;
    EXPECT_EQ(f.type2, c.t2) << c.name;
    EXPECT_EQ(f.length, c.length) << c.name;
    EXPECT_EQ(f.address, c.address) << c.name;
    EXPECT_EQ(std::vector<std::uint8_t>(f.data, f.data + f.length), c.data) << c.name;
    EXPECT_EQ(f.checksum, c.checksum) << c.name;
    EXPECT_EQ(r.receive(), kOk) << c.name << ": the following frame";
    EXPECT_EQ(f.type2, '9') << c.name;
    EXPECT_TRUE(comm::LINK_rx_empty(r.link.get())) << c.name;
  }
}

// The text stops after the address. Count 05 has already set the length to 2 although no data byte
// came, so after a time-out the length does not tell that the data is there.
TEST(ReceiveFrame, ABrokenOffFrameTimesOutWithWhatArrivedKept) {
  Rig r;
  r.radio->send_raw("R1058000");
  const auto t0 = r.clock.now();
  EXPECT_EQ(r.receive(), comm::kLinkRxTimeout);
  EXPECT_GT(r.seconds_since(t0), 3.0);
  EXPECT_LE(r.seconds_since(t0), 4.0);
  EXPECT_EQ(r.link->frame->type2, '1');
  EXPECT_EQ(r.link->frame->length, 2);
  EXPECT_EQ(r.link->frame->address, 0x8000);
}

// One frame may hold kNoiseLimit characters that are no part of it (twice the longest frame)
// wherever digits belong, as a radio that pads its fields would send them; one more, and the
// receive ends with kLinkNoise at that character, however fast or slowly they come. The next
// frame has a limit of its own.
TEST(ReceiveFrame, NoiseInPlaceOfAFrameEndsTheReceive) {
  // The spread case cuts this string in two. With a limit of 152 (twice 76), substr(100) gives 52
  // characters and substr(52) gives 100, so the limit is reached exactly, over two fields. The
  // count therefore runs through the frame and does not restart with a field.
  const std::string noise(comm::kNoiseLimit, '.');
  struct Case {
    const char* name;
    std::string text;
    Status status;
  } cases[] = {
      {"as much noise as a frame may hold", "R1" + noise + "058000123434\r\n", kOk},
      {"spread over the fields",
       "R105" + noise.substr(100) + "8000" + noise.substr(52) + "12" + "3434\r\n", kOk},
      {"one character more", "R1" + noise + "-058000123434\r\n", comm::kLinkNoise},
      {"noise without end", "R1" + noise + noise + noise, comm::kLinkNoise},
  };
  // The unpaced run checks the statuses; the paced run also shows when the receive gave up.
  for (bool paced : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (paced ? ", paced" : ""));
      sim::Options o;
      if (paced) o.timing = sim::paced_timing();
      Rig r(o);
      r.radio->send_raw(c.text);
      r.radio->send_raw("R9030000FC\r\n");
      const auto t0 = r.clock.now();
      EXPECT_EQ(r.receive(), c.status);
      if (c.status == kOk) {
        EXPECT_EQ(r.link->frame->length, 2);
        EXPECT_EQ(r.link->frame->data[1], 0x34);
        EXPECT_EQ(r.receive(), kOk) << "the next frame";
        EXPECT_EQ(r.link->frame->type2, '9');
      } else if (paced) {
        // At the character after the limit: the two type characters and kNoiseLimit + 1 more.
        EXPECT_NEAR(r.seconds_since(t0), (comm::kNoiseLimit + 3) / 240.0, 0.01);
      }
    }
  }
}

// Asking for 9 digits takes only five from the line and still reports success. The 6 and 7 must
// stay unread, which the second call shows by returning 0x67.
TEST(GetHex, AtMostFiveDigits) {
  Rig r;
  r.radio->send_raw("1234567");
  Status st = 0xFFFF;
  EXPECT_EQ(comm::LINK_get_hex(r.link.get(), 9, st), 0x12345u);
  EXPECT_EQ(st, kOk);
  EXPECT_EQ(comm::LINK_get_hex(r.link.get(), 2, st), 0x67u);
}

// Aligned blocks are cut at multiples of 32: from 0x8010 there are 16 bytes up to 0x8020, then 32,
// then the last 16. Unaligned ones take 32 bytes at a time from wherever they start. The address
// is kept in 16 bits, so 0xFFF0 + 32 goes on at 0x0010.
TEST(SendBlock, CutIntoFramesOfUpToThirtyTwoBytes) {
  struct Piece {
    std::uint16_t address;
    std::size_t length;
  };
  struct Case {
    const char* name;
    bool align;
    std::uint16_t count;
    std::uint16_t address;
    std::vector<Piece> frames;
  } cases[] = {
      {"count 0 sends one empty frame", true, 0, 0x8123, {{0x8123, 0}}},
      {"aligned, across a boundary", true, 3, 0x801F, {{0x801F, 1}, {0x8020, 2}}},
      {"aligned start", true, 40, 0x8000, {{0x8000, 32}, {0x8020, 8}}},
      {"only the first can be short", true, 64, 0x8010, {{0x8010, 16}, {0x8020, 32}, {0x8040, 16}}},
      {"unaligned: plain 32-byte pieces", false, 40, 0x801F, {{0x801F, 32}, {0x803F, 8}}},
      {"the address wraps at 16 bits", false, 40, 0xFFF0, {{0xFFF0, 32}, {0x0010, 8}}},
  };
  for (const Case& c : cases) {
    Rig r;
    std::vector<std::uint8_t> data(c.count);
    // Values 1 to 64 at most, all different, so the joined data shows a byte lost, doubled or out
    // of place at a cut.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i + 1);
    Status st = 0xFFFF;
    LINK_send_block(r.link.get(), c.align, 'T', '1', c.count, c.address, data.data(), st);
    EXPECT_EQ(st, kOk) << c.name;
    const auto& got = r.radio->frames();
    // Stops here on a wrong number of frames, since the loop below indexes the expected pieces by
    // the frames received.
    ASSERT_EQ(got.size(), c.frames.size()) << c.name;
    std::vector<std::uint8_t> joined;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(got[i].valid) << c.name;
      EXPECT_EQ(got[i].type(), "T1") << c.name;
      EXPECT_EQ(got[i].address, c.frames[i].address) << c.name << " frame " << i;
      EXPECT_EQ(got[i].data.size(), c.frames[i].length) << c.name << " frame " << i;
      joined.insert(joined.end(), got[i].data.begin(), got[i].data.end());
    }
    EXPECT_EQ(joined, data) << c.name;
  }
}

}  // namespace
