// The frame both identification editors run in (Radio-ID and Options): the identification
// data made from the block, the FORM indicator while the form runs, the block written back and
// the change flags noted when the form is accepted, everything released on every way out.
#pragma once

#include "image/model_table.h"
#include "image/prom.h"
#include "kit/window.h"
#include "link/workspace.h"
#include "radio/ident_codec.h"

namespace radio::ui {

using IdentForm = bool (*)(kit::Window& window, IdentState& state, IdentFields& fields,
                           IdentRecord& record, image::ModelTable* models);

// Returns 0 after the form (accepted or not), -1 when the data could not be made (the
// ATTENTION box has said so).
int run_ident_editor(comm::Workspace& ws, image::ModelTable* models, IdentForm form);

}  // namespace radio::ui
