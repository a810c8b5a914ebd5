// What one run of the program works on: the configuration image, how it stands against the
// disk file and the radio (its change flags), the identification state of its model number,
// the current disk file name, the settings, and the radio link with its ready flag. Start-up
// owns one and passes it to every command; the command line makes one for each radio port,
// each used by that port's thread alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/dialog.h"
#include "image/change_flags.h"
#include "image/file_name.h"
#include "image/model_table.h"
#include "image/prom.h"
#include "image/record_file.h"
#include "image/settings.h"
#include "link/link.h"
#include "radio/ident_state.h"

namespace comm {

struct Workspace {
  image::PromPtr configuration;  // 0x2000 bytes, fill 0xFF, extent the whole image
  image::ChangeFlags flags;
  radio::IdentState ident;
  std::string file_name;        // the current disk file name, at most image::kFileNameSize
  image::SettingsPtr settings;  // none where nothing reads them (a command-line port)
  LinkPtr link;                 // link->ready is comm_ready: whether its port is open

  void note(image::FlagEvent e) { image::note(flags, e); }
  void set_file_name(std::string_view name) { file_name = image::kept_file_name(name); }
  // What the connection record carries: the image's identification block while its model
  // number is valid, otherwise none.
  const std::uint8_t* identification() const { return radio::RD_block(ident, configuration.get()); }
  bool comm_ready() const { return link && link->ready; }
};

// A fresh workspace's configuration image: 0x2000 bytes of 0xFF, its extent the whole image
// (so a saved file and the dump cover all 8192 bytes). False with the status when it cannot
// be made.
bool make_configuration(Workspace& ws, Status& status);

// How loading a configuration file went.
struct LoadOutcome {
  Status status = kOk;         // PR1_lff's
  image::FileReport report;    // what the file held (damaged records among them)
  bool assumed_valid = false;  // its model number is not in the table and is taken as valid
};

// File, Load's work on the workspace once the file is named: the file into the image, the
// change flags for how it went, and the image's model number applied (the identification
// state rebuilt; a model number the table does not know taken as valid). A load that fails
// before the file opens leaves the image untouched; one that fails later keeps what it read,
// for the user to rescue. `dialog` is told when the identification data cannot be made.
LoadOutcome load_configuration(Workspace& ws, const std::string& path, image::ModelTable* models,
                               base::Dialog& dialog);

}  // namespace comm
