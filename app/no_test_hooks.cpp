// The installed program's seams: none.
#include "app/test_hooks.h"

namespace app {

void start_test_seams() {}

Creators test_creators() {
  return {};
}

void apply_test_state(comm::Workspace&) {}

std::chrono::milliseconds queue_limit(std::chrono::milliseconds normal) {
  return normal;
}

}  // namespace app
