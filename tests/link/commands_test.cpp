// The radio's records: the connection, writing and reading memory, the test records, keys.
#include "link/commands.h"

#include <gtest/gtest.h>

#include <random>

#include "image/address_map.h"
#include "image/model_table.h"
#include "port/termios_port.h"
#include "tests/link/device_link.h"
#include "tests/link/rig.h"
#include "tests/port/fake_sys.h"

namespace {

using comm::PR1_read_radio;
using comm::PR1_write_radio;
using linktest::Rig;
using port::Clock;

// Creates an image with every byte set to fill. Tests choose a fill that makes untouched bytes
// recognisable, such as 0x5A around a read. A failed creation is reported by EXPECT, since ASSERT
// cannot be used in a function with a return value, and p is returned all the same.
image::PromPtr make_image(std::uint32_t size, std::uint8_t fill) {
  Status st = 0xFFFF;
  image::PromPtr p = image::PROM_creat(size, fill, st);
  EXPECT_EQ(st, kOk);
  return p;
}

// A fixed seed gives the same bytes on every run, so a failure can be repeated. Each byte is the
// low eight bits of one generator output.
void fill_random(std::span<std::uint8_t> bytes, unsigned seed) {
  std::mt19937 random(seed);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
}

// Lets a row of a case table build its options inside the initializer: it starts from the defaults
// and applies only the changes made by the function.
sim::Options with(const std::function<void(sim::Options&)>& set) {
  sim::Options o;
  set(o);
  return o;
}

TEST(ModelPrefix, EveryModelNumberBeginsWithIt) {
  Status st = 0xFFFF;
  image::ModelTablePtr table = image::MTAB_init(st);
  ASSERT_EQ(st, kOk);
  int rows = 0;
  for (const image::ModelRow& row : table->rows) {
    // Rows with an empty model name have no prefix to compare, so they are passed over. The rows
    // counter then makes sure that at least one was compared, as a table of empty rows would
    // otherwise pass.
    if (row.model[0] == '\0') continue;
    ++rows;
    EXPECT_EQ(std::string(row.model, 2), comm::kModelPrefix) << row.model;
  }
  EXPECT_GT(rows, 0);
}

TEST(Connection, InitSendsTheIdentificationOrTheModelPrefix) {
  std::vector<std::uint8_t> ident(32);
  // Gives 'A' to 'Z' for the first 26 bytes and 'A' to 'F' for the last six, so bytes that are
  // shifted or cut off show up in the comparison.
  for (int i = 0; i < 32; ++i) ident[std::size_t(i)] = static_cast<std::uint8_t>('A' + i % 26);
  struct Case {
    const char* name;
    // Null selects the other form of the record, in which the two characters of the model prefix
    // are sent in place of the 32-byte block.
    const std::uint8_t* bytes;
    std::vector<std::uint8_t> data;
  } cases[] = {
      {"identification block", ident.data(), ident},
      {"no valid model: two characters", nullptr, {'4', '7'}},
  };
  for (const Case& c : cases) {
    Rig r;
    // Ends the link first so that RC1_init has to open it. The observer is attached only after
    // this, which keeps events of the ending out of the list whose first entry is checked below.
    comm::LINK_end(r.link.get());
    // Leaves characters from the radio before the connection is made; the check of LINK_rx_empty
    // after RC1_init needs them to mean anything.
    r.radio->send_raw("left over from before");
    std::vector<comm::LinkEvent> events;
    r.link->observer = [&events](comm::LinkEvent e) { events.push_back(e); };
    Status st = 0xFFFF;
    comm::RC1_init(r.link.get(), c.bytes, st);
    EXPECT_EQ(st, kOk) << c.name;
    EXPECT_TRUE(r.radio->dtr()) << c.name;
    EXPECT_TRUE(comm::LINK_rx_empty(r.link.get())) << c.name << ": buffers emptied";
    ASSERT_EQ(r.radio->frames().size(), 1u) << c.name;
    const sim::Frame& f = r.radio->frames()[0];
    EXPECT_EQ(f.type(), "T0") << c.name;
    EXPECT_EQ(f.address, 0x0000) << c.name;
    // The count field is three more than the number of data bytes: 35 for the 32-byte block and 5
    // for the two characters.
    EXPECT_EQ(f.count, c.data.size() + 3) << c.name;
    EXPECT_EQ(f.data, c.data) << c.name;
    EXPECT_EQ(r.radio->identification(), c.data) << c.name;

    // Taken directly before RC1_term, which has to use exactly four ticks of the rig's clock while
    // it closes the connection.
    const std::uint64_t before = port::ticks(r.clock.now());
    comm::RC1_term(r.link.get(), st);
    EXPECT_EQ(st, kOk);
    EXPECT_FALSE(r.radio->dtr()) << c.name;
    EXPECT_EQ(port::ticks(r.clock.now()), before + 4) << c.name;
    EXPECT_EQ(r.radio->frames().size(), 1u) << c.name << ": term sends no record";
    // Only the first and the last event are fixed here; what is reported between them is left
    // open.
    EXPECT_EQ(events.front(), comm::LinkEvent::ConnectionOpening) << c.name;
    EXPECT_EQ(events.back(), comm::LinkEvent::ConnectionClosed) << c.name;
  }
}

TEST(Connection, InitFailsWhenTheRadioDoesNotAnswer) {
  // With silent_after at 0 the radio answers nothing from the start, so RC1_init has to come back
  // with kLinkNoCts.
  Rig r(with([](auto& o) { o.faults.silent_after = 0; }));
  Status st = 0xFFFF;
  comm::RC1_init(r.link.get(), nullptr, st);
  EXPECT_EQ(st, comm::kLinkNoCts);
}

// The whole image to the radio and back: 256 T1 records on 32-byte boundaries and one T9,
// then 33 TA requests (32 of 255 bytes, one of 32).
TEST(Transfer, WholeImageWrittenAndReadBack) {
  Rig r;
  ASSERT_EQ(r.connect(), kOk);
  image::PromPtr out = make_image(image::kImageSize, 0xFF);
  fill_random(out->bytes, 1);
  Status st = 0xFFFF;
  PR1_write_radio(out.get(), 0, image::kRadioBase, image::kImageSize, r.link.get(), st);
  ASSERT_EQ(st, kOk);
  const auto t1 = r.radio->frames_of("T1");
  ASSERT_EQ(t1.size(), 256u);
  for (std::size_t i = 0; i < t1.size(); ++i) {
    // Each record begins 32 bytes after the one before: the first at 0x8000, the second at 0x8020
    // and the last, with i = 255, at 0x9FE0.
    EXPECT_EQ(t1[i].address, 0x8000 + 32 * i);
    EXPECT_EQ(t1[i].data.size(), 32u);
  }
  ASSERT_EQ(r.radio->frames().back().type(), "T9");
  EXPECT_EQ(r.radio->frames().back().address, 0);
  EXPECT_EQ(r.radio->frames().back().data.size(), 0u);
  // memory() is indexed from the start of the radio's range, so its element 0 is the byte at
  // address 0x8000.
  EXPECT_TRUE(std::equal(out->bytes.begin(), out->bytes.end(), r.radio->memory().begin()));

  r.radio->clear_frames();
  // Filled with zeros and not with a copy of out, so the final comparison can succeed only through
  // bytes that the read has stored.
  image::PromPtr in = make_image(image::kImageSize, 0x00);
  PR1_read_radio(in.get(), 0, image::kRadioBase, image::kImageSize, r.link.get(), st);
  ASSERT_EQ(st, kOk);
  const auto ta = r.radio->frames_of("TA");
  ASSERT_EQ(ta.size(), 33u);
  for (std::size_t i = 0; i < 32; ++i) {
    // Requests follow each other in steps of 255 bytes, and the single data byte of each one
    // carries the number of bytes wanted.
    EXPECT_EQ(ta[i].address, 0x8000 + 255 * i);
    EXPECT_EQ(ta[i].data, std::vector<std::uint8_t>{255});
  }
  // What is left for the last request: 32 requests of 255 bytes cover 8160 of the 8192, which
  // leaves 32.
  EXPECT_EQ(ta[32].data, std::vector<std::uint8_t>{32});
  EXPECT_EQ(in->bytes, out->bytes);
}

TEST(Transfer, PartOfTheImageAtAnyAddress) {
  Rig r;
  ASSERT_EQ(r.connect(), kOk);
  image::PromPtr img = make_image(image::kImageSize, 0xFF);
  fill_random(img->bytes, 2);
  Status st = 0xFFFF;
  // The first record is cut so that the next one starts on a 32-byte boundary. From 0x8010 there
  // are 16 bytes up to 0x8020, and the remaining 24 of the 40 go into the second record.
  PR1_write_radio(img.get(), 0x0010, 0x8010, 40, r.link.get(), st);
  ASSERT_EQ(st, kOk);
  const auto t1 = r.radio->frames_of("T1");
  ASSERT_EQ(t1.size(), 2u);
  EXPECT_EQ(t1[0].address, 0x8010);
  EXPECT_EQ(t1[0].data.size(), 16u);
  EXPECT_EQ(t1[1].address, 0x8020);
  EXPECT_EQ(t1[1].data.size(), 24u);

  // Read it into a small scratch image at 0, as a verify does.
  image::PromPtr scratch = make_image(0xE0, 0x00);
  // The offset in the image and the address in the radio are independent: the bytes from 0x8010
  // land at offset 0 here, although they were written from offset 0x10.
  PR1_read_radio(scratch.get(), 0, 0x8010, 40, r.link.get(), st);
  ASSERT_EQ(st, kOk);
  EXPECT_TRUE(
      std::equal(scratch->bytes.begin(), scratch->bytes.begin() + 40, img->bytes.begin() + 0x10));
  // The first byte after the 40 asked for still has its fill value.
  EXPECT_EQ(scratch->bytes[40], 0x00);
}

TEST(Transfer, ReadFailures) {
  struct Case {
    const char* name;
    sim::Options options;
    // The number of bytes asked for. With 600 the read needs three requests, of 255, 255 and 90
    // bytes, which lets a fault appear after a first good reply.
    std::uint16_t count;
    // Size of the image that receives the bytes. It is large enough in every case but the last,
    // where 0x40 bytes are asked for and the image holds 0x20.
    std::uint32_t image_size;
    Status status;
  } cases[] = {
      {"reply one byte short", with([](auto& o) { o.faults.reply_bytes_delta = -1; }), 255, 0x2000,
       comm::kReadWrongCount},
      {"reply of 20 bytes for 255", with([](auto& o) { o.faults.reply_bytes_delta = -235; }), 255,
       0x2000, comm::kReadWrongCount},
      {"reply one byte long", with([](auto& o) { o.faults.reply_bytes_delta = 1; }), 100, 0x2000,
       comm::kReadWrongCount},
      {"second reply short", with([](auto& o) {
         o.faults.reply_bytes_delta = -1;
         // Applies the missing byte to the second reply only, so the first 255 bytes arrive whole
         // and the read still has to fail.
         o.faults.reply_fault_request = 2;
       }),
       600, 0x2000, comm::kReadWrongCount},
      {"bad checksum", with([](auto& o) { o.faults.bad_checksum_frame = 3; }), 255, 0x2000,
       comm::kLinkBadChecksum},
      {"line error", with([](auto& o) { o.faults.line_error_frame = 2; }), 255, 0x2000,
       comm::kLinkRxError},
      {"radio goes silent", with([](auto& o) { o.faults.silent_after = 1; }), 600, 0x2000,
       comm::kLinkNoCts},
      {"past the end of the image", {}, 0x40, 0x20, image::kPromBadAddress},
  };
  for (const Case& c : cases) {
    Rig r(c.options);
    // The connection has to succeed under each of these options, so that the status checked below
    // comes from the read.
    ASSERT_EQ(r.connect(), kOk) << c.name;
    fill_random(r.radio->memory(), 3);
    image::PromPtr img = make_image(c.image_size, 0x00);
    Status st = 0xFFFF;
    PR1_read_radio(img.get(), 0, 0x8000, c.count, r.link.get(), st);
    EXPECT_EQ(st, c.status) << c.name;
  }
}

// A reply that runs long fails, and its extra bytes never land beyond what was asked for.
TEST(Transfer, ALongReplyDoesNotWriteBeyondTheRequest) {
  // The radio sends 37 bytes for the 32 asked for. The read starts at offset 0x10 of the image, so
  // the five extra ones would fall on 0x30 to 0x34.
  Rig r(with([](auto& o) { o.faults.reply_bytes_delta = 5; }));
  ASSERT_EQ(r.connect(), kOk);
  fill_random(r.radio->memory(), 4);
  image::PromPtr img = make_image(0x100, 0x5A);
  Status st = 0xFFFF;
  PR1_read_radio(img.get(), 0x10, 0x8000, 32, r.link.get(), st);
  EXPECT_EQ(st, comm::kReadWrongCount);
  // The bytes that were asked for are in the image even though the read fails, so a caller cannot
  // take a failing status to mean an unchanged image.
  EXPECT_TRUE(
      std::equal(img->bytes.begin() + 0x10, img->bytes.begin() + 0x30, r.radio->memory().begin()));
  for (int i = 0x30; i < 0x100; ++i) EXPECT_EQ(img->bytes[std::size_t(i)], 0x5A) << i;
}

TEST(Transfer, RepliesThroughGarbageAndMisreads) {
  Rig r(with([](auto& o) {
    o.faults.garbage = true;
    // The radio gives a wrong value for this one address, once. The read still ends with kOk, so
    // the link does not notice it; only comparing the contents does.
    o.faults.misread_address = 0x8042;
    o.faults.misread_times = 1;
  }));
  ASSERT_EQ(r.connect(), kOk);
  fill_random(r.radio->memory(), 5);
  image::PromPtr img = make_image(0x100, 0x00);
  Status st = 0xFFFF;
  PR1_read_radio(img.get(), 0, 0x8000, 0x100, r.link.get(), st);
  ASSERT_EQ(st, kOk);
  // The misread byte arrives with all its bits inverted, at offset 0x8042 - 0x8000 = 0x42. The
  // cast is needed because ~ works on an int, which would never equal a byte.
  EXPECT_EQ(img->bytes[0x42], static_cast<std::uint8_t>(~r.radio->memory()[0x42]));
  // The misread was good for one time only, so the second read has to replace the wrong byte and
  // match the radio's memory throughout.
  PR1_read_radio(img.get(), 0, 0x8000, 0x100, r.link.get(), st);
  ASSERT_EQ(st, kOk);
  EXPECT_TRUE(std::equal(img->bytes.begin(), img->bytes.end(), r.radio->memory().begin()));
}

// Nothing bounds a whole reply but what arrives: a healthy radio that pauses between the R1
// records of a 255-byte reply (each pause inside the character time-out), or takes its time
// before the first, gets through however long the reply takes.
TEST(Transfer, ASlowRadioGetsThroughHoweverLongItsReplyTakes) {
  struct Case {
    const char* name;
    sim::Options options;
    // A lower bound made of the pauses alone. 255 bytes come in eight records with seven gaps
    // between them, so gaps of 2 s give 14 s and gaps of 2.9 s give 20.3 s; the time for the
    // characters comes on top.
    double at_least;  // seconds the reply takes
  } cases[] = {
      {"2 s between records", with([](auto& o) {
         // The whole timing is assigned first and the gap afterwards; in the other order this
         // assignment would overwrite the gap.
         o.timing = sim::paced_timing();
         o.timing.record_gap = std::chrono::seconds(2);
       }),
       7 * 2.0},
      {"2.9 s between records", with([](auto& o) {
         o.timing = sim::paced_timing();
         o.timing.record_gap = std::chrono::milliseconds(2900);
       }),
       7 * 2.9},
      {"slow to start", with([](auto& o) {
         o.timing = sim::paced_timing();
         o.timing.reply_delay = std::chrono::seconds(3);
       }),
       3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(c.options);
    ASSERT_EQ(r.connect(), kOk);
    fill_random(r.radio->memory(), 9);
    image::PromPtr img = make_image(0x2000, 0x00);
    // Read from the rig's clock after connecting, so that the duration covers the read and not the
    // connection.
    const Clock::time_point start = r.clock.now();
    Status st = 0xFFFF;
    PR1_read_radio(img.get(), 0, 0x8000, 255, r.link.get(), st);
    EXPECT_EQ(st, kOk);
    EXPECT_GE(r.seconds_since(start), c.at_least);
    EXPECT_TRUE(
        std::equal(img->bytes.begin(), img->bytes.begin() + 255, r.radio->memory().begin()));
  }
}

// A line that never ends its reply ends the read by what arrives, not by a clock: noise
// (characters that are no frame) once one frame has held more than kNoiseLimit of them, with
// kLinkNoise; R1 records without end at the first that brings a byte beyond those asked for,
// with 0x0502, and only the bytes asked for reach the image.
TEST(Transfer, AReplyThatNeverEndsEndsByWhatArrives) {
  struct Case {
    const char* name;
    sim::Options options;
    std::uint16_t count;
    Status status;
    // An upper bound. For the paced endless R1 it is the request's 14 characters and eight records
    // of 76 at 240 characters per second, (14 + 608) / 240 = 2.59 s, with 0.1 s to spare.
    double at_most;  // seconds from the request
  } cases[] = {
      // kNoiseLimit + 3 characters 5 ms apart, after the request's 14 and its handshake.
      {"babble, unpaced", with([](auto& o) { o.faults.babble = true; }), 255, comm::kLinkNoise,
       0.80},
      {"babble, paced", with([](auto& o) {
         o.faults.babble = true;
         o.timing = sim::paced_timing();
       }),
       32, comm::kLinkNoise, 0.85},
      // Eight records of 32 bytes for 255, the eighth one too many: 8 x 76 characters.
      {"endless R1, unpaced", with([](auto& o) { o.faults.endless_r1 = true; }), 255,
       comm::kReadWrongCount, 0.1},
      {"endless R1, paced", with([](auto& o) {
         // With 224 bytes asked for, seven records of 32 fill the request exactly. The read can
         // therefore end only at the eighth, whose first byte is already one too many.
         o.faults.endless_r1 = true;
         o.timing = sim::paced_timing();
       }),
       224, comm::kReadWrongCount, (14 + 8 * 76) / 240.0 + 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(c.options);
    ASSERT_EQ(r.connect(), kOk);
    fill_random(r.radio->memory(), 11);
    image::PromPtr img = make_image(0x2000, 0x00);
    const Clock::time_point start = r.clock.now();
    Status st = 0xFFFF;
    PR1_read_radio(img.get(), 0, 0x8000, c.count, r.link.get(), st);
    EXPECT_EQ(st, c.status);
    EXPECT_LE(r.seconds_since(start), c.at_most);
    // Only the cases with R1 records have bytes to compare. Babble holds no frame, so there the
    // status and the time are all that is checked.
    if (c.status == comm::kReadWrongCount) {
      EXPECT_TRUE(
          std::equal(img->bytes.begin(), img->bytes.begin() + c.count, r.radio->memory().begin()));
      // Everything from the first byte not asked for to the end of the image keeps its zero fill.
      // ASSERT stops at the first difference, which avoids thousands of messages.
      for (std::size_t a = c.count; a < 0x2000; ++a) ASSERT_EQ(img->bytes[a], 0x00) << a;
    }
  }
}

// Through a scripted port: R1 records that carry no bytes at all, without end, still end the
// read, once there are more of them than bytes asked for (every R1 carries at least one).
TEST(Transfer, EmptyRecordsWithoutEndEndTheRead) {
  port::VirtualClock clock(linktest::start_time());
  porttest::FakeSys sys(clock);
  // Lets the scripted port answer the handshake, so that the request can go out and the read gets
  // as far as the replies.
  sys.cts_follows_rts = true;
  Status st = 0xFFFF;
  comm::LinkPtr link = linktest::device_link(clock, sys);
  ASSERT_TRUE(link);
  comm::LINK_begin(link.get());
  const std::string empty = linktest::frame_text("R1", 0x8000, {});
  // A hundred records stand for an endless line: far more than the six that the read may take
  // before it gives up.
  for (int i = 0; i < 100; ++i) sys.rx.insert(sys.rx.end(), empty.begin(), empty.end());
  int received = 0;
  link->observer = [&received](comm::LinkEvent e) {
    // Adds 1 for each received frame and 0 for other events, since the comparison converts to a
    // number.
    received += e == comm::LinkEvent::FrameReceived;
  };
  image::PromPtr img = make_image(0x100, 0x00);
  PR1_read_radio(img.get(), 0, 0x8000, 5, link.get(), st);
  EXPECT_EQ(st, comm::kReadWrongCount);
  EXPECT_EQ(received, 6) << "the sixth empty record for five bytes ends it";
}

TEST(Transfer, WriteOutsideTheImageSendsNothing) {
  Rig r;
  image::PromPtr img = make_image(0x20, 0xFF);
  Status st = 0xFFFF;
  // 0x10 + 0x11 is 0x21, one byte beyond the image of 0x20. The range has to be checked before
  // anything is sent, because the first 16 bytes would have fitted and must not reach the radio
  // alone.
  PR1_write_radio(img.get(), 0x10, 0x8010, 0x11, r.link.get(), st);
  EXPECT_EQ(st, image::kPromBadAddress);
  EXPECT_TRUE(r.radio->frames().empty());
  // Without an image the status is kNotValid and not kPromBadAddress, so a caller can tell the two
  // refusals apart.
  PR1_write_radio(nullptr, 0, 0x8000, 1, r.link.get(), st);
  EXPECT_EQ(st, kNotValid);
}

TEST(Transfer, WriteStopsAtTheFirstFailingFrame) {
  // 0x200 bytes would make sixteen T1 records. The radio takes three and then goes silent, so the
  // fourth fails and neither the other records nor the closing T9 may follow.
  Rig r(with([](auto& o) { o.faults.silent_after = 3; }));
  image::PromPtr img = make_image(image::kImageSize, 0x11);
  Status st = 0xFFFF;
  PR1_write_radio(img.get(), 0, 0x8000, 0x200, r.link.get(), st);
  EXPECT_EQ(st, comm::kLinkNoCts);
  EXPECT_EQ(r.radio->frames().size(), 3u);
  EXPECT_TRUE(r.radio->frames_of("T9").empty());
}

// The parts of a frame that the wire table fixes. Arrival time and count are left out, so that a
// whole exchange can be compared with == against a short literal.
struct Sent {
  std::string type;
  std::uint16_t address;
  std::vector<std::uint8_t> data;
  bool operator==(const Sent&) const = default;
};

// Reduces the radio's frames to Sent values in the order they arrived, so a comparison also
// catches records that are swapped, missing or extra.
std::vector<Sent> sent(const sim::Radio& radio) {
  std::vector<Sent> out;
  for (const sim::Frame& f : radio.frames()) out.push_back({f.type(), f.address, f.data});
  return out;
}

TEST(TestRecords, WhatEachOperationPutsOnTheWire) {
  const std::vector<std::uint8_t> channel = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  struct Case {
    const char* name;
    // The operation under test, behind one signature, so that calls with different arguments fit
    // into one table.
    std::function<void(comm::Link*, Status&)> run;
    // The records expected, in order. An empty list means that the call sends nothing and still
    // gives kOk, as with an unknown test or mute mode. Tone values go out inverted: 0x11 becomes
    // 0xEE and 0x40 becomes 0xBF, and a held tone ends with 0xFF. A lamp hold sends its second
    // record only for register 0x0F, with the same value to 0x0E.
    std::vector<Sent> wire;
  } cases[] = {
      {"receive test",
       [&](auto* l, Status& s) { comm::RC1_test_mode(l, 0, channel.data(), s); },
       {{"T2", 0, channel}}},
      {"transmit test",
       [&](auto* l, Status& s) { comm::RC1_test_mode(l, 1, channel.data(), s); },
       {{"T3", 0, channel}}},
      {"other test mode",
       [&](auto* l, Status& s) { comm::RC1_test_mode(l, 2, channel.data(), s); },
       {}},
      {"mute", [](auto* l, Status& s) { comm::RC1_mute(l, 0, s); }, {{"T5", 0, {}}}},
      {"unmute", [](auto* l, Status& s) { comm::RC1_mute(l, 1, s); }, {{"T4", 0, {}}}},
      {"other mute mode", [](auto* l, Status& s) { comm::RC1_mute(l, -1, s); }, {}},
      {"display 1",
       [](auto* l, Status& s) { comm::RC1_display(l, 1, 'A', s); },
       {{"T6", 1, {'A'}}}},
      {"display 12",
       [](auto* l, Status& s) { comm::RC1_display(l, 12, '-', s); },
       {{"T6", 12, {'-'}}}},
      {"display 13 goes to 0",
       [](auto* l, Status& s) { comm::RC1_display(l, 13, 'Z', s); },
       {{"T6", 0, {'Z'}}}},
      {"lamp without hold",
       [](auto* l, Status& s) { comm::RC1_lamp(l, 0x05, 0x0F, 0, s); },
       {{"T6", 0x0F, {0x05}}}},
      {"lamp held, other register",
       [](auto* l, Status& s) { comm::RC1_lamp(l, 0x05, 0x0E, 9, s); },
       {{"T6", 0x0E, {0x05}}}},
      {"lamp held",
       [](auto* l, Status& s) { comm::RC1_lamp(l, 0x06, 0x0F, 9, s); },
       {{"T6", 0x0F, {0x06}}, {"T6", 0x0E, {0x06}}}},
      {"tone without hold",
       [](auto* l, Status& s) { comm::RC1_tone(l, 0x11, 2, 0, s); },
       {{"T8", 2, {0xEE}}}},
      {"tone held, port 3",
       [](auto* l, Status& s) { comm::RC1_tone(l, 0x40, 3, 9, s); },
       {{"T8", 3, {0xBF}}, {"T8", 3, {0xFF}}}},
      {"key request", [](auto* l, Status& s) { comm::RC1_key_request(l, s); }, {{"T7", 0, {}}}},
  };
  for (const Case& c : cases) {
    // A new rig for each case and no connect(), so the list of frames holds nothing but what the
    // operation sent.
    Rig r;
    Status st = 0xFFFF;
    c.run(r.link.get(), st);
    EXPECT_EQ(st, kOk) << c.name;
    EXPECT_EQ(sent(*r.radio), c.wire) << c.name;
  }
}

// A hold waits for n changes of the 18.2 Hz tick between the two records.
TEST(TestRecords, HoldsWaitTheirTicks) {
  for (int hold : {1, 9, 18}) {
    Rig r;
    ASSERT_EQ(r.connect(), kOk);
    Status st = 0xFFFF;
    comm::RC1_tone(r.link.get(), 0x01, 2, hold, st);
    ASSERT_EQ(st, kOk);
    // A reference to the radio's own list, not a copy: the two lamp records below are expected to
    // appear in it as entries 2 and 3.
    const auto& f = r.radio->frames();
    ASSERT_EQ(f.size(), 2u);
    // Measured between the arrival times of the two records and in ticks, not seconds, so the hold
    // has to match exactly: 9 gives a difference of 9, which is about half a second.
    EXPECT_EQ(port::ticks(f[1].at) - port::ticks(f[0].at), std::uint64_t(hold)) << hold;
    // The second record has released the tone, as 0xFF is the inverted form of no bits set.
    EXPECT_EQ(r.radio->tone(2), 0xFF);

    comm::RC1_lamp(r.link.get(), 0x07, 0x0F, hold, st);
    ASSERT_EQ(st, kOk);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(port::ticks(f[3].at) - port::ticks(f[2].at), std::uint64_t(hold)) << hold;
    EXPECT_EQ(r.radio->lamp(0x0E), 0x07);
  }
}

TEST(TestRecords, AFailingFirstRecordSkipsTheHold) {
  Rig r(with([](auto& o) { o.faults.cts_never = true; }));
  Status st = 0xFFFF;
  comm::RC1_tone(r.link.get(), 0x01, 2, 9, st);
  EXPECT_EQ(st, comm::kLinkNoCts);
  // Sending a record raises RTS, so a single rise shows that the second record of the held tone
  // was not attempted after the first had failed.
  EXPECT_EQ(r.radio->rts_rises(), 1);
}

TEST(Keys, ReportsFromTheRadioAfterTheRequest) {
  Rig r(with([](auto& o) {
    // The delays shrink from one key to the next, yet the codes are expected in the order listed
    // here and not sorted by delay.
    o.keys = {{0x1A, std::chrono::milliseconds(300)},
              {0x1F, std::chrono::milliseconds(200)},
              {0x40, std::chrono::milliseconds(100)}};
  }));
  ASSERT_EQ(r.connect(), kOk);
  Status st = 0xFFFF;
  comm::RC1_key_request(r.link.get(), st);
  ASSERT_EQ(st, kOk);
  // No key report may be waiting yet, since the first one is due 300 ms later; what RC1_read_key
  // returns below therefore arrived after the request.
  EXPECT_TRUE(comm::LINK_rx_empty(r.link.get()));
  std::vector<int> codes;
  // One limit of ten seconds on the rig's clock for all three reports together, so that a report
  // that never comes fails the test and does not hang it.
  const Clock::time_point give_up = r.clock.now() + std::chrono::seconds(10);
  for (int i = 0; i < 3; ++i) {
    while (comm::LINK_rx_empty(r.link.get()) && r.clock.now() < give_up) {
      comm::LINK_wait_event(r.link.get(), std::chrono::milliseconds(50));
    }
    // Guards the read below: with nothing received, RC1_read_key would have no report to work on,
    // and the message names the one that is missing.
    ASSERT_FALSE(comm::LINK_rx_empty(r.link.get())) << "key report " << i + 1 << " not in 10 s";
    codes.push_back(comm::RC1_read_key(r.link.get(), st));
    EXPECT_EQ(st, kOk);
  }
  EXPECT_EQ(codes, (std::vector{0x1A, 0x1F, 0x40}));
}

TEST(Keys, OtherRecordsAndFailuresGiveCodeZero) {
  struct Case {
    const char* name;
    std::string text;
    Status status;
  } cases[] = {
      {"key report", linktest::frame_text("R7", 0, {0x0E}), kOk},
      {"another record", linktest::frame_text("R1", 0, {0x0E}), kOk},
      {"bad checksum", linktest::frame_text("R7", 0, {0x0E}, 1), comm::kLinkBadChecksum},
      {"broken off", "R704", comm::kLinkRxTimeout},
  };
  for (const Case& c : cases) {
    Rig r;
    // Puts the text on the line as it stands, without a request before it, so that broken frames
    // can be fed to RC1_read_key too. "R704" stops right after its count, and the read has to time
    // out waiting for the rest.
    r.radio->send_raw(c.text);
    Status st = 0xFFFF;
    const int code = comm::RC1_read_key(r.link.get(), st);
    EXPECT_EQ(st, c.status) << c.name;
    // The code 0x0E is expected only for a good frame of type R7, whose second character is '7'. A
    // good R1 gives kOk with code 0, so the status alone does not tell a caller that a key was
    // reported.
    EXPECT_EQ(code, c.status == kOk && c.text[1] == '7' ? 0x0E : 0) << c.name;
  }
}

// The key test reads a key report once characters wait; a line that babbles instead ends
// that read as noise once kNoiseLimit characters have come that are no frame.
TEST(Keys, ABabblingLineEndsTheReadAsNoise) {
  Rig r(with([](auto& o) { o.faults.babble = true; }));
  ASSERT_EQ(r.connect(), kOk);
  Status st = 0xFFFF;
  comm::RC1_key_request(r.link.get(), st);
  ASSERT_EQ(st, kOk);
  const Clock::time_point give_up = r.clock.now() + std::chrono::seconds(10);
  // Waits until the first characters are there, as the key test does, so that the time measured
  // below covers only the read.
  while (comm::LINK_rx_empty(r.link.get()) && r.clock.now() < give_up) {
    comm::LINK_wait_event(r.link.get(), std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(comm::LINK_rx_empty(r.link.get())) << "the babble never started";
  const Clock::time_point start = r.clock.now();
  EXPECT_EQ(comm::RC1_read_key(r.link.get(), st), 0);
  EXPECT_EQ(st, comm::kLinkNoise);
  const double gap = std::chrono::duration<double>(sim::kBabbleGap).count();
  // The read has to end within the time that kNoiseLimit characters take at the babble's spacing,
  // with three more characters allowed.
  EXPECT_LE(r.seconds_since(start), (comm::kNoiseLimit + 3) * gap);
}

TEST(Keys, Names) {
  const std::map<int, std::string> named = {
      {0, "INVALID"}, {5, "ZERO"},     {6, "NINE"},     {7, "EIGHT"},    {8, "SEVEN"},
      {9, "SIX"},     {10, "FIVE"},    {11, "FOUR"},    {12, "THREE"},   {13, "TWO"},
      {14, "ONE"},    {16, "CHSW DN"}, {17, "CHSW UP"}, {20, "AUX4"},    {21, "PRI"},
      {22, "SCAN"},   {23, "MON"},     {24, "AUX8"},    {25, "DEL/CLR"}, {26, "ADD/ENT"},
      {28, "FUNC"},   {31, "RELEASE"}, {64, "PTT"},
  };
  // Runs one step beyond the range of a byte on both sides, so -1 and 256 are covered as well as
  // the gaps in the table, such as 15 and 18. All of these have to give UNKNOWN, while 0, the code
  // of a failed read, has a name of its own.
  for (int code = -1; code <= 256; ++code) {
    auto it = named.find(code);
    EXPECT_EQ(comm::RC1_key_name(code), it == named.end() ? "UNKNOWN" : it->second) << code;
  }
}

}  // namespace
