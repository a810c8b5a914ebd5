/*
 * Links two runs through recovery files. The callback given to on_ending writes unsaved edits to a
 * file when a signal ends the run; the next start lists such files in run.recovery_files and
 * announces them. After Quit that same list decides which files are set aside, so
 * tell_of_recovery_files has to run before after_quit.
 */
#include "app/recovery.h"

#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/signals.h"
#include "image/change_flags.h"
#include "image/recovery_file.h"
#include "screen/boxes.h"
#include "screen/screen.h"

namespace app {
namespace {

bool keeps_edits(int signal) {
  return signal == SIGHUP || signal == SIGTERM;
}

std::string state_folder() {
  return image::recovery_state_folder(std::getenv);
}

bool identity_of(const std::string& path, RecoveryFileSeen& seen) {
  struct stat st = {};
  // A name that is gone, or that now belongs to a folder or device, counts as no recovery file.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Seconds are widened to 64 bits before scaling: 5 s and 7 ns give 5000000007.
  seen = {path, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
  return true;
}

}  // namespace

void install_signal_handling(RunState& run) {
  base::install_ending_signals();
  // Runs in ordinary code at the next wait for a key, never inside the handler, so it may
  // write files and drive the terminal like any other code.
  base::on_ending([&run](int signal) {
    // Signals are handled before the image is created, so the configuration may still be null
    // here.
    const bool keep =
        keeps_edits(signal) && run.ws.configuration && image::unsaved_edits(run.ws.flags);
    image::RecoveryResult kept;
    if (keep) kept = image::keep_recovery_file(run.ws.configuration.get(), state_folder());
    // The messages below wait until the screen has ended, as text written to stderr earlier would
    // land on the curses screen.
    screen::UI_end_screen();
    // After a hang-up nobody reads this; after SIGTERM in a terminal it says where the edits
    // went, or that they could not be kept.
    if (!keep) return;
    if (kept.kept && kept.not_here.empty()) {
      std::fprintf(stderr, "arv: %s: unsaved edits kept in %s\n", strsignal(signal),
                   kept.path.c_str());
    } else if (kept.kept) {
      std::fprintf(stderr, "arv: %s: unsaved edits kept in %s (not in this folder: %s)\n",
                   strsignal(signal), kept.path.c_str(), kept.not_here.c_str());
    } else {
      std::fprintf(stderr,
                   "arv: %s: unsaved edits could not be kept (IH-%04X): this folder: %s; %s\n",
                   strsignal(signal), static_cast<unsigned>(kept.status), kept.not_here.c_str(),
                   kept.not_there.c_str());
    }
  });
}

RecoveryNotice recovery_notice(const std::string& path, std::size_t index, std::size_t count) {
  RecoveryNotice notice;
  if (count <= 1) {
    notice.line1 = "The last run ended with unsaved edits, kept in";
  } else {
    // The index counts from 0 and the text from 1: index 0 of 3 reads "(1 of 3)".
    notice.line1 = "A run ended with unsaved edits (" + std::to_string(index + 1) + " of " +
                   std::to_string(count) + "), kept in";
  }
  notice.line2 = "\"" + path + "\": use File, Load to go on with them.";
  return notice;
}

void tell_of_recovery_files(RunState& run) {
  run.recovery_files.clear();
  // All files are gathered before the first box is shown, because each box needs the total.
  for (const std::string& path : image::find_recovery_files(state_folder())) {
    RecoveryFileSeen seen;
    if (identity_of(path, seen)) run.recovery_files.push_back(seen);
  }
  for (std::size_t i = 0; i < run.recovery_files.size(); ++i) {
    const RecoveryNotice notice =
        recovery_notice(run.recovery_files[i].path, i, run.recovery_files.size());
    screen::UI_attention(notice.line1, notice.line2);
  }
}

void after_quit(const RunState& run) {
  if (image::unsaved_edits(run.ws.flags)) return;
  for (const RecoveryFileSeen& told : run.recovery_files) {
    RecoveryFileSeen now;
    // A file loaded and renamed meanwhile fails the lookup, and a newer one under the same name
    // differs in inode or change time; both are left alone.
    if (identity_of(told.path, now) && now == told) {
      image::set_aside_recovery_file(told.path);
    }
  }
}

}  // namespace app
