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

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "base/dialog.h"
#include "image/model_table.h"
#include "image/prom.h"
#include "link/link.h"
#include "link/workspace.h"

namespace comm {

// What the commands need beside the workspace they work on.
struct TransferSetup {
  image::ModelTable* models = nullptr;  // for the model number of an uploaded image
  std::string defaults_file;            // where the defaults image is read after a failed Upload
  // Where Upload also saves the image it read (image/backup.h); none: no backups. An empty
  // folder (no HOME to put it in) is a backup that fails, and says so.
  std::optional<std::string> backup_folder;
  // The time a backup's name is made of; none: the system clock.
  std::function<std::time_t()> wall_clock;
  // Told of each byte Verify finds different, before the question whether to go on.
  std::function<void(std::uint16_t address, std::uint8_t image_byte, std::uint8_t radio_byte)>
      verify_difference;
  // Told of the backup an Upload wrote, or why it wrote none (path empty, error set).
  std::function<void(const std::string& path, const std::string& error)> backup_written;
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

// Each works on the configuration image, change flags, identification state and link of
// `ws`. Menu codes: 0 stay on the Radio bar, -1 back to the top bar.
int download_command(Workspace& ws, const TransferSetup& setup, base::Dialog& dialog);
int dl_verify_command(Workspace& ws, const TransferSetup& setup, base::Dialog& dialog);
int verify_command(Workspace& ws, const TransferSetup& setup, base::Dialog& dialog);
int upload_command(Workspace& ws, const TransferSetup& setup, base::Dialog& dialog);

}  // namespace comm
