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

#include "base/dialog.h"

namespace test_support {

// From now on, the allocation numbered `n` (0 = the next one) throws std::bad_alloc; only that
// one. A negative `n` disarms.
void fail_allocation(long n);
// Whether the armed failure has not happened yet.
bool failure_pending();
// Blocks handed out by operator new and not yet released.
long live_blocks();

// Walks a creator through its allocations, making each fail in turn until it succeeds. Every
// failure must be told once, as a failure with "Not enough memory." and its trace line, and
// leave no block and no object behind (`none_made` tells whether every out-object is empty);
// what the dialog recorded is released before the blocks are counted. Failures are recorded
// as test failures. Returns the distinct trace lines in the order they came.
std::vector<std::string> creator_failure_traces(const std::function<bool(base::Dialog&)>& creat,
                                                const std::function<bool()>& none_made);

}  // namespace test_support
