// The Radio menu's Upload, Download/Verify, Download and Verify: their questions, the PLEASE
// WAIT box with the transfer's progress, the messages, the change flags and the menu codes.
// Each runs inside the connection procedure (RC1_connection). The user is reached only
// through the dialog, so every path runs without a terminal, in virtual time, in tests; the
// menu handlers of link/ui give them the screen's.
//
// While a transfer runs, the dialog is asked between frames and while the line is waited for
// whether the user wants it stopped (cancel_requested). The transfer then ends as a link
// failure at that point ends it: its message, trace line, flags and menu code, with
// kStoppedWords in place of what the status means.
#pragma once

#include <optional>
#include <string>

#include "base/dialog.h"
#include "image/model_table.h"
#include "image/prom.h"
#include "link/link.h"

namespace comm {

struct TransferSetup {
  Link* link = nullptr;                  // the run's link (none: no port)
  image::Prom* configuration = nullptr;  // the configuration image
  image::ModelTable* models = nullptr;   // for the model number of an uploaded image
  std::string defaults_file;             // where the defaults image is read after a failed Upload
  // Where Upload also saves the image it read (image/backup.h); none: no backups. An empty
  // folder (no HOME to put it in) is a backup that fails, and says so.
  std::optional<std::string> backup_folder;
};

// The texts of the PLEASE WAIT boxes, with the durations at 2400 baud.
constexpr const char* kDownloadWait = " Download to radio will take about 85 seconds. ";
constexpr const char* kDlVerifyWait = "Download/Verify will take about 3 minutes, 10 seconds.";
constexpr const char* kVerifyWait = " Verify will take about 95 seconds. ";
constexpr const char* kUploadWait = " Upload from radio will take about 95 seconds. ";

constexpr const char* kStoppedWords = "Stopped with Esc before the end.";

// The box that ends a successful Upload with a backup folder: the backup's file name on the
// second line and its folder on the third, or why none was written.
constexpr const char* kBackupSaved = "Upload complete.  Backup of the radio saved as";
constexpr const char* kBackupFailed = "Upload complete.  No backup of the radio was saved:";

// Menu codes: 0 stay on the Radio bar, -1 back to the top bar.
int download_command(const TransferSetup& setup, base::Dialog& dialog);
int dl_verify_command(const TransferSetup& setup, base::Dialog& dialog);
int verify_command(const TransferSetup& setup, base::Dialog& dialog);
int upload_command(const TransferSetup& setup, base::Dialog& dialog);

}  // namespace comm
