// How the program built for the end-to-end tests tells their harness (tests/harness) that it
// waits for a key, when ARV_TEST_IDLE asks for it (app/test_hooks.h).
//
//   harness                              program
//   ... keys, then kSyncKey       ->     answers the keys, counts the sync
//                                 <-     kMarkStart "1" kMarkEnd, just before it waits again
//
// A mark carries the number of syncs read so far: one that reports the harness's last sync
// says that every key typed before it has been answered and the screen shows the answer.
#pragma once

#include <string_view>

namespace app::key_wait_marks {

// CSI 7007 ~: a sequence no terminal sends for a key.
inline constexpr std::string_view kSyncKey = "\x1b[7007~";
// OSC 7007 ; <syncs> ST: a terminal ignores an OSC it does not know.
inline constexpr std::string_view kMarkStart = "\x1b]7007;";
inline constexpr std::string_view kMarkEnd = "\x1b\\";

}  // namespace app::key_wait_marks
