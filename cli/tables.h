// The model and CTCSS tables a command reads, made on the thread that uses them.
#pragma once

#include "base/status.h"
#include "channels/ctcss.h"
#include "csv/channel_sheet.h"
#include "image/model_table.h"

namespace cli {

struct Tables {
  image::ModelTablePtr models;
  channels::CtcssTablePtr ctcss;
  bool make() {
    Status st = kOk;
    models = image::MTAB_init(st);
    ctcss = channels::CT_init(st);
    return models && ctcss;
  }
  csv::Tables view() const { return {models.get(), ctcss.get()}; }
};

}  // namespace cli
