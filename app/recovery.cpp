#include "app/recovery.h"

#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "base/signals.h"
#include "image/change_flags.h"
#include "image/record_file.h"
#include "screen/boxes.h"
#include "screen/screen.h"

namespace app {
namespace {

bool keeps_edits(int signal) {
  return signal == SIGHUP || signal == SIGTERM;
}

}  // namespace

void install_signal_handling(RunState& run) {
  base::install_ending_signals();
  // Runs in ordinary code at the next wait for a key, never inside the handler, so it may
  // write files and drive the terminal like any other code.
  base::on_ending([&run](int signal) {
    bool kept = false;
    Status status = kOk;
    const bool keep =
        keeps_edits(signal) && run.ws.configuration && image::unsaved_edits(run.ws.flags);
    if (keep) {
      image::PR1_stf(run.ws.configuration.get(), kRecoveryFileName, status);
      kept = status == kOk;
    }
    screen::UI_end_screen();
    // After a hang-up nobody reads this; after SIGTERM in a terminal it says where the edits
    // went, or that they could not be kept.
    if (kept) {
      std::fprintf(stderr, "arv: %s: unsaved edits kept in %s\n", strsignal(signal),
                   kRecoveryFileName);
    } else if (keep) {
      std::fprintf(stderr, "arv: %s: unsaved edits could not be kept in %s (IH-%04X)\n",
                   strsignal(signal), kRecoveryFileName, static_cast<unsigned>(status));
    }
  });
}

RecoveryNotice recovery_notice() {
  return {"The last run ended with unsaved edits, kept in",
          std::string("\"") + kRecoveryFileName + "\": use File, Load to go on with them."};
}

void tell_of_recovery_file() {
  struct stat st = {};
  if (stat(kRecoveryFileName, &st) != 0 || !S_ISREG(st.st_mode)) return;
  const RecoveryNotice notice = recovery_notice();
  screen::UI_attention(notice.line1, notice.line2);
}

}  // namespace app
