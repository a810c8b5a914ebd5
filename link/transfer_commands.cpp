#include "link/transfer_commands.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/menu_code.h"
#include "image/backup.h"
#include "image/change_flags.h"
#include "image/file_name.h"
#include "image/record_file.h"
#include "link/connection.h"
#include "link/plain_words.h"
#include "link/port_setup.h"
#include "link/transfer.h"
#include "radio/ident_codec.h"
#include "radio/ident_state.h"

namespace comm {
namespace {

using image::FlagEvent;

// Talking to the user through whatever the caller bound; a question nobody can answer counts
// as OK, as it would if it had not been asked. While the connection is up, the boxes that wait
// for a key are held, and shown once it has ended (DTR off): the radio is never kept connected
// while the user reads. Only the questions that decide how the transfer goes on (Verify's
// "Continue?", whether to stop) are asked while it is up.
struct Talk {
  const TransferUi& ui;
  bool stopped = false;  // the user stopped the transfer
  struct Box {
    std::string message, second, words;
  };
  bool holding = false;
  mutable std::vector<Box> held;

  // The connection procedure around `work`, with every box it and the work show held until
  // the connection has ended.
  int connection(Link* link, const std::function<int(Link*)>& work) {
    holding = true;
    const int code = RC1_connection(link, true, connection_ui(), work);
    holding = false;
    for (const Box& b : held) attention(b.message, b.second, b.words);
    held.clear();
    return code;
  }

  // What the transfer asks between its frames: whether the user wants it stopped.
  TransferCancel cancel() {
    return [this] {
      if (!stopped && ui.cancel_requested && ui.cancel_requested()) stopped = true;
      return stopped;
    };
  }

