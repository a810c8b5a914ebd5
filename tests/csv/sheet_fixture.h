// Configuration images for the table tests: the demonstration radio, images of any model from
// the defaults, a copy with its channels erased, and one channel's fields read back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "channels/channel_codec.h"
#include "channels/ctcss.h"
#include "csv/channel_sheet.h"
#include "image/address_map.h"
#include "image/model_table.h"
#include "image/prom.h"
#include "image/record_file.h"
#include "radio/ident_codec.h"

namespace sheet_test {

struct Tables {
  Tables() {
    Status st = kOk;
    models = image::MTAB_init(st);
    ctcss = channels::CT_init(st);
  }
  csv::Tables view() const { return {models.get(), ctcss.get()}; }
  image::ModelTablePtr models;
  channels::CtcssTablePtr ctcss;
};

inline image::PromPtr erased_image() {
  Status st = kOk;
  image::PromPtr p = image::PROM_creat(image::kImageSize, image::kImageFill, st);
  image::PROM_poke(p.get(), image::kImageFill, image::kImageSize - 1, st);
  return p;
}

inline image::PromPtr load(const std::string& path) {
  image::PromPtr p = erased_image();
  Status st = kOk;
  image::PR1_lff(p.get(), path.c_str(), st);
  EXPECT_EQ(st, kOk) << path;
  return p;
}

// data/demo.hex: model 47-5102B (450-470 MHz, 12.5 kHz step, names), 24 channels, 3 groups.
inline image::PromPtr demo() {
  return load(std::string(ARV_TEST_SOURCE_DIR) + "/data/demo.hex");
}

// The shipped defaults with `model`'s row filled in, as the identification form does.
inline image::PromPtr with_model(const char* model, const Tables& t) {
  image::PromPtr p = load(std::string(ARV_TEST_BINARY_DIR) + "/data/arv.clr");
  Status found = kOk;
  const image::ModelRow* row = image::MTAB_lookup(t.models.get(), model, found);
  EXPECT_EQ(found, image::kMtabFound) << model;
  radio::IdentStore store{p.get(), image::kIdentBase, image::kIdentSize,
                          image::PROM_ptr(p.get(), image::kIdentBase)};
  radio::IdentRecord record;
  radio::RD_decode(record, store);
  radio::RD_from_model(record, *row);
  radio::RD_encode(store, record);
  return p;
}

inline image::PromPtr copy_of(const image::Prom& p) {
  image::PromPtr c = erased_image();
  Status st = kOk;
  image::PROM_dup(c.get(), &p, st);
  return c;
}

inline radio::Band band_of(const image::Prom& p, const Tables& t) {
  radio::IdentStore store{const_cast<image::Prom*>(&p), image::kIdentBase, image::kIdentSize,
                          const_cast<std::uint8_t*>(image::PROM_ptr(&p, image::kIdentBase))};
  radio::IdentRecord record;
  radio::RD_decode(record, store);
  return radio::band_of(record, t.models.get());
}

inline channels::ChannelStore store_of(image::Prom& p) {
  return {&p,
          image::kChannelBase,
          image::kCheckBase,
          static_cast<std::uint16_t>(image::kChannelCount * image::kChannelSize),
          image::PROM_ptr(&p, image::kChannelBase),
          image::PROM_ptr(&p, image::kCheckBase)};
}

inline channels::ChannelTable table_of(image::Prom& p) {
  channels::ChannelTable table(image::kChannelCount);
  channels::CH_decode(table, store_of(p), image::kChannelCount);
  return table;
}

// The same image with its channels erased, as an encode of erased records writes them (all
// 0xFF, check bytes 0xE6): every channel, or with `defined_only` those whose receive frequency
// is programmed. Identification, groups and lists as they were.
inline image::PromPtr without_channels(const image::Prom& p, bool defined_only = false) {
  image::PromPtr c = copy_of(p);
  image::PromPtr erased_records = erased_image();
  const channels::ChannelEntry erased = table_of(*erased_records)[0];
  channels::ChannelTable table = table_of(*c);
  for (channels::ChannelEntry& e : table) {
    if (!defined_only || channels::CH_defined(e)) e = erased;
  }
  channels::ChannelStore store = store_of(*c);
  channels::CH_encode(store, table, image::kChannelCount);
  return c;
}

inline channels::ChannelFields fields_of(image::Prom& p, int n, const Tables& t) {
  channels::ChannelTable table = table_of(p);
  channels::ChannelFields f;
  channels::CH_to_fld(f, table[static_cast<std::size_t>(n - 1)], t.ctcss.get(), band_of(p, t));
  return f;
}

inline bool same_bytes(const image::Prom& a, const image::Prom& b) {
  return a.bytes == b.bytes;
}

// The first address at which two images differ, for a failure's message; -1 when none.
inline int first_difference(const image::Prom& a, const image::Prom& b) {
  for (std::size_t i = 0; i < a.bytes.size(); ++i)
    if (a.bytes[i] != b.bytes[i]) return static_cast<int>(i);
  return -1;
}

inline std::string messages_of(const csv::Imported& r) {
  std::string out;
  for (const csv::Message& m : r.messages) out += m.text + "\n";
  return out;
}

inline bool has_message(const csv::Imported& r, const std::string& text) {
  for (const csv::Message& m : r.messages)
    if (m.text == text) return true;
  return false;
}

}  // namespace sheet_test
