#include "link/transfer_commands.h"

#include <cstdio>
#include <ctime>
#include <optional>

#include "base/menu_code.h"
#include "image/backup.h"
#include "image/change_flags.h"
#include "image/file_name.h"
#include "image/record_file.h"
#include "link/connection.h"
#include "link/plain_words.h"
#include "link/transfer.h"
#include "radio/ident_codec.h"
#include "radio/ident_state.h"

namespace comm {
namespace {

using image::FlagEvent;

// The user's side of one transfer: the progress and the stop asked for between frames, and
// the failures told as the screen tells them.
class Talk {
 public:
  Talk(base::Dialog& dialog, const Link* link) : dialog_(dialog), link_(link) {}

  // What the transfer asks between its frames: whether the user wants it stopped. Once asked
  // for, the stop holds.
  TransferCancel cancel() {
    return [this] {
      if (!stopped_ && dialog_.cancel_requested()) stopped_ = true;
      return stopped_;
    };
  }
  TransferProgress progress() {
    return [this](std::uint32_t done, std::uint32_t total) { dialog_.progress(done, total); };
  }

  // A failure with what its status means in plain words, or that the user stopped it.
  void failure(std::string_view message, const std::string& line, Status status = kOk) {
    const bool by_user = stopped_ && status == kLinkStopped;
    dialog_.failure(message, line,
                    by_user ? std::string(kStoppedWords) : failure_words(link_, status));
  }

