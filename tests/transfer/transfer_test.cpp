// The four transfer operations against the simulated radio, asserting on what crossed the
// wire and on the radio's memory, in virtual time.
#include "link/transfer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "link/commands.h"
#include "tests/transfer/sim_link.h"

namespace {

using namespace transfer_test;
using comm::kBlockNeverEqual;
using comm::kVerifyDiffers;

std::vector<std::uint8_t> image_bytes(const image::Prom& p) {
  return p.bytes;
}

// Every progress report of one transfer.
struct Reports {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
  comm::TransferProgress callback() {
    return [this](std::uint32_t done, std::uint32_t total) { seen.emplace_back(done, total); };
  }
  bool monotonic() const {
    for (std::size_t i = 1; i < seen.size(); ++i) {
      if (seen[i].first < seen[i - 1].first) return false;
    }
    return true;
  }
};

TEST(Download, WritesTheWholeImageAsOneRunOfT1AndOneT9) {
  SimLink s;
  s.begin();
  image::PromPtr image = patterned_image();
  Reports reports;
  Status status = 0xFFFF;
  comm::PR1_download(image.get(), s.get(), status, reports.callback());
  ASSERT_EQ(status, kOk);
  EXPECT_EQ(radio_bytes(*s.radio), image_bytes(*image));

  const std::vector<sim::Frame>& frames = s.radio->frames();
  ASSERT_EQ(frames.size(), 257u);
  for (std::size_t i = 0; i < 256; ++i) {
    ASSERT_EQ(frames[i].type(), "T1") << i;
    EXPECT_TRUE(frames[i].valid) << i;
    EXPECT_EQ(frames[i].address, 0x8000 + 32 * i) << i;
    EXPECT_EQ(frames[i].data.size(), 32u) << i;
  }
  EXPECT_EQ(frames.back().type(), "T9");
  EXPECT_EQ(frames.back().text, "T9030000FC\r\n");

  ASSERT_FALSE(reports.seen.empty());
  EXPECT_EQ(reports.seen.front(), std::make_pair(0u, 8192u));
  EXPECT_EQ(reports.seen.back(), std::make_pair(8192u, 8192u));
  EXPECT_EQ(reports.seen.size(), 257u);  // the start, then one per T1
  EXPECT_TRUE(reports.monotonic());
}

TEST(Download, StopsAtTheFrameTheRadioNoLongerTakes) {
  sim::Options options;
  options.faults.silent_after = 11;  // T0 and ten T1
  SimLink s(options);
  s.begin();
  image::PromPtr image = patterned_image();
  Status status = kOk;
  const double before = s.seconds();
  comm::PR1_download(image.get(), s.get(), status);
  EXPECT_EQ(status, comm::kLinkNoCts);
  EXPECT_TRUE(s.radio->frames_of("T9").empty());
  // A silent radio ends the transfer within the character time-out.
  EXPECT_GE(s.seconds() - before, 3.0);
  EXPECT_LE(s.seconds() - before, 4.0);
}

// While a silent radio runs the transfer into its time-out, progress is still reported every
// second (the same count each time), so the box on the screen shows the stall as it happens.
TEST(Download, ProgressGoesOnThroughATimeOut) {
  sim::Options options;
  options.faults.silent_after = 11;  // T0 and ten T1
  SimLink s(options);
  s.begin();
  image::PromPtr image = patterned_image();
  std::vector<double> times;
  std::vector<std::uint32_t> done;
  Status status = kOk;
  comm::PR1_download(image.get(), s.get(), status, [&](std::uint32_t d, std::uint32_t) {
    times.push_back(s.seconds());
    done.push_back(d);
  });
  EXPECT_EQ(status, comm::kLinkNoCts);
  ASSERT_GE(times.size(), 2u);
  // From the last frame taken to the end of the time-out: no gap of more than a second.
  std::size_t stalled = done.size() - 1;
  while (stalled > 0 && done[stalled - 1] == done.back()) --stalled;
  int reports_while_stalled = 0;
  for (std::size_t i = stalled + 1; i < times.size(); ++i) {
    EXPECT_LE(times[i] - times[i - 1], 1.0 + 1e-6) << i;
    ++reports_while_stalled;
  }
  EXPECT_GE(reports_while_stalled, 2);
  EXPECT_LE(s.seconds() - times.back(), 1.0 + 1e-6);
}

TEST(Upload, ReadsTheWholeRadioIntoTheImageIn33Requests) {
  SimLink s;
  s.begin();
  image::PromPtr radio_image = patterned_image(3);
  load_radio(*s.radio, *radio_image);
  Status status = kOk;
  image::PromPtr image = image::PROM_creat(0x2000, 0xFF, status);
  Reports reports;
  comm::PR1_upload(image.get(), s.get(), status, reports.callback());
  ASSERT_EQ(status, kOk);
  EXPECT_EQ(image_bytes(*image), image_bytes(*radio_image));

  const std::vector<sim::Frame> requests = s.radio->frames_of("TA");
  ASSERT_EQ(requests.size(), 33u);
  for (std::size_t i = 0; i < 32; ++i) {
    EXPECT_EQ(requests[i].address, 0x8000 + 255 * i) << i;
    EXPECT_EQ(requests[i].data, std::vector<std::uint8_t>{255}) << i;
  }
  EXPECT_EQ(requests.back().data, std::vector<std::uint8_t>{32});
  EXPECT_EQ(reports.seen.back(), std::make_pair(8192u, 8192u));
  EXPECT_TRUE(reports.monotonic());
}

TEST(Upload, AFailurePartWayReportsTheLinkStatus) {
  struct Case {
    const char* name;
    sim::Faults faults;
    Status expected;
  };
  const Case cases[] = {
      {"radio goes silent", {.silent_after = 6}, comm::kLinkNoCts},
      {"reply one byte short",
       {.reply_bytes_delta = -1, .reply_fault_request = 3},
       comm::kReadWrongCount},
      {"corrupted reply", {.bad_checksum_frame = 20}, comm::kLinkBadChecksum},
      {"line error", {.line_error_frame = 12}, comm::kLinkRxError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Options options;
    options.faults = c.faults;
    SimLink s(options);
    s.begin();
    image::PromPtr radio_image = patterned_image(1);
    load_radio(*s.radio, *radio_image);
    Status status = kOk;
    image::PromPtr image = image::PROM_creat(0x2000, 0xFF, status);
    comm::PR1_upload(image.get(), s.get(), status);
    EXPECT_EQ(status, c.expected);
    // Part of the radio's memory has arrived, the rest has not.
    EXPECT_EQ(image->bytes[0], radio_image->bytes[0]);
    EXPECT_EQ(image->bytes[0x1FFF], 0xFF);
  }
}

// A radio may cut a reply into R1 records of any size from 1 to 32 bytes and end it with any
// other record: every transfer that reads still gets every byte, in its place, and every
// transfer that writes passes the radio's own checks of order and alignment (nothing refused).
TEST(Transfers, EveryByteWhateverRecordsTheRadioRepliesWith) {
  const sim::ReplyRecords modes[] = {sim::ReplyRecords::Full, sim::ReplyRecords::Varied,
                                     sim::ReplyRecords::ShortLast};
  for (const sim::ReplyRecords mode : modes) {
    SCOPED_TRACE(static_cast<int>(mode));
    sim::Options options;
    options.replies = mode;
    {
      SimLink s(options);
      s.begin();
      image::PromPtr radio_image = patterned_image(5);
      load_radio(*s.radio, *radio_image);
      Status status = 0xFFFF;
      image::PromPtr image = image::PROM_creat(0x2000, 0xFF, status);
      comm::PR1_upload(image.get(), s.get(), status);
      ASSERT_EQ(status, kOk);
      EXPECT_EQ(image_bytes(*image), image_bytes(*radio_image));
      std::uint8_t radio_byte = 0x77;
      EXPECT_EQ(comm::PR1_verify(image.get(), s.get(), 0, 7, radio_byte, status), 0x2000);
      EXPECT_EQ(status, kOk);
      s.radio->poke(0x9FFE, 0x01);  // in the last block's last record
      EXPECT_EQ(comm::PR1_verify(image.get(), s.get(), 0, 7, radio_byte, status), 0x1FFE);
      EXPECT_EQ(status, kVerifyDiffers);
      EXPECT_EQ(radio_byte, 0x01);
    }
    {
      SimLink s(options);
      s.begin();
      image::PromPtr image = patterned_image(6);
      Status status = 0xFFFF;
      EXPECT_EQ(comm::PR1_dl_verify(image.get(), s.get(), 7, status), 0x2000);
      ASSERT_EQ(status, kOk);
      EXPECT_EQ(radio_bytes(*s.radio), image_bytes(*image));
      EXPECT_EQ(s.radio->frames_of("TA").size(), 37u) << "each block read back once";
      for (const sim::Frame& f : s.radio->frames()) EXPECT_EQ(f.refused, "") << f.text;
    }
  }
}

TEST(DownloadVerify, WritesAndReadsBackEveryBlockOf224Bytes) {
  SimLink s;
  s.begin();
  image::PromPtr image = patterned_image();
  Reports reports;
  Status status = 0xFFFF;
  const std::uint16_t at = comm::PR1_dl_verify(image.get(), s.get(), 7, status, reports.callback());
  ASSERT_EQ(status, kOk);
  EXPECT_EQ(at, 0x2000);
  EXPECT_EQ(radio_bytes(*s.radio), image_bytes(*image));

  // 36 blocks of 224 bytes and one of 128: per block a T1 run, a T9, a TA for the block.
  const std::vector<sim::Frame> t9 = s.radio->frames_of("T9");
  const std::vector<sim::Frame> ta = s.radio->frames_of("TA");
  ASSERT_EQ(t9.size(), 37u);
  ASSERT_EQ(ta.size(), 37u);
  for (std::size_t i = 0; i < 37; ++i) {
    EXPECT_EQ(ta[i].address, 0x8000 + 224 * i) << i;
    EXPECT_EQ(ta[i].data[0], i < 36 ? 224 : 128) << i;
  }
  // The T1 frames of a block end on 32-byte radio addresses.
  for (const sim::Frame& f : s.radio->frames_of("T1")) {
    EXPECT_LE(f.address % 32 + f.data.size(), 32u) << std::hex << f.address;
  }
  EXPECT_EQ(reports.seen.back(), std::make_pair(8192u, 8192u));
}

TEST(DownloadVerify, BlockSizeFollowsTheUnitsAndIsCappedAtSeven) {
  const std::pair<int, int> cases[] = {{1, 32}, {4, 128}, {7, 224}, {9, 224}, {0, 32}};
  for (auto [units, bytes] : cases) {
    SCOPED_TRACE(units);
    SimLink s;
    s.begin();
    image::PromPtr image = patterned_image();
    Status status = kOk;
    comm::PR1_dl_verify(image.get(), s.get(), units, status);
    ASSERT_EQ(status, kOk);
    const std::vector<sim::Frame> ta = s.radio->frames_of("TA");
    ASSERT_FALSE(ta.empty());
    EXPECT_EQ(ta.front().data[0], bytes);
    EXPECT_EQ(ta.size(), (0x2000u + bytes - 1) / bytes);
  }
}

TEST(DownloadVerify, RetriesABlockUpToFiveTimes) {
  struct Case {
    int misreads;
    Status status;
    std::uint16_t returned;
    std::size_t writes_of_block;
  };
  // Radio byte 0x81C5 lies in the block at image address 0x01C0 (the third block).
  const Case cases[] = {
      {1, kOk, 0x2000, 2},
      {4, kOk, 0x2000, 5},  // equal on the fifth attempt: written
      {5, kBlockNeverEqual, 0x01C0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.misreads);
    sim::Options options;
    options.faults.misread_address = 0x81C5;
    options.faults.misread_times = c.misreads;
    SimLink s(options);
    s.begin();
    image::PromPtr image = patterned_image();
    Status status = 0xFFFF;
    const std::uint16_t at = comm::PR1_dl_verify(image.get(), s.get(), 7, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(at, c.returned);
    std::size_t writes = 0;
    for (const sim::Frame& f : s.radio->frames_of("TA")) writes += f.address == 0x81C0;
    EXPECT_EQ(writes, c.writes_of_block);
    if (c.status == kBlockNeverEqual) {
      // Blocks before it are in the radio; blocks after it were never written.
      EXPECT_EQ(s.radio->peek(0x81BF), image->bytes[0x1BF]);
      EXPECT_EQ(s.radio->peek(0x82A0), 0xFF);
      EXPECT_EQ(s.radio->frames_of("TA").back().address, 0x81C0);
    }
  }
}

TEST(DownloadVerify, ALinkFailureEndsAtOnceWithTheBlockAddress) {
  sim::Options options;
  options.faults.silent_after = 31;  // T0, then during the fourth block's T1 run
  SimLink s(options);
  s.begin();
  image::PromPtr image = patterned_image();
  Status status = kOk;
  const std::uint16_t at = comm::PR1_dl_verify(image.get(), s.get(), 7, status);
  EXPECT_EQ(status, comm::kLinkNoCts);
  EXPECT_EQ(at % 224, 0);
  EXPECT_GT(at, 0);
  EXPECT_LT(at, 0x2000);
}

TEST(Verify, FindsNothingInARadioThatHoldsTheImage) {
  SimLink s;
  s.begin();
  image::PromPtr image = patterned_image();
  load_radio(*s.radio, *image);
  Reports reports;
  Status status = 0xFFFF;
  std::uint8_t radio_byte = 0x77;
  const std::uint16_t at =
      comm::PR1_verify(image.get(), s.get(), 0, 7, radio_byte, status, reports.callback());
  EXPECT_EQ(status, kOk);
  EXPECT_EQ(at, 0x2000);
  EXPECT_EQ(radio_byte, 0);
  EXPECT_EQ(s.radio->frames_of("TA").size(), 37u);
  EXPECT_TRUE(s.radio->frames_of("T1").empty());
  EXPECT_EQ(reports.seen.back(), std::make_pair(8192u, 8192u));
}

TEST(Verify, StopsAtEachDifferenceAndResumesFromTheNextByte) {
  SimLink s;
  s.begin();
  image::PromPtr image = patterned_image();
  load_radio(*s.radio, *image);
  s.radio->poke(0x8010, 0x11);
  s.radio->poke(0x9FFF, 0x22);

  struct Step {
    std::uint16_t start;
    Status status;
    std::uint16_t at;
    std::uint8_t radio_byte;
  };
  const Step steps[] = {
      {0x0000, kVerifyDiffers, 0x0010, 0x11},
      {0x0011, kVerifyDiffers, 0x1FFF, 0x22},
      {0x2000, kOk, 0x2000, 0x00},  // nothing left to read
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.start);
    const std::size_t requests_before = s.radio->frames_of("TA").size();
    Status status = 0xFFFF;
    std::uint8_t radio_byte = 0x77;
    const std::uint16_t at =
        comm::PR1_verify(image.get(), s.get(), step.start, 7, radio_byte, status);
    EXPECT_EQ(status, step.status);
    EXPECT_EQ(at, step.at);
    EXPECT_EQ(radio_byte, step.radio_byte);
    if (step.start == 0x2000) {
      EXPECT_EQ(s.radio->frames_of("TA").size(), requests_before);
    }
  }
  // The resume reads from the byte after the difference.
  const std::vector<sim::Frame> ta = s.radio->frames_of("TA");
  EXPECT_EQ(ta[1].address, 0x8011);
}

TEST(Verify, ALinkFailureReturnsTheBlockBeingRead) {
  sim::Options options;
  options.faults.silent_after = 5;  // T0 and four TA: the fifth TA goes unanswered
  SimLink s(options);
  s.begin();
  image::PromPtr image = patterned_image();
  load_radio(*s.radio, *image);
  Status status = kOk;
  std::uint8_t radio_byte = 0x77;
  const double before = s.seconds();
  const std::uint16_t at = comm::PR1_verify(image.get(), s.get(), 0, 7, radio_byte, status);
  EXPECT_NE(status, kOk);
  EXPECT_NE(status, kVerifyDiffers);
  EXPECT_EQ(at, 4 * 224);
  EXPECT_EQ(radio_byte, 0);
  EXPECT_LE(s.seconds() - before, 4.0);
}

TEST(Transfers, RefuseAnImageThatIsNotThere) {
  SimLink s;
  s.begin();
  Status status = kOk;
  std::uint8_t radio_byte = 0;
  comm::PR1_download(nullptr, s.get(), status);
  EXPECT_EQ(status, kNotValid);
  status = kOk;
  comm::PR1_upload(nullptr, s.get(), status);
  EXPECT_EQ(status, kNotValid);
  status = kOk;
  comm::PR1_dl_verify(nullptr, s.get(), 7, status);
  EXPECT_EQ(status, kNotValid);
  status = kOk;
  comm::PR1_verify(nullptr, s.get(), 0, 7, radio_byte, status);
  EXPECT_EQ(status, kNotValid);
  EXPECT_TRUE(s.radio->frames().empty());
}

TEST(Transfers, LeaveTheLinkObserverAsTheyFoundIt) {
  SimLink s;
  s.begin();
  int events = 0;
  s.link->observer = [&events](comm::LinkEvent) { ++events; };
  image::PromPtr image = patterned_image();
  Status status = kOk;
  comm::PR1_download(image.get(), s.get(), status);
  ASSERT_EQ(status, kOk);
  EXPECT_EQ(events, 257);  // the earlier watcher still saw every frame
  comm::RC1_key_request(s.get(), status);
  EXPECT_EQ(events, 258);  // and is back in place afterwards
}

}  // namespace
