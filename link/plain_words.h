// What a failed exchange with the radio means to the person at the bench: one line in plain
// words for each status the link and the transfers report, shown under the trace line.
#pragma once

#include <string>
#include <string_view>

#include "base/status.h"

namespace comm {

struct Link;

// The line for `status`; empty for success and for statuses that have no line of their own
// (their message says it all).
std::string_view plain_words(Status status);

// The line for a failure with `status` on `link`: what its port says went wrong, when it says
// anything ("bench3:4001 closed the connection: check the server and the network."), else
// plain_words(status).
std::string failure_words(const Link* link, Status status);

}  // namespace comm
