/*
 * Creates the run's tables and PROM images through the injectable creators and releases them at
 * the end. Each step takes a null object or a bad status as failure, fills in the message and
 * status, and returns false; objects made earlier stay in the run.
 */
#include "app/run.h"

#include "image/address_map.h"

namespace app {

bool create_tables(RunState& run, const Creators& creators, StartupFailure& failure) {
  Status status = kOk;
  run.model_table = creators.model_table(status);
  if (!run.model_table || status != kOk) {
    failure = {"Problem with Model Table.", status};
    return false;
  }
  // The status is still kOk here, since the check above returned otherwise.
  run.ctcss = creators.ctcss(status);
  if (!run.ctcss || status != kOk) {
    failure = {"Problem with CTCSS Table.", status};
    return false;
  }
  return true;
}

bool create_configuration(RunState& run, const Creators& creators, StartupFailure& failure) {
  Status status = kOk;
  run.ws.configuration = creators.prom(image::kImageSize, image::kImageFill, status);
  if (run.ws.configuration && status == kOk) {
    // Writing the last byte makes the used extent the whole image, so a saved file and the
    // dump always cover all 8192 bytes.
    image::PROM_poke(run.ws.configuration.get(), image::kImageFill, image::kImageSize - 1, status);
  }
  // One check covers both a failed creation and a failed poke at offset 8191.
  if (!run.ws.configuration || status != kOk) {
    failure = {"Problem with Prom image.", status};
    return false;
  }
  return true;
}

bool create_rxtx(RunState& run, const Creators& creators, StartupFailure& failure) {
  Status status = kOk;
  run.rxtx_prom = creators.prom(image::kRxTxSize, 0xFF, status);
  if (!run.rxtx_prom || status != kOk) {
    failure = {"Problem with RXTX_prom.", status};
    return false;
  }
  // The new image holds only fill bytes, so no test channel is defined yet.
  run.rxtx_defined = false;
  return true;
}

void release(RunState& run) {
  image::PROM_free(run.rxtx_prom);
  image::PROM_free(run.ws.configuration);
  channels::CT_free(run.ctcss);
  image::MTAB_free(run.model_table);
}

}  // namespace app
