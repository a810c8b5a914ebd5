/*
 * Reads the environment on each call; an unset or empty variable matches no step.
 */
#include "screen/test_fail.h"

#include <cstdlib>

namespace screen {

bool test_fail(std::string_view step) {
  const char* value = std::getenv("ARV_TEST_FAIL");
  return value != nullptr && *value != '\0' && step == value;
}

}  // namespace screen
