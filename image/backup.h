// Backups of what a radio held: every image read from a radio is also saved, as a
// configuration file, in one folder per user, so that a radio overwritten by mistake can have
// its old configuration put back.
//
//   folder   $XDG_DATA_HOME/arv/backups, or ~/.local/share/arv/backups
//   name     <model>-<serial>-<UTC time>.hex, for example 47-3101A-0042-20261224T084711Z.hex
//
// Model and serial number keep letters, digits, '.', '-' and '_'; any other character (a
// space inside the serial number) becomes '_', blanks at either end go, and an empty one
// reads "unknown". A name already taken (two radios of one serial number in one second) gets
// "-2", "-3" ... before the extension. The name is taken exclusively, once the file is whole,
// so backups made at the same moment by other runs never replace one another.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "image/prom.h"

namespace image {

using EnvGet = std::function<const char*(const char*)>;

// The folder; empty when neither XDG_DATA_HOME nor HOME is set.
std::string backup_folder(const EnvGet& getenv_fn);
// The file name for a radio's image taken at `when` (seconds since the epoch).
std::string backup_name(const std::string& model, const std::string& serial, std::time_t when);

struct BackupResult {
  bool written = false;
  std::string path;   // the file written
  std::string error;  // why nothing was written
};

// Creates the folder when needed and saves the image there under backup_name. Failing
// changes nothing else: the caller only reports it.
BackupResult write_backup(const std::string& folder, const Prom* image, const std::string& model,
                          const std::string& serial, std::time_t when);

}  // namespace image
