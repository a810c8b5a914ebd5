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

// Talking to the user through whatever the caller bound; a question nobody can answer counts
// as OK, as it would if it had not been asked.
struct Talk {
  const TransferUi& ui;
  bool stopped = false;  // the user stopped the transfer

  // What the transfer asks between its frames: whether the user wants it stopped.
  TransferCancel cancel() {
    return [this] {
      if (!stopped && ui.cancel_requested && ui.cancel_requested()) stopped = true;
      return stopped;
    };
  }

  void attention(std::string_view message, std::string_view second = {},
                 std::string_view words = {}) const {
    if (ui.attention) ui.attention(message, second, words);
  }
  // A failure: its trace line goes into the trace buffer and under the message, and what the
  // status means in plain words under that.
  void failure(std::string_view message, const std::string& line, Status status = kOk) const {
    if (ui.trace) ui.trace(line);
    const bool by_user = stopped && status == kLinkStopped;
    attention(message, line, by_user ? std::string_view(kStoppedWords) : plain_words(status));
  }
  bool ask(std::string_view question) const { return ui.advise ? ui.advise(question) : true; }
  void status_panel() const {
    if (ui.status_panel) ui.status_panel();
  }
  ConnectionUi connection() const {
    return {.attention =
                [this](const std::string& message, const std::string& second,
                       const std::string& words) {
                  if (!second.empty() && ui.trace) ui.trace(second);
                  attention(message, second, words);
                },
            .comm_indicator = ui.comm_indicator,
            .wait_begin =
                [this](const std::string& text) {
                  if (ui.wait_begin) ui.wait_begin(text);
                },
            .wait_end =
                [this] {
                  if (ui.wait_end) ui.wait_end();
                }};
  }
};

// The PLEASE WAIT box with the transfer's progress inside it, up for the life of the object
// unless removed earlier.
class WaitBox {
 public:
  WaitBox(const TransferUi& ui, std::string_view text, const Link* link)
      : ui_(ui), meter_(link && link->clock ? *link->clock : port::real_clock()) {
    if (ui_.wait_begin) ui_.wait_begin(text);
  }
  ~WaitBox() { remove(); }
  WaitBox(const WaitBox&) = delete;
  WaitBox& operator=(const WaitBox&) = delete;

  void remove() {
    if (up_ && ui_.wait_end) ui_.wait_end();
    up_ = false;
  }
  TransferProgress progress() {
    return [this](std::uint32_t done, std::uint32_t total) {
      if (meter_.update(done, total) && ui_.wait_progress) ui_.wait_progress(meter_.lines());
    };
  }

 private:
  const TransferUi& ui_;
  ProgressMeter meter_;
  bool up_ = true;
};

// Rebuilds the identification state from the configuration image, as after any change of the
// image as a whole. False when the identification data could not be made (the user has been
// told).
bool refresh_identification(Workspace& ws, const TransferSetup& setup, const Talk& talk) {
  return radio::RD_refresh(ws.ident, ws.configuration.get(), setup.models, true,
                           [&talk](std::string_view message, std::string_view line) {
                             talk.failure(message, std::string(line));
                           });
}

// The first step of every transfer command: without a port nothing else happens.
bool port_ready(const Workspace& ws, const Talk& talk) {
  if (ws.comm_ready()) return true;
  talk.attention(kNoRadioMessage, "", plain_words(kLinkOpenFailed));
  return false;
}

}  // namespace

int download_command(Workspace& ws, const TransferSetup&, const TransferUi& ui) {
  Talk talk{ui};
  if (!port_ready(ws, talk)) return base::menu_code::kStay;
  bool go = true;
  if (!ws.flags.prom_has_data) {
    go = talk.ask("Prom does not contain any data!  Download anyway?");
  }
  if (go && !radio::RD_valid(ws.ident))
    go = talk.ask("Model Number is not valid!  Download anyway?");
  if (!go) return base::menu_code::kToTop;

  return RC1_connection(ws.link.get(), ws.identification(), talk.connection(), [&](Link* link) {
    Status status = kOk;
    {
      WaitBox box(ui, kDownloadWait, link);
      PR1_download(ws.configuration.get(), link, status, box.progress(), talk.cancel());
    }
    int code = base::menu_code::kToTop;
    if (status == kOk) {
      ws.note(FlagEvent::DownloadSucceeded);
    } else {
      talk.failure(kNoRadioMessage, trace_line("PR1_download", status), status);
      ws.note(FlagEvent::DownloadFailed);
      code = base::menu_code::kStay;
    }
    talk.status_panel();
    return code;
  });
}

