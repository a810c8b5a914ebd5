// Seams for the end-to-end tests of the real program, read from the environment. Two programs
// share main.cpp: arv-test, built with the tests, links app/test_hooks.cpp, which reads these
// settings; arv, the program that is installed, links app/no_test_hooks.cpp, whose seams do
// nothing, so that it holds none of their names.
//
//   ARV_TEST_FAIL=<step>   one start-up step fails as if memory ran out (status 0x0001):
//                          report, settings, model_table, ctcss, prom or rxtx
//   ARV_TEST_FLAGS=<set>   after start-up, the change flags named by letters are set:
//                          F file_in_use, f file_current, R radio_in_use, r radio_current,
//                          D prom_has_data
//   ARV_TEST_IDENT=m|s|c|d after start-up, the identification state is valid with these
//                          model, serial number, customer and date texts
//   ARV_TEST_FILE=<name>   after start-up, the current disk file name
//   ARV_TEST_QUEUE_WAIT=<ms> how long Print waits for the print queue (30 s without it)
//   ARV_TEST_IDLE=1        every wait for a key is told of (app/key_wait_marks.h)
#pragma once

#include <chrono>

#include "app/run.h"

namespace app {

// First of all: the waits for keys told of when ARV_TEST_IDLE asks.
void start_test_seams();
// Creators whose steps fail as ARV_TEST_FAIL asks (the real ones otherwise).
Creators test_creators();
// Applies ARV_TEST_FLAGS, ARV_TEST_IDENT and ARV_TEST_FILE to the workspace.
void apply_test_state(comm::Workspace& ws);
// The print queue's bound for the run: ARV_TEST_QUEUE_WAIT when it is set, else `normal`.
std::chrono::milliseconds queue_limit(std::chrono::milliseconds normal);

}  // namespace app