 private:
  base::Dialog& dialog_;
  const Link* link_;
  bool stopped_ = false;  // the user stopped the transfer
};

// Rebuilds the identification state from the configuration image, as after any change of the
// image as a whole. False when the identification data could not be made (the user has been
// told).
bool refresh_identification(Workspace& ws, const TransferSetup& setup, base::Dialog& dialog) {
  return radio::RD_refresh(ws.ident, ws.configuration.get(), setup.models, true, dialog);
}

// The first step of every transfer command: without a port nothing else happens.
bool port_ready(const Workspace& ws, base::Dialog& dialog) {
  if (ws.comm_ready()) return true;
  dialog.attention(kNoRadioMessage, "", plain_words(kLinkOpenFailed));
  return false;
}

}  // namespace

int download_command(Workspace& ws, const TransferSetup&, base::Dialog& dialog) {
  if (!port_ready(ws, dialog)) return base::menu_code::kStay;
  bool go = true;
  if (!ws.flags.prom_has_data) {
    go = dialog.advise("Prom does not contain any data!  Download anyway?");
  }
  if (go && !radio::RD_valid(ws.ident))
    go = dialog.advise("Model Number is not valid!  Download anyway?");
  if (!go) return base::menu_code::kToTop;

  Talk talk(dialog, ws.link.get());
  return RC1_connection(ws.link.get(), ws.identification(), dialog, [&](Link* link) {
    Status status = kOk;
    {
      const base::WaitBox box(dialog, kDownloadWait);
      PR1_download(ws.configuration.get(), link, status, talk.progress(), talk.cancel());
    }
    int code = base::menu_code::kToTop;
    if (status == kOk) {
      ws.note(FlagEvent::DownloadSucceeded);
    } else {
      talk.failure(kNoRadioMessage, trace_line("PR1_download", status), status);
      ws.note(FlagEvent::DownloadFailed);
      code = base::menu_code::kStay;
    }
    dialog.status_changed();
    return code;
  });
}

int dl_verify_command(Workspace& ws, const TransferSetup&, base::Dialog& dialog) {
  if (!port_ready(ws, dialog)) return base::menu_code::kStay;
  if (!ws.flags.prom_has_data &&
      !dialog.advise("Prom does not contain any data!  Download anyway?")) {
    return base::menu_code::kToTop;
  }

  Talk talk(dialog, ws.link.get());
  return RC1_connection(ws.link.get(), ws.identification(), dialog, [&](Link* link) {
    Status status = kOk;
    std::uint16_t at = 0;
    {
      const base::WaitBox box(dialog, kDlVerifyWait);
      at = PR1_dl_verify(ws.configuration.get(), link, kMaxUnits, status, talk.progress(),
                         talk.cancel());
    }
    int code = base::menu_code::kToTop;
    if (status == kOk) {
      ws.note(FlagEvent::DownloadSucceeded);
    } else if (status == kBlockNeverEqual) {
      char line[80];
      std::snprintf(line, sizeof line, "%s %04X (PR1-%04X)",
                    "Unable to write to radio near address", static_cast<unsigned>(at),
                    static_cast<unsigned>(status));
      talk.failure("Partial Download!", line, status);
      ws.note(FlagEvent::DownloadFailed);
      code = base::menu_code::kStay;
    } else {
      talk.failure("Problem talking to radio.", trace_line("PR1_dl_verify", status), status);
      ws.note(FlagEvent::DownloadFailed);
    }
    dialog.status_changed();
    return code;
  });
}

int verify_command(Workspace& ws, const TransferSetup& setup, base::Dialog& dialog) {
  if (!port_ready(ws, dialog)) return base::menu_code::kStay;
  if (!ws.flags.prom_has_data &&
      !dialog.advise("Prom does not contain any data!  Verify anyway?")) {
    return base::menu_code::kToTop;
  }

  Talk talk(dialog, ws.link.get());
  return RC1_connection(ws.link.get(), ws.identification(), dialog, [&](Link* link) {
    const image::Prom* configuration = ws.configuration.get();
    Status status = kOk;
    bool differed = false;
    bool cancelled = false;
    {
      // The question about a difference is asked while the box is still up.
      const base::WaitBox box(dialog, kVerifyWait);
      std::uint16_t start = 0;
      VerifyHeld held;  // the block of the last difference, read once
      for (;;) {
        std::uint8_t radio_byte = 0;
        const std::uint16_t at = PR1_verify(configuration, link, start, kMaxUnits, radio_byte,
                                            status, talk.progress(), talk.cancel(), &held);
        if (status != kVerifyDiffers) break;
        differed = true;
        Status peek = kOk;
        const std::uint8_t prom_byte = image::PROM_peek(configuration, at, peek);
        if (setup.verify_difference) setup.verify_difference(at, prom_byte, radio_byte);
        char question[80];
        std::snprintf(question, sizeof question,
                      "Verify fails at %04X.  Prom = %02X, Radio = %02X.  Continue?",
                      static_cast<unsigned>(at), static_cast<unsigned>(prom_byte),
                      static_cast<unsigned>(radio_byte));
        if (!dialog.advise(question)) {
          cancelled = true;
          break;
        }
        start = static_cast<std::uint16_t>(at + 1);
      }
    }
    if (cancelled) {
      ws.note(FlagEvent::VerifyDiffered);
    } else if (status == kOk && differed) {
      dialog.attention("Local configuration is NOT same as Radio.", "Rest of verify passed.");
      ws.note(FlagEvent::VerifyDiffered);
    } else if (status == kOk) {
      dialog.attention("Local configuration same as in Radio.", "Verify PASS!");
      ws.note(FlagEvent::VerifyMatched);
    } else {
      talk.failure("Problem talking to Radio.", trace_line("PR1_verify", status), status);
      // The radio was shown to differ before the line failed: it is not current, whatever the
      // rest of it holds.
      if (differed) ws.note(FlagEvent::VerifyDiffered);
    }
    dialog.status_changed();
    return base::menu_code::kStay;
  });
}

int upload_command(Workspace& ws, const TransferSetup& setup, base::Dialog& dialog) {
  if (!port_ready(ws, dialog)) return base::menu_code::kStay;
  if (image::unsaved_edits(ws.flags) &&
      !dialog.advise("Uploading from radio now will overwrite edits.  Upload anyway?")) {
    return base::menu_code::kToTop;
  }

  Talk talk(dialog, ws.link.get());
  return RC1_connection(ws.link.get(), ws.identification(), dialog, [&](Link* link) {
    image::Prom* configuration = ws.configuration.get();
    Status status = kOk;
    {
      const base::WaitBox box(dialog, kUploadWait);
      PR1_upload(configuration, link, status, talk.progress(), talk.cancel());
    }
    int code = base::menu_code::kToTop;
    if (status != kOk) {
      talk.failure(kNoRadioMessage, trace_line("PR1_upload", status), status);
      // The image holds part of the radio's memory by now: wipe it and start again from the
      // defaults, so that it is never a mixture of the two.
      image::PROM_fill(configuration);
      Status load = kOk;
      image::FileReport report;
      image::PR1_lff(configuration, setup.defaults_file.c_str(), load, &report);
      if (load != kOk) {
        dialog.attention(
            std::string("Unable to initialize with \"") + image::kDefaultsFileName + "\"", "PR1lff",
            image::file_failure_reason(load, report));
      }
      // The identification state follows the image it now describes.
      refresh_identification(ws, setup, dialog);
      ws.note(FlagEvent::UploadFailed);
      code = base::menu_code::kStay;
    } else {
      ws.note(FlagEvent::UploadSucceeded);
      if (refresh_identification(ws, setup, dialog) && !radio::RD_valid(ws.ident)) {
        dialog.attention("Warning:  Unknown Model Number", "from radio.  Assuming Valid.");
        radio::RD_set_valid(ws.ident);
      }
      if (setup.backup_folder) {
        const image::BackupResult backup = image::write_backup(
            *setup.backup_folder, configuration, radio::RD_model(ws.ident),
            radio::RD_serial(ws.ident), setup.wall_clock ? setup.wall_clock() : std::time(nullptr));
        if (setup.backup_written) setup.backup_written(backup.path, backup.error);
        if (backup.written) {
          const std::size_t slash = backup.path.find_last_of('/');
          dialog.attention(kBackupSaved, backup.path.substr(slash + 1),
                           "in " + backup.path.substr(0, slash));
        } else {
          dialog.attention(kBackupFailed, backup.error);
        }
      }
    }
    dialog.status_changed();
    return code;
  });
}

}  // namespace comm
