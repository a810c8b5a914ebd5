/*
 * Sleeps on the real clock or moves a simulated one, and converts between time points, whole
 * seconds and timer ticks. The conversions pass through a signed 64-bit nanosecond count since the
 * clock's epoch and use integer arithmetic, so boundaries are exact to the nanosecond.
 */
#include "port/clock.h"

#include <string>
#include <thread>

namespace port {

namespace {
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

std::int64_t nanos(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}
Clock::time_point from_nanos(std::int64_t ns) {
  return Clock::time_point(
      std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns)));
}
}  // namespace

void RealClock::sleep_until(time_point t) {
  if (t > now()) std::this_thread::sleep_until(t);
}

// The throw does not reset the count, so further reads throw too until the clock moves.
void VirtualClock::standing_still() const {
  if (++still_ > kStillLimit) {
    throw Runaway(
        "virtual clock: read ten million times while no time passed; a loop waits "
        "for something that never happens");
  }
}

void VirtualClock::sleep_until(time_point t) {
  if (t <= now_) {
    standing_still();
    return;
  }
  // Tested before anything changes, so a refused sleep leaves the clock where it was. With a
  // one-hour limit and 59 minutes slept, one more minute passes and anything longer throws.
  if (t - now_ > limit_ - slept_) {
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(limit_).count();
    throw Runaway("virtual clock: its sleeps would add up to more than " + std::to_string(minutes) +
                  " minutes; a wait never ends");
  }
  slept_ += t - now_;
  now_ = t;
  still_ = 0;
}

RealClock& real_clock() {
  static RealClock clock;
  return clock;
}

std::int64_t whole_seconds(Clock::time_point t) {
  const std::int64_t ns = nanos(t);
  // Division truncates toward zero, so negative times need this form to round down: -1 ns gives
  // second -1, not 0.
  return ns >= 0 ? ns / kNanosPerSecond : -((-ns + kNanosPerSecond - 1) / kNanosPerSecond);
}

Clock::time_point second_start(std::int64_t s) {
  return from_nanos(s * kNanosPerSecond);
}

// ticks = floor(ns * N / (D * 1e9)), split into whole seconds and the rest so that nothing
// overflows 64 bits for centuries of uptime.
std::uint64_t ticks(Clock::time_point t) {
  const std::int64_t ns = nanos(t);
  if (ns <= 0) return 0;
  const auto s = static_cast<std::uint64_t>(ns / kNanosPerSecond);
  const auto rest = static_cast<std::uint64_t>(ns % kNanosPerSecond);
  return (s * kTickNumerator + rest * kTickNumerator / kNanosPerSecond) / kTickDenominator;
}

// The smallest ns with ticks(ns) >= k: ceil(k * D * 1e9 / N), computed in the same split form.
Clock::time_point tick_start(std::uint64_t k) {
  const std::uint64_t scaled = k * kTickDenominator;
  const std::uint64_t s = scaled / kTickNumerator;
  const std::uint64_t rest = scaled % kTickNumerator;
  // Rounded up, because a fraction cut off would leave the instant in tick k - 1.
  const std::uint64_t frac = (rest * kNanosPerSecond + kTickNumerator - 1) / kTickNumerator;
  return from_nanos(static_cast<std::int64_t>(s * kNanosPerSecond + frac));
}

}  // namespace port
