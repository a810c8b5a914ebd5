// The end of a run by a signal, and the recovery file it may leave.
//
// A run that a signal ends gives the terminal back first of all. When the signal is SIGHUP
// (the terminal or the connection has gone) or SIGTERM (the system asks every program to
// stop) and the image holds edits that were saved nowhere, those edits are not lost: the
// image is first written, as a configuration file, to arv-recover.hex in the current folder.
// The next start in that folder tells of the file in an ATTENTION box; File, Load takes it
// back. The other ending signals (SIGINT, SIGQUIT, SIGUSR1, SIGUSR2) are not a request to
// keep anything, only to stop: they give the terminal back and end the run.
#pragma once

#include <string>

#include "app/run.h"

namespace app {

constexpr const char* kRecoveryFileName = "arv-recover.hex";

// Installs the ending signals (base/signals.h) and ignores SIGPIPE, with the run's own ending
// as above. Call first thing, before the screen starts.
void install_signal_handling(RunState& run);

// The two lines of the ATTENTION box that tells of a recovery file.
struct RecoveryNotice {
  std::string line1;
  std::string line2;
};
RecoveryNotice recovery_notice();

// At start-up: when a recovery file stands in the current folder, the ATTENTION box saying so.
void tell_of_recovery_file();

}  // namespace app
