// Makes one chosen allocation fail, so that tests can walk a creator through each of its
// allocation steps, and counts the blocks alive so that they can show nothing was left behind.
// Linked into a test program by adding alloc_failure.cpp to its sources; it replaces the global
// operator new and delete of that program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

}  // namespace test_support
