#include "radio/ui/ident_editor.h"

#include "image/change_flags.h"
#include "kit/menu.h"
#include "screen/boxes.h"
#include "screen/dialog.h"
#include "screen/screen.h"
#include "screen/status_panel.h"

namespace radio::ui {

int run_ident_editor(comm::Workspace& ws, image::ModelTable* models, IdentForm form) {
  IdentStorePtr store;
  IdentRecordPtr record;
  IdentFieldsPtr fields;
  screen::ScreenDialog dialog(ws);
  if (!RD_creat(ws.configuration.get(), store, record, fields, dialog))
    return kit::menu_code::kToTop;
  // FORM stays up until the status panel shows the outcome: MENU back means the command is
  // done, and keys typed from then on are the next command's.
  const screen::Indicator indicator(screen::IndicatorKind::Form);
  if (form(screen::form_window1(), ws.ident, *fields, *record, models)) {
    RD_encode(*store, *record);
    ws.note(image::FlagEvent::EditorAccepted);
  }
  screen::UI_status(ws);
  return kit::menu_code::kStay;
}

}  // namespace radio::ui
