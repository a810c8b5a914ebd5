// Configurations changed the way an editor changes them, through the codecs: for tests of
// the differences between two of them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "channels/channel_codec.h"
#include "channels/ctcss.h"
#include "groups/list_codec.h"
#include "image/address_map.h"
#include "image/model_table.h"
#include "image/record_file.h"
#include "radio/ident_codec.h"
#include "radio/ident_state.h"
#include "tests/dialog/recording_dialog.h"

namespace edits {

// The model and tone tables that the edits and the comparison look things up in. They are built
// once per test and lent out as raw pointers, so a Tables must outlive the calls that use it.
struct Tables {
  Tables() {
    Status st = kOk;
    models = image::MTAB_init(st);
    ctcss = channels::CT_init(st);
  }
  image::ModelTablePtr models;
  channels::CtcssTablePtr ctcss;
};

// The shipped defaults with a model number the table knows.
inline image::PromPtr base_image() {
  Status st = kOk;
  image::PromPtr p = image::PROM_creat(image::kImageSize, image::kImageFill, st);
  image::PR1_lff(p.get(), (std::string(ARV_TEST_BINARY_DIR) + "/data/arv.clr").c_str(), st);
  EXPECT_EQ(st, kOk);
  // The block filled from the model's row, as the identification form does.
  Status found = kOk;
  image::ModelTablePtr models = image::MTAB_init(st);
  const image::ModelRow* row = image::MTAB_lookup(models.get(), "47-3101A", found);
  // The lookup reports success with its own code, kMtabFound, so it has a status apart from st.
  EXPECT_EQ(found, image::kMtabFound);
  test_dialog::RecordingDialog fail = test_dialog::RecordingDialog::silent();
  radio::IdentStorePtr s;
  radio::IdentRecordPtr r;
  radio::IdentFieldsPtr f;
  EXPECT_TRUE(radio::RD_creat(p.get(), s, r, f, fail));
  radio::RD_from_model(*r, *row);
  // The model's values are only in the record until this writes them into p through the store.
  radio::RD_encode(*s, *r);
  return p;
}

// A separate image of the same size and fill, so a later edit to one leaves the other as it was.
inline image::PromPtr copy_of(const image::Prom* p) {
  Status st = kOk;
  image::PromPtr c = image::PROM_creat(p->size, p->fill, st);
  image::PROM_dup(c.get(), p, st);
  return c;
}

using Edit = std::function<void(image::Prom*, Tables&)>;

// Channel `n`'s fields changed by `change`, written back as the channel form does.
inline Edit channel_edit(int n, std::function<void(channels::ChannelFields&)> change) {
  // Captures by value: the edit is kept in a table and run after channel_edit has returned.
  return [n, change](image::Prom* p, Tables& t) {
    test_dialog::RecordingDialog fail = test_dialog::RecordingDialog::silent();
    radio::IdentStorePtr s;
    radio::IdentRecordPtr r;
    radio::IdentFieldsPtr f;
    // A failed ASSERT leaves only this lambda; the test that called the edit goes on.
    ASSERT_TRUE(radio::RD_creat(p, s, r, f, fail));
    // The band comes from the image's own identification record, so the image needs a model the
    // table knows, as base_image gives it.
    const radio::Band band = radio::band_of(*r, t.models.get());
    channels::ChannelStorePtr store;
    channels::ChannelTablePtr table;
    channels::ChannelFieldsPtr fields;
    ASSERT_TRUE(channels::CH_creat(p, image::kChannelBase, image::kCheckBase, image::kChannelCount,
                                   t.ctcss.get(), band, store, table, fields, fail));
    // Channels count from 1 and the table from 0: channel 12 is element 11. n must lie between 1
    // and kChannelCount.
    channels::CH_to_fld(*fields, (*table)[n - 1], t.ctcss.get(), band);
    change(*fields);
    channels::CH_from_fld((*table)[n - 1], *fields, t.ctcss.get(), band);
    // Encodes the whole table, not just channel n, so the other channels must come through
    // decoding and encoding unchanged.
    channels::CH_encode(*store, *table, image::kChannelCount);
  };
}

// f counts units of 100 Hz: 1514125 is 151.4125 MHz. Setting programmed as well lets the edit
// define a channel that was empty.
inline Edit rx_frequency(int n, std::int32_t f) {
  return channel_edit(n, [f](channels::ChannelFields& c) {
    c.rx.programmed = true;
    c.rx.frequency = f;
  });
}

inline Edit group_list(int g, std::vector<std::int16_t> channels_in_list) {
  return [g, channels_in_list](image::Prom* p, Tables&) {
    test_dialog::RecordingDialog fail = test_dialog::RecordingDialog::silent();
    groups::ListStorePtr store;
    groups::PoolTablePtr pool;
    groups::GroupListsPtr lists;
    ASSERT_TRUE(groups::GS_creat(p, store, pool, lists, fail));
    // Zero marks an empty cell. Clearing the row first keeps the tail of a longer old list from
    // surviving behind a shorter new one.
    for (auto& cell : lists->cells[g - 1]) cell = 0;
    for (std::size_t i = 0; i < channels_in_list.size(); ++i) {
      lists->cells[g - 1][i] = channels_in_list[i];
    }
    // GS_encode takes only the pool, so the lists have to be packed into it first or the change
    // would not reach the image.
    groups::GS_pack(*pool, *lists);
    groups::GS_encode(*store, *pool);
  };
}

// The change works on the decoded record itself, not on the form's fields, so texts must be given
// at full width, padded with blanks.
inline Edit ident_edit(std::function<void(radio::IdentRecord&)> change) {
  return [change](image::Prom* p, Tables&) {
    test_dialog::RecordingDialog fail = test_dialog::RecordingDialog::silent();
    radio::IdentStorePtr s;
    radio::IdentRecordPtr r;
    radio::IdentFieldsPtr f;
    ASSERT_TRUE(radio::RD_creat(p, s, r, f, fail));
    change(*r);
    radio::RD_encode(*s, *r);
  };
}

// Writes the byte past the codecs and touches nothing else, so a check byte or a spare byte can be
// changed alone.
inline Edit poke(std::uint16_t address, std::uint8_t value) {
  return [address, value](image::Prom* p, Tables&) { p->bytes[address] = value; };
}

}  // namespace edits
