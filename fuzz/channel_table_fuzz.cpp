// The channel table reader: any text is taken or refused cleanly. A refused table leaves the
// configuration exactly as it was; a taken one changes only channel records and their check
// bytes, and the table exported from the result makes the same bytes of the configuration it
// started from.
#include <cstdint>
#include <string>
#include <string_view>

#include "channels/ctcss.h"
#include "csv/channel_sheet.h"
#include "fuzz/fuzz_common.h"
#include "image/address_map.h"
#include "image/model_table.h"
#include "radio/ident_codec.h"

namespace {

struct Setup {
  image::ModelTablePtr models;
  channels::CtcssTablePtr ctcss;
  image::PromPtr image;  // erased, with a UHF model of 450-470 MHz and names
  Setup() {
    Status st = kOk;
    models = image::MTAB_init(st);
    ctcss = channels::CT_init(st);
    image = image::PROM_creat(image::kImageSize, image::kImageFill, st);
    image::PROM_poke(image.get(), image::kImageFill, image::kImageSize - 1, st);
    radio::IdentStore store{image.get(), image::kIdentBase, image::kIdentSize,
                            image::PROM_ptr(image.get(), image::kIdentBase)};
    radio::IdentRecord record;
    radio::RD_decode(record, store);
    const image::ModelRow* row = image::MTAB_lookup(models.get(), "47-5102B", st);
    radio::RD_from_model(record, *row);
    radio::RD_encode(store, record);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  const csv::Tables tables{setup.models.get(), setup.ctcss.get()};
  Status st = kOk;
  image::PromPtr p = image::PROM_creat(image::kImageSize, image::kImageFill, st);
  image::PROM_dup(p.get(), setup.image.get(), st);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const csv::ImportOptions options{.table_name = "t.csv", .image_name = "x.hex"};
  for (bool skip : {false, true}) {
    csv::ImportOptions o = options;
    o.skip_unfit = skip;
    const csv::Imported r = csv::import_channels(*p, text, o, tables);
    if (!r.ok()) {
      FUZZ_CHECK(p->bytes == setup.image->bytes);
      continue;
    }
    for (std::size_t a = image::kGroupBase; a < image::kCheckBase; ++a)
      FUZZ_CHECK(p->bytes[a] == setup.image->bytes[a]);
    const csv::Exported out = csv::export_channels(*p, {.all = true}, tables);
    image::PromPtr again = image::PROM_creat(image::kImageSize, image::kImageFill, st);
    image::PROM_dup(again.get(), setup.image.get(), st);
    const csv::Imported back = csv::import_channels(*again, out.text, options, tables);
    FUZZ_CHECK(back.ok());
    FUZZ_CHECK(again->bytes == p->bytes);
    PROM_dup(p.get(), setup.image.get(), st);
  }
  return 0;
}
