// The Edit menu's Options command and its OPTION PARAMETERS FORM: beep volumes, front panel
// and option port types, auxiliary keys, scan, squelch and duplex options and the three
// squelch tail delays.
#pragma once

#include <functional>

#include "image/model_table.h"
#include "image/prom.h"
#include "kit/window.h"
#include "link/workspace.h"
#include "radio/ident_codec.h"

namespace radio::ui {

// The OPTION PARAMETERS FORM in `window`. The Squelch Tones/Codes and One Touch Group Select
// rows exist only when the control head shows names (RD_names); the rows below them move up.
// F10 takes the fields back into the record (RD_from_fld) and returns true; Esc returns false.
bool OP_doform(kit::Window& window, IdentState& state, IdentFields& fields, IdentRecord& record,
               image::ModelTable* models);

// The Options command. It first asks `model_gate` (require_valid_model, bound by the caller)
// and returns -1 when the model number is still not valid; otherwise it runs the form in the
// first default form window and, on F10, writes the block back and notes an accepted editor.
// Returns 0, or -1 when the identification data could not be made.
int options_command(comm::Workspace& ws, image::ModelTable* models,
                    const std::function<bool()>& model_gate);

}  // namespace radio::ui
