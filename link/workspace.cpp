#include "link/workspace.h"

#include "image/address_map.h"
#include "radio/ident_codec.h"

namespace comm {

bool make_configuration(Workspace& ws, Status& status) {
  ws.configuration = image::PROM_creat(image::kImageSize, image::kImageFill, status);
  if (!ws.configuration || status != kOk) return false;
  // Writing the last byte makes the used extent the whole image.
  image::PROM_poke(ws.configuration.get(), image::kImageFill, image::kImageSize - 1, status);
  return status == kOk;
}

LoadOutcome load_configuration(Workspace& ws, const std::string& path, image::ModelTable* models,
                               base::Dialog& dialog) {
  using image::FlagEvent;
  LoadOutcome o;
  image::PR1_lff(ws.configuration.get(), path.c_str(), o.status, &o.report);
  if (o.status != kOk) {
    if (!o.report.opened) {
      ws.note(FlagEvent::LoadFailed);  // the image is untouched
    } else {
      // The image keeps whatever the failed load left in it; the flags and the identification
      // follow it, so that they tell what the image now is.
      ws.note(o.report.records > 0 ? FlagEvent::LoadFailedPartway : FlagEvent::LoadFailedNothing);
      radio::RD_refresh(ws.ident, ws.configuration.get(), models, true, dialog);
    }
    return o;
  }
  ws.note(o.report.damaged > 0 ? FlagEvent::LoadDamaged : FlagEvent::LoadSucceeded);
  if (radio::RD_refresh(ws.ident, ws.configuration.get(), models, true, dialog) &&
      !radio::RD_valid(ws.ident)) {
    radio::RD_set_valid(ws.ident);
    o.assumed_valid = true;
  }
  return o;
}

}  // namespace comm
