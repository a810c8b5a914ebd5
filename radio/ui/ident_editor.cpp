#include "radio/ui/ident_editor.h"

#include "image/change_flags.h"
#include "kit/menu.h"
#include "screen/boxes.h"
#include "screen/dialog.h"
#include "screen/screen.h"
#include "screen/status_panel.h"

namespace radio::ui {

int run_ident_editor(image::Prom* configuration, image::ModelTable* models, IdentForm form) {
  IdentStorePtr store;
  IdentRecordPtr record;
  IdentFieldsPtr fields;
  screen::ScreenDialog dialog;
  if (!RD_creat(configuration, store, record, fields, dialog)) return kit::menu_code::kToTop;
  // FORM stays up until the status panel shows the outcome: MENU back means the command is
  // done, and keys typed from then on are the next command's.
  const screen::Indicator indicator(screen::IndicatorKind::Form);
  if (form(screen::form_window1(), *fields, *record, models)) {
    RD_encode(*store, *record);
    image::note(image::FlagEvent::EditorAccepted);
  }
  RD_free_fld(fields);
  RD_free_data(record);
  RD_free(store);
  screen::UI_status();
  return kit::menu_code::kStay;
}

}  // namespace radio::ui
