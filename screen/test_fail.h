// A seam for the end-to-end tests of the real binary: ARV_TEST_FAIL=<step> makes one start-up
// step fail as if memory ran out. Without the variable nothing fails.
#pragma once

#include <string_view>

namespace screen {

// True when ARV_TEST_FAIL names `step`.
bool test_fail(std::string_view step);

}  // namespace screen
