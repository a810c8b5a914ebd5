// The Edit menu's Radio-ID command and its RADIO IDENTIFICATION FORM, and the model-number gate
// every command that needs a valid model number goes through first.
//
//   const std::function<bool()> model_gate = [=] {
//     return radio::ui::require_valid_model(configuration, models);
//   };
//   if (!model_gate()) return kit::menu_code::kToTop;  // the caller's own code
#pragma once

#include "image/model_table.h"
#include "image/prom.h"
#include "kit/window.h"
#include "link/workspace.h"
#include "radio/ident_codec.h"

namespace radio::ui {

// The RADIO IDENTIFICATION FORM in `window` over the record and fields of the identification
// block: model number, injection side, reference frequency, serial number, customer, date.
// A model number the table knows, entered while none is valid, fills the record from the
// model's row (RD_from_model); with a valid one only the control head type may change.
// F10 takes the fields back into the record (RD_from_fld, which also re-applies the model
// number) and returns true; Esc returns false (the record may hold a model entered meanwhile:
// the caller throws it away).
bool RD_doform(kit::Window& window, IdentState& state, IdentFields& fields, IdentRecord& record,
               image::ModelTable* models);

// The Radio-ID command: the form in the first default form window; on F10 the block is
// written back and the change flags note an accepted editor. Returns 0 (stay on the Edit bar),
// -1 when the identification data could not be made.
int radio_id_command(comm::Workspace& ws, image::ModelTable* models);

// The gate: true at once when the model number is valid. Otherwise the ATTENTION box "Model
// Number is not Valid." / "Please enter a valid model number before continuing.", then the
// Radio-ID command; true when the model number is valid afterwards.
bool require_valid_model(comm::Workspace& ws, image::ModelTable* models);

}  // namespace radio::ui
