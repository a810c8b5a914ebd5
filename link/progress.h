// What a technician watches while a transfer runs: a bar, the bytes done of the total, and
// the time left at the rate the line has been moving lately.
//
//   ProgressMeter meter(*link->clock);
//   ... on each report of the transfer:
//   if (meter.update(done, total)) draw(meter.lines());
//
// The rate is measured over the last few seconds only, so a pause (a question the user has
// to answer, a block written again) does not spoil the estimate for long. Drawing is asked
// for at most every `interval` (and always for the first and the last report), so a fast
// line is not slowed by the screen while a 2400-baud one is still redrawn several times a
// second.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "port/clock.h"

namespace comm {

struct ProgressLines {
  std::string bar;         // "[##########..............................]  25%"
  std::string count;       // "2048 of 8192 bytes"
  std::string time_left;   // "About 1 minute, 5 seconds left", or while no rate is known yet
                           // "Measuring the rate ...", and "Done" at the end
  std::uint32_t done = 0;  // the bytes the lines show, for a display of its own
  std::uint32_t total = 0;
  bool operator==(const ProgressLines&) const = default;
};

constexpr int kBarCells = 40;
constexpr auto kRedrawInterval = std::chrono::milliseconds(250);
constexpr auto kRateWindow = std::chrono::seconds(8);

// "85 seconds", "1 second", "3 minutes, 10 seconds", "2 minutes".
std::string duration_text(std::int64_t seconds);
// The lines for `done` of `total` with `seconds_left` (negative: not known yet).
ProgressLines progress_lines(std::uint32_t done, std::uint32_t total, std::int64_t seconds_left);

class ProgressMeter {
 public:
  explicit ProgressMeter(const port::Clock& clock,
                         port::Clock::duration interval = kRedrawInterval);

  // Records that `done` of `total` bytes are done now. True when the display is due.
  bool update(std::uint32_t done, std::uint32_t total);
  ProgressLines lines() const;
  // Seconds left at the measured rate, rounded up; -1 while no rate is known.
  std::int64_t seconds_left() const;

 private:
  const port::Clock& clock_;
  port::Clock::duration interval_;
  std::deque<std::pair<port::Clock::time_point, std::uint32_t>> samples_;
  std::uint32_t done_ = 0;
  std::uint32_t total_ = 0;
  bool drawn_ = false;
  port::Clock::time_point last_draw_{};
};

}  // namespace comm
