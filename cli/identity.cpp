/*
 * Fetches a radio's identification block over the link and turns its model and serial numbers into
 * display texts. read_radio_identity places the block in a fresh configuration image at the offset
 * it has in a file's image, so the same offsets serve both. same_model and keep_identity_texts
 * then work on those raw bytes, not on the display texts, and so need a RadioIdentity whose read
 * returned true.
 */
#include "cli/identity.h"

#include <algorithm>

#include "base/text.h"
#include "image/address_map.h"
#include "link/commands.h"
#include "link/connection.h"
#include "link/plain_words.h"
#include "radio/ident_codec.h"

namespace cli {

std::string table_text(const char* text) {
  const std::string s = base::shown_text(text);
  const std::size_t first = s.find_first_not_of(' ');
  // A text of blanks only has no first character to start from, so it ends here as an empty
  // string.
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

void identity_texts(image::Prom* configuration, std::string& model, std::string& serial) {
  radio::IdentStorePtr store;
  radio::IdentRecordPtr record;
  radio::IdentFieldsPtr fields;
  base::SilentDialog quiet;
  if (!radio::RD_creat(configuration, store, record, fields, quiet)) return;
  model = table_text(record->model);
  serial = table_text(record->serial);
}

bool read_radio_identity(comm::Workspace& ws, base::Dialog& dialog, RadioIdentity& radio) {
  Status status = kOk;
  radio.image = image::PROM_creat(image::kImageSize, image::kImageFill, status);
  if (!radio.image) {
    dialog.failure("Not enough memory.", trace_line("PROM_creat", status));
    return false;
  }
  // Only the callback sets this, so a connection that never gets as far as running it also counts
  // as not read.
  bool read = false;
  comm::RC1_connection(ws.link.get(), ws.identification(), dialog, [&](comm::Link* link) {
    const base::WaitBox box(dialog, "Reading the radio's identification.");
    Status st = kOk;
    comm::PR1_read_radio(radio.image.get(), image::kIdentBase,
                         static_cast<std::uint16_t>(image::kRadioBase + image::kIdentBase),
                         image::kIdentSize, link, st);
    if (st != kOk) {
      dialog.failure(comm::kNoRadioMessage, trace_line("PR1_read_radio", st),
                     comm::plain_words(st));
    }
    read = st == kOk;
    return 0;
  });
  if (!read) return false;
  identity_texts(radio.image.get(), radio.model, radio.serial);
  return true;
}

bool same_model(const image::Prom* configuration, const RadioIdentity& radio) {
  // Raw bytes are compared, so a difference in padding or letter case alone makes two models
  // differ.
  return std::equal(configuration->bytes.begin() + image::kIdentBase,
                    configuration->bytes.begin() + image::kIdentBase + image::kModelSize,
                    radio.image->bytes.begin() + image::kIdentBase);
}

void keep_identity_texts(image::Prom* configuration, const RadioIdentity& radio) {
  Status status = kOk;
  // Just this span is copied; every byte outside it, the model number included, stays the file's
  // own.
  image::PROM_write(configuration, radio.image->bytes.data() + image::kIdentTextsBase,
                    image::kIdentTextsBase, image::kIdentTextsSize, status);
}

}  // namespace cli
