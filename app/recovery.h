// The end of a run by a signal, and the recovery files it may leave.
//
// A run that a signal ends gives the terminal back first of all. When the signal is SIGHUP
// (the terminal or the connection has gone) or SIGTERM (the system asks every program to
// stop) and the image holds edits that were saved nowhere, those edits are not lost: the
// image is first written, as a configuration file, to a recovery file of this run's own
// (image/recovery_file.h: arv-recover.hex, arv-recover-2.hex ... in the current folder, else
// in the state folder), and standard error says where. The next start tells of every recovery
// file in an ATTENTION box each; File, Load offers and takes them back. A recovery file that
// has been loaded, or that a start told of before a run ended cleanly with nothing unsaved, is
// set aside as NAME.old and told of no more. The other ending signals (SIGINT, SIGQUIT,
// SIGUSR1, SIGUSR2) are not a request to keep anything, only to stop: they give the terminal
// back and end the run.
#pragma once

#include <string>
#include <vector>

#include "app/run.h"

namespace app {

// Installs the ending signals (base/signals.h) and ignores SIGPIPE, with the run's own ending
// as above. Call first thing, before the screen starts.
void install_signal_handling(RunState& run);

// The lines of the ATTENTION box that tells of the `index`-th (from 0) of `count` recovery
// files.
struct RecoveryNotice {
  std::string line1;
  std::string line2;
};
RecoveryNotice recovery_notice(const std::string& path, std::size_t index, std::size_t count);

// At start-up: an ATTENTION box for each recovery file that stands now; they are kept in the
// run as the ones told of.
void tell_of_recovery_files(RunState& run);

// At the end of a run left by Quit: with nothing unsaved, the recovery files told of at
// start-up (those same files, not newer ones of the same names) are set aside.
void after_quit(const RunState& run);

}  // namespace app