int dl_verify_command(Workspace& ws, const TransferSetup&, const TransferUi& ui) {
  Talk talk{ui};
  if (!port_ready(ws, talk)) return base::menu_code::kStay;
  if (!ws.flags.prom_has_data && !talk.ask("Prom does not contain any data!  Download anyway?")) {
    return base::menu_code::kToTop;
  }

  return RC1_connection(ws.link.get(), ws.identification(), talk.connection(), [&](Link* link) {
    Status status = kOk;
    std::uint16_t at = 0;
    {
      WaitBox box(ui, kDlVerifyWait, link);
      at = PR1_dl_verify(ws.configuration.get(), link, kMaxUnits, status, box.progress(),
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
    talk.status_panel();
    return code;
  });
}

int verify_command(Workspace& ws, const TransferSetup& setup, const TransferUi& ui) {
  Talk talk{ui};
  if (!port_ready(ws, talk)) return base::menu_code::kStay;
  if (!ws.flags.prom_has_data && !talk.ask("Prom does not contain any data!  Verify anyway?")) {
    return base::menu_code::kToTop;
  }

  return RC1_connection(ws.link.get(), ws.identification(), talk.connection(), [&](Link* link) {
    const image::Prom* configuration = ws.configuration.get();
    Status status = kOk;
    bool differed = false;
    bool cancelled = false;
    {
      // The question about a difference is asked while the box is still up.
      WaitBox box(ui, kVerifyWait, link);
      std::uint16_t start = 0;
      VerifyHeld held;  // the block of the last difference, read once
      for (;;) {
        std::uint8_t radio_byte = 0;
        const std::uint16_t at = PR1_verify(configuration, link, start, kMaxUnits, radio_byte,
                                            status, box.progress(), talk.cancel(), &held);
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
        if (!talk.ask(question)) {
          cancelled = true;
          break;
        }
        start = static_cast<std::uint16_t>(at + 1);
      }
    }
    if (cancelled) {
      ws.note(FlagEvent::VerifyDiffered);
    } else if (status == kOk && differed) {
      talk.attention("Local configuration is NOT same as Radio.", "Rest of verify passed.");
      ws.note(FlagEvent::VerifyDiffered);
    } else if (status == kOk) {
      talk.attention("Local configuration same as in Radio.", "Verify PASS!");
      ws.note(FlagEvent::VerifyMatched);
    } else {
      talk.failure("Problem talking to Radio.", trace_line("PR1_verify", status), status);
      // The radio was shown to differ before the line failed: it is not current, whatever the
      // rest of it holds.
      if (differed) ws.note(FlagEvent::VerifyDiffered);
    }
    talk.status_panel();
    return base::menu_code::kStay;
  });
}

int upload_command(Workspace& ws, const TransferSetup& setup, const TransferUi& ui) {
  Talk talk{ui};
  if (!port_ready(ws, talk)) return base::menu_code::kStay;
  if (image::unsaved_edits(ws.flags) &&
      !talk.ask("Uploading from radio now will overwrite edits.  Upload anyway?")) {
    return base::menu_code::kToTop;
  }

  return RC1_connection(ws.link.get(), ws.identification(), talk.connection(), [&](Link* link) {
    image::Prom* configuration = ws.configuration.get();
    Status status = kOk;
    {
      WaitBox box(ui, kUploadWait, link);
      PR1_upload(configuration, link, status, box.progress(), talk.cancel());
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
        talk.attention(
            std::string("Unable to initialize with \"") + image::kDefaultsFileName + "\"", "PR1lff",
            image::file_failure_reason(load, report));
      }
      // The identification state follows the image it now describes.
      refresh_identification(ws, setup, talk);
      ws.note(FlagEvent::UploadFailed);
      code = base::menu_code::kStay;
    } else {
      ws.note(FlagEvent::UploadSucceeded);
      if (refresh_identification(ws, setup, talk) && !radio::RD_valid(ws.ident)) {
        talk.attention("Warning:  Unknown Model Number", "from radio.  Assuming Valid.");
        radio::RD_set_valid(ws.ident);
      }
      if (setup.backup_folder) {
        const image::BackupResult backup = image::write_backup(
            *setup.backup_folder, configuration, radio::RD_model(ws.ident),
            radio::RD_serial(ws.ident), setup.wall_clock ? setup.wall_clock() : std::time(nullptr));
        if (setup.backup_written) setup.backup_written(backup.path, backup.error);
        if (backup.written) {
          const std::size_t slash = backup.path.find_last_of('/');
          talk.attention(kBackupSaved, backup.path.substr(slash + 1),
                         "in " + backup.path.substr(0, slash));
        } else {
          talk.attention(kBackupFailed, backup.error);
        }
      }
    }
    talk.status_panel();
    return code;
  });
}

}  // namespace comm
