// The File menu's Load and Save and the Edit menu's Clear (the file name is asked in
// screen/file_name_form.h).
#pragma once

#include <string>

#include "image/model_table.h"
#include "image/prom.h"
#include "link/workspace.h"

namespace image::ui {

// Menu commands over the configuration image (and the model table, for the model number of a
// loaded image). Load and Save return 0 (stay on the File bar) after a failed load or save and
// -1 otherwise; Clear returns 0 (the Edit bar stays open). Every failure box names the reason
// under the file name. Save asks before it overwrites an existing file other than the one in
// use. A load that fails after opening the file keeps what it read and the flags say so (the
// radio no longer matches; data when any record was read); one that read damaged records says
// how many and leaves the file not current.
// Each works on the configuration image, flags, identification state and current file name
// of `ws`.
//
// While a recovery file stands (image/recovery_file.h: in the current folder or in
// `recovery_folder`), Load offers its name. One loaded whole is set aside (NAME.old): the image
// then holds edits saved nowhere, no file is in use and the name is not kept for the next
// Save, so that they are saved somewhere lasting.
int load_command(comm::Workspace& ws, ModelTable* models, const std::string& recovery_folder);
int save_command(comm::Workspace& ws);
int clear_command(comm::Workspace& ws, ModelTable* models);

// Start-up: loads the defaults file into the configuration image. False when the load failed,
// after the ATTENTION box "Unable to initialize with "arv.clr"" / "PR1_lff"; the image then
// holds whatever the file supplied before the failure.
bool load_defaults_at_startup(Prom* configuration);

}  // namespace image::ui
