// What a failed exchange with the radio means to the person at the bench: one line in plain
// words for each status the link and the transfers report, shown under the trace line.
#pragma once

#include <string_view>

#include "base/status.h"

namespace comm {

// The line for `status`; empty for success and for statuses that have no line of their own
// (their message says it all).
std::string_view plain_words(Status status);

}  // namespace comm
