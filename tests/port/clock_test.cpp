#include "port/clock.h"

#include <gtest/gtest.h>

namespace port {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

Clock::time_point at(Clock::duration d) {
  return Clock::time_point(d);
}

TEST(Ticks, CountAtEighteenPointTwoHertz) {
  struct Case {
    Clock::duration t;
    std::uint64_t ticks;
  } cases[] = {
      {nanoseconds(0), 0},
      {milliseconds(54), 0},  // one tick is 54.925 ms
      {milliseconds(55), 1},
      {seconds(1), 18},
      {seconds(10), 182},
      {seconds(3600), 65543},                         // 3600 x 18.2065 = 65543.4
      {seconds(86400), 1573042},                      // a day of uptime
      {seconds(86400LL * 365 * 50), 28708028833ULL},  // fifty years: no overflow
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ticks(at(c.t)), c.ticks) << c.t.count();
  }
}

TEST(Ticks, TickStartIsTheFirstInstantOfTheTick) {
  for (std::uint64_t k :
       {1ULL, 2ULL, 17ULL, 18ULL, 1000ULL, 65543ULL, 123456789ULL, 28708028833ULL}) {
    const Clock::time_point t = tick_start(k);
    EXPECT_EQ(ticks(t), k) << k;
    EXPECT_EQ(ticks(t - nanoseconds(1)), k - 1) << k;
  }
}

TEST(CharTimeout, ExpiresWhenMoreThanThreeWholeSecondsHavePassed) {
  // Started at s + fraction, the time-out expires at the start of second s + 4: between 3
  // and 4 seconds later, however the start falls within its second, also across the top of
  // a minute (second 58 of a minute to second 02 of the next).
  struct Case {
    Clock::duration start;
    Clock::duration expires;
  } cases[] = {
      {seconds(120), seconds(124)},
      {seconds(120) + milliseconds(500), seconds(124)},
      {seconds(120) + milliseconds(999), seconds(124)},
      {seconds(60 * 17 + 58) + milliseconds(500), seconds(60 * 18 + 2)},
      {seconds(60 * 17 + 59) + milliseconds(999), seconds(60 * 18 + 3)},
  };
  for (const Case& c : cases) {
    VirtualClock clock(at(c.start));
    const CharTimeout timeout(clock);
    EXPECT_EQ(timeout.deadline(), at(c.expires));
    clock.set(at(c.expires) - nanoseconds(1));
    EXPECT_FALSE(timeout.expired()) << c.start.count();
    clock.set(at(c.expires));
    EXPECT_TRUE(timeout.expired()) << c.start.count();
    const auto lasted = c.expires - c.start;
    EXPECT_GT(lasted, seconds(3));
    EXPECT_LE(lasted, seconds(4));
  }
}

TEST(VirtualClock, SleepingJumpsForwardNeverBack) {
  VirtualClock clock(at(seconds(5)));
  clock.sleep_until(at(seconds(7)));
  EXPECT_EQ(clock.now(), at(seconds(7)));
  clock.sleep_until(at(seconds(6)));
  EXPECT_EQ(clock.now(), at(seconds(7)));
}

// A test whose code waits for ever must fail, not spin: the clock stops sleeps that add up
// past its limit and loops that read it while it stands still.
TEST(VirtualClock, AWaitThatNeverEndsThrowsInsteadOfSpinning) {
  VirtualClock clock(at(seconds(5)), seconds(60));
  clock.sleep_until(at(seconds(35)));
  clock.advance(seconds(1000));  // a move of the test's own: no sleep
  clock.sleep_until(at(seconds(1064)));
  EXPECT_EQ(clock.slept(), seconds(59));
  EXPECT_THROW(clock.sleep_until(at(seconds(1066))), VirtualClock::Runaway);
  EXPECT_EQ(clock.now(), at(seconds(1064)));

  VirtualClock still(at(seconds(5)));
  EXPECT_THROW(
      {
        for (;;) {
          if (still.now() > at(seconds(6))) break;  // never: nothing moves it
          still.sleep_until(at(seconds(5)));
        }
      },
      VirtualClock::Runaway);

  // A loop that moves the clock now and then runs as long as it likes.
  VirtualClock moving(at(seconds(5)));
  EXPECT_NO_THROW({
    for (long i = 0; i < 3 * VirtualClock::kStillLimit / 2; ++i) {
      const Clock::time_point t = moving.now();
      if (i % 1000 == 0) moving.sleep_until(t + milliseconds(1));
    }
  });
}

}  // namespace
}  // namespace port
