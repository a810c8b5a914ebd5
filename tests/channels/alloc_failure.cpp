/*
 * Replaces the global operator new and delete with versions that count live blocks and can throw
 * at one chosen allocation. creator_failure_traces arms that failure at 0, 1, 2 and so on, runs
 * the creator each time and checks its report and leftovers until a run succeeds. The countdown
 * and the block count are shared by the whole process.
 */
#include "tests/channels/alloc_failure.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <gtest/gtest.h>

namespace test_support {
namespace {

std::atomic<long> countdown{-1};
std::atomic<long> live{0};

// Armed with 2, two calls pass and lower the countdown to 0; the third stores -1 and throws. A
// failed compare-exchange reloads n, so the loop tests the current value again.
void* allocate(std::size_t size) {
  long n = countdown.load();
  while (n >= 0) {
    if (countdown.compare_exchange_weak(n, n - 1)) {
      if (n == 0) throw std::bad_alloc();
      break;
    }
  }
  // malloc(0) may return null, which would look like exhausted memory.
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  ++live;
  return p;
}

void release(void* p) noexcept {
  if (!p) return;
  --live;
  std::free(p);
}

}  // namespace

void fail_allocation(long n) {
  countdown = n;
}
bool failure_pending() {
  return countdown.load() >= 0;
}
long live_blocks() {
  return live.load();
}

void ReportLog::record(std::string_view m, std::string_view t) {
  ++count;
  // Keeps at most 63 characters, leaving room for the terminator.
  const std::size_t ml = m.size() < sizeof message ? m.size() : sizeof message - 1;
  const std::size_t tl = t.size() < sizeof trace ? t.size() : sizeof trace - 1;
  std::memcpy(message, m.data(), ml);
  message[ml] = '\0';
  std::memcpy(trace, t.data(), tl);
  trace[tl] = '\0';
}

}  // namespace test_support

void* operator new(std::size_t size) {
  return test_support::allocate(size);
}
void* operator new[](std::size_t size) {
  return test_support::allocate(size);
}
void operator delete(void* p) noexcept {
  test_support::release(p);
}
void operator delete[](void* p) noexcept {
  test_support::release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  test_support::release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  test_support::release(p);
}

namespace test_support {

std::vector<std::string> creator_failure_traces(
    const std::function<bool(const base::Reporter&)>& creat,
    const std::function<bool()>& none_made) {
  std::vector<std::string> seen;
  ReportLog log;
  const base::Reporter report = [&log](std::string_view m, std::string_view t) {
    log.record(m, t);
  };
  for (long n = 0;; ++n) {
    if (n == 50) {
      ADD_FAILURE() << "the creator never succeeded";
      return seen;
    }
    log = {};
    const long before = live_blocks();
    fail_allocation(n);
    const bool ok = creat(report);
    // Read before disarming, since a disarmed countdown no longer tells whether the failure
    // happened.
    const bool failed_inside = !failure_pending();
    // Disarmed before the checks, whose own strings may allocate.
    fail_allocation(-1);
    if (ok) {
      EXPECT_FALSE(failed_inside) << "succeeded although allocation " << n << " failed";
      EXPECT_EQ(log.count, 0);
      return seen;
    }
    EXPECT_TRUE(none_made()) << n;
    EXPECT_EQ(live_blocks(), before) << "left behind after failure " << n;
    EXPECT_EQ(log.count, 1) << n;
    EXPECT_EQ(log.last_message(), "Not enough memory.");
    // A step with several allocations fails several times with the same trace; it is listed once.
    if (seen.empty() || seen.back() != log.last_trace()) seen.push_back(log.last_trace());
  }
}

}  // namespace test_support