  void attention(std::string_view message, std::string_view second = {},
                 std::string_view words = {}) const {
    if (holding) {
      held.push_back({std::string(message), std::string(second), std::string(words)});
    } else if (ui.attention) {
      ui.attention(message, second, words);
    }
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
  ConnectionUi connection_ui() const {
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
bool refresh_identification(const TransferSetup& setup, const Talk& talk) {
  return radio::RD_refresh(setup.configuration, setup.models, true,
                           [&talk](std::string_view message, std::string_view line) {
                             talk.failure(message, std::string(line));
                           });
}

// The first step of every transfer command: without a port nothing else happens.
bool port_ready(const TransferSetup& setup, const Talk& talk) {
  if (comm_ready() && setup.link) return true;
  talk.attention(kNoRadioMessage, "", plain_words(kLinkOpenFailed));
  return false;
}

}  // namespace

int download_command(const TransferSetup& setup, const TransferUi& ui) {
  Talk talk{ui};
  if (!port_ready(setup, talk)) return base::menu_code::kStay;
  bool go = true;
  if (!image::change_flags().prom_has_data) {
    go = talk.ask("Prom does not contain any data!  Download anyway?");
  }
  if (go && !radio::RD_valid()) go = talk.ask("Model Number is not valid!  Download anyway?");
  if (!go) return base::menu_code::kToTop;

  return talk.connection(setup.link, [&](Link* link) {
    Status status = kOk;
    {
      WaitBox box(ui, kDownloadWait, link);
      PR1_download(setup.configuration, link, status, box.progress(), talk.cancel());
    }
    int code = base::menu_code::kToTop;
    if (status == kOk) {
      image::note(FlagEvent::DownloadSucceeded);
    } else {
      talk.failure(kNoRadioMessage, trace_line("PR1_download", status), status);
      image::note(FlagEvent::DownloadFailed);
      code = base::menu_code::kStay;
    }
    talk.status_panel();
    return code;
  });
}

int dl_verify_command(const TransferSetup& setup, const TransferUi& ui) {
  Talk talk{ui};
  if (!port_ready(setup, talk)) return base::menu_code::kStay;
  if (!image::change_flags().prom_has_data &&
      !talk.ask("Prom does not contain any data!  Download anyway?")) {
    return base::menu_code::kToTop;
  }

  return talk.connection(setup.link, [&](Link* link) {
    Status status = kOk;
    std::uint16_t at = 0;
    {
      WaitBox box(ui, kDlVerifyWait, link);
      at = PR1_dl_verify(setup.configuration, link, kMaxUnits, status, box.progress(),
                         talk.cancel());
    }
    int code = base::menu_code::kToTop;
    if (status == kOk) {
      image::note(FlagEvent::DownloadSucceeded);
    } else if (status == kBlockNeverEqual) {
      char line[80];
      std::snprintf(line, sizeof line, "%s %04X (PR1-%04X)",
                    "Unable to write to radio near address", static_cast<unsigned>(at),
                    static_cast<unsigned>(status));
      talk.failure("Partial Download!", line, status);
      image::note(FlagEvent::DownloadFailed);
      code = base::menu_code::kStay;
    } else {
      talk.failure("Problem talking to radio.", trace_line("PR1_dl_verify", status), status);
      image::note(FlagEvent::DownloadFailed);
    }
    talk.status_panel();
    return code;
  });
}

int verify_command(const TransferSetup& setup, const TransferUi& ui) {
  Talk talk{ui};
  if (!port_ready(setup, talk)) return base::menu_code::kStay;
  if (!image::change_flags().prom_has_data &&
      !talk.ask("Prom does not contain any data!  Verify anyway?")) {
    return base::menu_code::kToTop;
  }

  return talk.connection(setup.link, [&](Link* link) {
    const image::Prom* configuration = setup.configuration;
    Status status = kOk;
    bool differed = false;
    bool cancelled = false;
    {
      // The question about a difference is asked while the box is still up.
      WaitBox box(ui, kVerifyWait, link);
      std::uint16_t start = 0;
      for (;;) {
        std::uint8_t radio_byte = 0;
        const std::uint16_t at = PR1_verify(configuration, link, start, kMaxUnits, radio_byte,
                                            status, box.progress(), talk.cancel());
        if (status != kVerifyDiffers) break;
        differed = true;
        Status peek = kOk;
        const std::uint8_t prom_byte = image::PROM_peek(configuration, at, peek);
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
      image::note(FlagEvent::VerifyDiffered);
    } else if (status == kOk && differed) {
      talk.attention("Local configuration is NOT same as Radio.", "Rest of verify passed.");
      image::note(FlagEvent::VerifyDiffered);
    } else if (status == kOk) {
      talk.attention("Local configuration same as in Radio.", "Verify PASS!");
      image::note(FlagEvent::VerifyMatched);
    } else {
      talk.failure("Problem talking to Radio.", trace_line("PR1_verify", status), status);
      // The radio was shown to differ before the line failed: it is not current, whatever the
      // rest of it holds.
      if (differed) image::note(FlagEvent::VerifyDiffered);
    }
    talk.status_panel();
    return base::menu_code::kStay;
  });
}

int upload_command(const TransferSetup& setup, const TransferUi& ui) {
  Talk talk{ui};
  if (!port_ready(setup, talk)) return base::menu_code::kStay;
  if (image::unsaved_edits(image::change_flags()) &&
      !talk.ask("Uploading from radio now will overwrite edits.  Upload anyway?")) {
    return base::menu_code::kToTop;
  }

  // Where the image read from the radio was also saved: the status panel's last row says it.
  std::string backup_note;
  return talk.connection(setup.link, [&](Link* link) {
    image::Prom* configuration = setup.configuration;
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
      refresh_identification(setup, talk);
      image::note(FlagEvent::UploadFailed);
      code = base::menu_code::kStay;
    } else {
      image::note(FlagEvent::UploadSucceeded);
      if (refresh_identification(setup, talk) && !radio::RD_valid()) {
        talk.attention("Warning:  Unknown Model Number", "from radio.  Assuming Valid.");
        radio::RD_set_valid();
      }
      if (setup.backup_folder) {
        const image::BackupResult backup =
            image::write_backup(*setup.backup_folder, configuration, radio::RD_model(),
                                radio::RD_serial(), std::time(nullptr));
        if (backup.written) {
          backup_note = kBackupSaved + backup.path.substr(backup.path.find_last_of('/') + 1);
        } else {
          // A backup the user relies on and that is not there is worth a box (held until the
          // connection has ended).
          talk.attention(kBackupFailed, backup.error);
        }
      }
    }
    talk.status_panel();
    if (!backup_note.empty() && ui.panel_note) ui.panel_note(backup_note);
    return code;
  });
}

}  // namespace comm
