/*
 * Turns the byte counts of a transfer into the lines of a progress display. update() stamps each
 * report with the clock and keeps the recent ones in samples_; seconds_left() takes its rate from
 * the oldest and newest of these. lines() passes the result to progress_lines(), which formats and
 * holds no state. Call update() before lines(): until then the total is 0, which shows as a full
 * bar and "Done".
 */
#include "link/progress.h"

#include <algorithm>
#include <cstdio>

namespace comm {
namespace {

std::string plural(std::int64_t n, const char* unit) {
  return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

}  // namespace

std::string duration_text(std::int64_t seconds) {
  if (seconds < 60) return plural(seconds, "second");
  const std::int64_t minutes = seconds / 60;
  const std::int64_t rest = seconds % 60;
  if (rest == 0) return plural(minutes, "minute");
  return plural(minutes, "minute") + ", " + plural(rest, "second");
}

ProgressLines progress_lines(std::uint32_t done, std::uint32_t total, std::int64_t seconds_left) {
  // Keeps `cells` within kBarCells, or the unsigned subtraction that fills the bar with dots would
  // wrap.
  done = std::min(done, total);
  // Widened to 64 bits so the product cannot overflow. Rounds down: 2048 of 8192 gives 10 cells
  // and 25 percent.
  const std::uint64_t cells = total == 0 ? kBarCells : std::uint64_t{done} * kBarCells / total;
  const std::uint64_t percent = total == 0 ? 100 : std::uint64_t{done} * 100 / total;
  ProgressLines l;
  l.done = done;
  l.total = total;
  // Built by appending: GCC 12 at -O3 warns (-Wrestrict) about "[" + std::string(...).
  l.bar.reserve(kBarCells + 8);
  l.bar.push_back('[');
  l.bar.append(cells, '#');
  l.bar.append(kBarCells - cells, '.');
  l.bar.push_back(']');
  char pct[8];
  std::snprintf(pct, sizeof pct, " %3u%%", static_cast<unsigned>(percent));
  l.bar += pct;
  l.count = std::to_string(done) + " of " + std::to_string(total) + " bytes";
  if (done == total) {
    l.time_left = "Done";
  } else if (seconds_left < 0) {
    l.time_left = "Measuring the rate ...";
  } else {
    l.time_left = "About " + duration_text(seconds_left) + " left";
  }
  return l;
}

ProgressMeter::ProgressMeter(const port::Clock& clock, port::Clock::duration interval)
    : clock_(clock), interval_(interval) {}

bool ProgressMeter::update(std::uint32_t done, std::uint32_t total) {
  const port::Clock::time_point now = clock_.now();
  // Work done again (a block written once more) starts the measurement afresh.
  if (done < done_ || total != total_) samples_.clear();
  done_ = done;
  total_ = total;
  samples_.emplace_back(now, done);
  while (samples_.size() > 1 && samples_.front().first < now - kRateWindow) samples_.pop_front();

  const bool due = !drawn_ || done >= total || now - last_draw_ >= interval_;
  if (due) {
    drawn_ = true;
    last_draw_ = now;
  }
  return due;
}

std::int64_t ProgressMeter::seconds_left() const {
  if (samples_.size() < 2) return -1;
  const auto& [t0, d0] = samples_.front();
  const auto& [t1, d1] = samples_.back();
  const double span = std::chrono::duration<double>(t1 - t0).count();
  // With d1 equal to d0 the rate would be 0, and the division below needs it positive.
  if (span < 1.0 || d1 <= d0) return -1;
  const double rate = (d1 - d0) / span;  // bytes a second
  const double left = (total_ - std::min(done_, total_)) / rate;
  // The cast truncates, so 0.999 rounds up: 4.2 becomes 5, while 6.0 stays 6.
  return static_cast<std::int64_t>(left + 0.999);
}

ProgressLines ProgressMeter::lines() const {
  return progress_lines(done_, total_, seconds_left());
}

}  // namespace comm
