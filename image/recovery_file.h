// Recovery files: where a run that a signal ends keeps the edits it had saved nowhere.
//
//   names    arv-recover.hex, else arv-recover-2.hex, arv-recover-3.hex ... : each run that
//            keeps edits takes a name of its own (new_file.h), so runs in one folder never
//            overwrite one another's
//   where    the current folder; when it takes no new file (read-only, full), the state
//            folder $XDG_STATE_HOME/arv (else ~/.local/state/arv), made when needed
//   done     once a recovery file has been loaded back, or a later run has ended cleanly with
//            nothing unsaved, it is set aside as NAME.old, so that it is told of no more
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "image/backup.h"
#include "image/prom.h"

namespace image {

constexpr const char* kRecoveryStem = "arv-recover";
constexpr const char* kSetAsideSuffix = ".old";

// $XDG_STATE_HOME/arv (an absolute one only), else $HOME/.local/state/arv; empty when neither
// is set.
std::string recovery_state_folder(const EnvGet& getenv_fn);

// True for the names recovery files take: arv-recover.hex, arv-recover-N.hex (N from 2).
bool is_recovery_name(std::string_view name);

// The recovery files that stand now: those of the current folder by their bare names, then
// those of `state_folder` (empty: none) by their whole path, each in the order of the runs
// that took the names.
std::vector<std::string> find_recovery_files(const std::string& state_folder);

// True when `path` is a recovery file of the current folder or of `state_folder`.
bool is_recovery_file(const std::string& path, const std::string& state_folder);

struct RecoveryResult {
  bool kept = false;
  std::string path;  // the file written (its bare name in the current folder)
  Status status = kOk;
  // Why the current folder took no recovery file (plain words, "Permission denied"); empty
  // when it did.
  std::string not_here;
  // Why the state folder took none either; empty when it did or was not tried.
  std::string not_there;
};

// Writes the image as a new recovery file: in the current folder, else in `state_folder`.
RecoveryResult keep_recovery_file(const Prom* image, const std::string& state_folder);

// Renames a recovery file to NAME.old (replacing an earlier one). False when it could not.
bool set_aside_recovery_file(const std::string& path);

}  // namespace image
