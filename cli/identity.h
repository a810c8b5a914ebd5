// Programming a fleet from one file without giving every radio the file's identity: each
// radio's own serial number, customer and date texts are read from it first and written back
// with the file's image; the options and the synthesizer constants come from the file. This is
// for radios of the file's model only: the file's constants are those of its model.
#pragma once

#include <string>

#include "base/dialog.h"
#include "image/prom.h"
#include "link/workspace.h"

namespace cli {

// What a radio said of itself.
struct RadioIdentity {
  image::PromPtr image;  // a configuration image holding the radio's identification block
  std::string model;     // its texts as the table shows them, blanks around them gone
  std::string serial;
};

// Reads the identification block of the radio on the workspace's link inside a connection of
// its own, opened with the workspace's identification. False when the radio could not be read:
// the dialog has been told the failure, with its trace line, as a transfer tells it.
bool read_radio_identity(comm::Workspace& ws, base::Dialog& dialog, RadioIdentity& radio);

// Whether the radio's model number is the one of `configuration`, byte for byte.
bool same_model(const image::Prom* configuration, const RadioIdentity& radio);

// Puts the radio's serial number, customer and date texts into `configuration` in place of its
// own.
void keep_identity_texts(image::Prom* configuration, const RadioIdentity& radio);

// A text of a configuration as a table shows it: control bytes as spaces, blanks around it
// gone.
std::string table_text(const char* text);

// The model number and serial number texts of `configuration`'s identification block, as a
// table shows them; both left as they were when the block cannot be decoded.
void identity_texts(image::Prom* configuration, std::string& model, std::string& serial);

}  // namespace cli
