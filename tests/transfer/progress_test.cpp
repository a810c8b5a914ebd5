// The progress lines of the PLEASE WAIT box: their texts, how often they are redrawn, and
// whether the time left matches what the line really takes.
#include "link/progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "link/transfer.h"
#include "tests/transfer/sim_link.h"

namespace {

using namespace std::chrono_literals;
using comm::ProgressLines;
using comm::ProgressMeter;

TEST(ProgressText, DurationsReadAsTheWaitBoxesSayThem) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0 seconds"},           {1, "1 second"},
      {59, "59 seconds"},         {60, "1 minute"},
      {61, "1 minute, 1 second"}, {190, "3 minutes, 10 seconds"},
      {120, "2 minutes"},
  };
  for (auto [seconds, text] : cases) EXPECT_EQ(comm::duration_text(seconds), text) << seconds;
}

TEST(ProgressText, LinesShowTheBarTheCountAndTheTimeLeft) {
  struct Case {
    std::uint32_t done, total;
    std::int64_t left;
    ProgressLines lines;
  };
  const std::string empty(40, '.');
  const Case cases[] = {
      {0, 8192, -1, {"[" + empty + "]   0%", "0 of 8192 bytes", "Measuring the rate ...", 0, 8192}},
      {2048,
       8192,
       65,
       {"[" + std::string(10, '#') + std::string(30, '.') + "]  25%", "2048 of 8192 bytes",
        "About 1 minute, 5 seconds left", 2048, 8192}},
      {8191,
       8192,
       1,
       {"[" + std::string(39, '#') + ".]  99%", "8191 of 8192 bytes", "About 1 second left", 8191,
        8192}},
      {8192,
       8192,
       -1,
       {"[" + std::string(40, '#') + "] 100%", "8192 of 8192 bytes", "Done", 8192, 8192}},
      {9000,
       8192,
       3,
       {"[" + std::string(40, '#') + "] 100%", "8192 of 8192 bytes", "Done", 8192, 8192}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.done);
    EXPECT_EQ(comm::progress_lines(c.done, c.total, c.left), c.lines);
  }
}

TEST(ProgressMeter, RedrawsAtMostEveryIntervalButAlwaysFirstAndLast) {
  port::VirtualClock clock;
  ProgressMeter meter(clock, 250ms);
  EXPECT_TRUE(meter.update(0, 1000));  // first
  clock.advance(100ms);
  EXPECT_FALSE(meter.update(10, 1000));
  clock.advance(100ms);
  EXPECT_FALSE(meter.update(20, 1000));
  clock.advance(50ms);
  EXPECT_TRUE(meter.update(30, 1000));  // 250 ms after the last drawing
  clock.advance(1ms);
  EXPECT_TRUE(meter.update(1000, 1000));  // the end
}

TEST(ProgressMeter, EstimatesFromTheRecentRate) {
  port::VirtualClock clock;
  ProgressMeter meter(clock);
  meter.update(0, 1000);
  EXPECT_EQ(meter.seconds_left(), -1);  // no rate yet
  clock.advance(500ms);
  meter.update(50, 1000);
  EXPECT_EQ(meter.seconds_left(), -1);  // too short to measure
  clock.advance(500ms);
  meter.update(100, 1000);  // 100 bytes a second
  EXPECT_EQ(meter.seconds_left(), 9);
  EXPECT_EQ(meter.lines().time_left, "About 9 seconds left");

  // A long pause (a question to the user) is forgotten once the line moves again ...
  clock.advance(60s);
  meter.update(110, 1000);
  EXPECT_EQ(meter.seconds_left(), -1);
  clock.advance(1s);
  meter.update(210, 1000);
  EXPECT_EQ(meter.seconds_left(), 8);  // 790 bytes at 100 a second

  // ... and so is work that has to be done again.
  clock.advance(1s);
  meter.update(150, 1000);
  EXPECT_EQ(meter.seconds_left(), -1);
}

// A whole Download at 2400 baud: the box is redrawn at least once a second of line time, and
// the time it promises halfway through is what the second half really takes.
TEST(ProgressMeter, KeepsUpWithAPacedDownload) {
  sim::Options options;
  options.timing = sim::paced_timing();
  transfer_test::SimLink s(options);
  s.begin();
  image::PromPtr image = transfer_test::patterned_image();
  ProgressMeter meter(s.clock);
  std::vector<double> drawn;
  double promised_at_half = -1, half_time = -1;
  Status status = kOk;
  const double start = s.seconds();
  comm::PR1_download(image.get(), s.get(), status, [&](std::uint32_t done, std::uint32_t total) {
    if (!meter.update(done, total)) return;
    drawn.push_back(s.seconds());
    if (promised_at_half < 0 && done >= total / 2) {
      promised_at_half = static_cast<double>(meter.seconds_left());
      half_time = s.seconds();
    }
  });
  ASSERT_EQ(status, kOk);
  const double end = s.seconds();
  ASSERT_GE(drawn.size(), 2u);
  EXPECT_LT(drawn.front() - start, 1.0);
  for (std::size_t i = 1; i < drawn.size(); ++i) EXPECT_LE(drawn[i] - drawn[i - 1], 1.0) << i;
  EXPECT_LT(end - drawn.back(), 1.0);  // only the T9 record follows the last drawing
  ASSERT_GT(promised_at_half, 0);
  EXPECT_NEAR(promised_at_half, end - half_time, 0.1 * (end - half_time) + 1.0);
}

}  // namespace
