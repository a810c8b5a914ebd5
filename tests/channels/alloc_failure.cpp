/*
 * Replaces the program's global allocation operators with versions over malloc and free that count
 * live blocks and can throw at one chosen allocation. The creator walk uses both: it fails
 * allocation 0, then 1, then 2 and so on, each time with a fresh dialog, and compares the live
 * count around the call. It stops at the first round that succeeds.
 */
#include "tests/channels/alloc_failure.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <gtest/gtest.h>

#include "tests/dialog/recording_dialog.h"

namespace test_support {
namespace {

std::atomic<long> countdown{-1};
std::atomic<long> live{0};

void* allocate(std::size_t size) {
  long n = countdown.load();
  // A failed exchange reloads n, so the loop retries until this call has taken its number or finds
  // the count negative. Armed with 2, two calls lower it to 0 and the third throws, leaving -1.
  while (n >= 0) {
    if (countdown.compare_exchange_weak(n, n - 1)) {
      if (n == 0) throw std::bad_alloc();
      break;
    }
  }
  // malloc(0) may return null, which would pass for exhausted memory.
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

std::vector<std::string> creator_failure_traces(const std::function<bool(base::Dialog&)>& creat,
                                                const std::function<bool()>& none_made) {
  constexpr std::string_view kTold = "ATTENTION Not enough memory. / ";
  std::vector<std::string> seen;
  for (long n = 0;; ++n) {
    if (n == 50) {
      ADD_FAILURE() << "the creator never succeeded";
      return seen;
    }
    test_dialog::RecordingDialog dialog;
    const long before = live_blocks();
    fail_allocation(n);
    const bool ok = creat(dialog);
    // Read before disarming, since that too makes the count negative.
    const bool failed_inside = !failure_pending();
    fail_allocation(-1);
    if (ok) {
      EXPECT_FALSE(failed_inside) << "succeeded although allocation " << n << " failed";
      EXPECT_TRUE(dialog.log.empty());
      return seen;
    }
    // What was told, read without allocating, then the record released: only blocks the
    // creator left behind are counted.
    char trace[64] = {};
    bool told_once = dialog.log.size() == 2 && dialog.log[0].starts_with("TRACE ") &&
                     dialog.log[1].starts_with(kTold);
    if (told_once) {
      const std::string_view line = std::string_view(dialog.log[0]).substr(6);
      // Strictly shorter than the buffer, so a zero byte still ends the copy.
      told_once = line.size() < sizeof trace &&
                  std::string_view(dialog.log[1]).substr(kTold.size()) == line;
      if (told_once) std::memcpy(trace, line.data(), line.size());
    }
    // The swap gives back the vector's buffer as well, which clear() would keep.
    std::vector<std::string>().swap(dialog.log);
    EXPECT_TRUE(none_made()) << n;
    EXPECT_EQ(live_blocks(), before) << "left behind after failure " << n;
    EXPECT_TRUE(told_once) << "failure " << n << " not told once as out of memory";
    // Neighbouring repeats collapse: a step with several allocations fails several times under one
    // trace line.
    if (seen.empty() || seen.back() != trace) seen.push_back(trace);
  }
}

}  // namespace test_support
