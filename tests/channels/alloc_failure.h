// Makes one chosen allocation fail, so that tests can walk a creator through each of its
// allocation steps, and counts the blocks alive so that they can show nothing was left behind.
// Linked into a test program by adding alloc_failure.cpp to its sources; it replaces the global
// operator new and delete of that program.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/reporter.h"

namespace test_support {

// From now on, the allocation numbered `n` (0 = the next one) throws std::bad_alloc; only that
// one. A negative `n` disarms.
void fail_allocation(long n);
// Whether the armed failure has not happened yet.
bool failure_pending();
// Blocks handed out by operator new and not yet released.
long live_blocks();

// A reporter's record that needs no memory of its own while it records, so that counting live
// blocks around a creator shows only what the creator left behind.
struct ReportLog {
  int count = 0;
  char message[64] = {};
  char trace[64] = {};
  void record(std::string_view m, std::string_view t);
  std::string last_message() const { return message; }
  std::string last_trace() const { return trace; }
};

// Walks a creator through its allocations, making each fail in turn until it succeeds. Every
// failure must be reported once as "Not enough memory." and leave no block and no object behind
// (`none_made` tells whether every out-object is empty); failures are recorded as test
// failures. Returns the distinct trace lines in the order they came.
std::vector<std::string> creator_failure_traces(
    const std::function<bool(const base::Reporter&)>& creat,
    const std::function<bool()>& none_made);

}  // namespace test_support
