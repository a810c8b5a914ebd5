/*
 * Builds short-lived identification data from the running configuration, applies its record with
 * the model table, then releases it.
 */
#include "image/ui/ident_refresh.h"

#include <string_view>

#include "radio/ident_codec.h"
#include "radio/ident_state.h"
#include "shell/boxes.h"
#include "shell/run.h"

namespace image::ui {

bool refresh_identification(bool clear_valid) {
  shell::RunState& run = shell::the_run();
  radio::IdentStorePtr store;
  radio::IdentRecordPtr record;
  radio::IdentFieldsPtr fields;
  const image::Reporter report = [](std::string_view message, std::string_view trace) {
    shell::UI_attention(message, trace);
  };
  if (!radio::RD_creat(run.configuration.get(), store, record, fields, report)) return false;
  // Must come before RD_apply, which can set the flag again; clearing afterwards would leave a
  // known model marked not valid.
  if (clear_valid) radio::RD_clear_valid();
  radio::RD_apply(*record, run.model_table.get());
  radio::RD_free_fld(fields);
  radio::RD_free_data(record);
  radio::RD_free(store);
  return true;
}

}  // namespace image::ui
