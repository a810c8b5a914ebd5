// Time for the link: a monotonic clock that gives whole seconds (for the 3-to-4-second
// character time-out) and the 18.2 Hz tick of a PC's system timer (for short holds), behind
// an interface so that tests run every time-out in virtual time.
#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>

namespace port {

class Clock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  using duration = std::chrono::steady_clock::duration;

  virtual ~Clock() = default;
  virtual time_point now() const = 0;
  // Returns once `t` has been reached: the real clock sleeps, the virtual clock jumps there.
  // Returns at once when `t` has already passed.
  virtual void sleep_until(time_point t) = 0;
};

// The real monotonic clock.
class RealClock final : public Clock {
 public:
  time_point now() const override { return std::chrono::steady_clock::now(); }
  void sleep_until(time_point t) override;
};
RealClock& real_clock();

// A clock that moves only when told to, or when something sleeps on it.
//
// A wait that never ends (a time-out that does not expire, a reply that never comes) shows on
// this clock as sleeps that go on for ever, or as a loop that reads the clock and never lets
// it move, in no real time but at full speed. The clock therefore gives up with Runaway once
// its sleeps add up to more than `limit`, or once it has been read (or slept on without
// moving) ten million times in a row while standing still: whatever waits fails at once
// instead. Moves made with advance() and set() count as moves but not as sleeps.
class VirtualClock final : public Clock {
 public:
  struct Runaway : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  static constexpr duration kDefaultLimit = std::chrono::hours(1);
  static constexpr long kStillLimit = 10'000'000;

  explicit VirtualClock(time_point start = time_point(std::chrono::seconds(1000)),
                        duration limit = kDefaultLimit)
      : now_(start), limit_(limit) {}
  time_point now() const override {
    standing_still();
    return now_;
  }
  void sleep_until(time_point t) override;
  void advance(duration d) {
    now_ += d;
    still_ = 0;
  }
  void set(time_point t) {
    now_ = t;
    still_ = 0;
  }
  // Time spent in sleep_until so far.
  duration slept() const { return slept_; }

 private:
  void standing_still() const;

  time_point now_;
  duration limit_;
  duration slept_{0};
  mutable long still_ = 0;  // reads and empty sleeps since the clock last moved
};

// The PC system timer runs at 1193182 / 65536 Hz, about 18.2065 ticks a second.
constexpr std::uint64_t kTickNumerator = 1193182;
constexpr std::uint64_t kTickDenominator = 65536;

// Whole seconds since the clock's epoch.
std::int64_t whole_seconds(Clock::time_point t);
// The start of the whole second `s`.
Clock::time_point second_start(std::int64_t s);
// The tick count at `t`, and the instant tick `k` begins (the first t with ticks(t) >= k).
std::uint64_t ticks(Clock::time_point t);
Clock::time_point tick_start(std::uint64_t k);

// The character time-out of the link: it notes the whole second it starts in and expires once
// more than 3 whole seconds have gone by, so it lasts between 3 and 4 seconds of real time.
// The seconds are counted on the monotonic clock, so the top of a minute is no special case.
class CharTimeout {
 public:
  static constexpr std::int64_t kLimitSeconds = 3;

  explicit CharTimeout(const Clock& clock) : clock_(clock), start_(whole_seconds(clock.now())) {}
  bool expired() const { return whole_seconds(clock_.now()) - start_ > kLimitSeconds; }
  // The first instant at which expired() holds: what a wait passes as its deadline.
  Clock::time_point deadline() const { return second_start(start_ + kLimitSeconds + 1); }

 private:
  const Clock& clock_;
  std::int64_t start_;
};

}  // namespace port
