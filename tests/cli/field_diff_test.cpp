// Differences between two configurations as fields: one table row per kind of field, each a
// change made through the codecs the way an editor would make it.
#include "cli/field_diff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "channels/channel_codec.h"
#include "groups/list_codec.h"
#include "image/address_map.h"
#include "image/record_file.h"
#include "radio/ident_codec.h"
#include "radio/ident_state.h"

namespace {

struct Tables {
  Tables() {
    Status st = kOk;
    models = image::MTAB_init(st);
    ctcss = channels::CT_init(st);
  }
  image::ModelTablePtr models;
  channels::CtcssTablePtr ctcss;
};

const base::Reporter kFail = [](std::string_view m, std::string_view t) {
  ADD_FAILURE() << m << " " << t;
};

// The shipped defaults with a model number the table knows.
image::PromPtr base_image() {
  Status st = kOk;
  image::PromPtr p = image::PROM_creat(image::kImageSize, image::kImageFill, st);
  image::PR1_lff(p.get(), (std::string(ARV_TEST_BINARY_DIR) + "/data/arv.clr").c_str(), st);
  EXPECT_EQ(st, kOk);
  // The block filled from the model's row, as the identification form does.
  Status found = kOk;
  image::ModelTablePtr models = image::MTAB_init(st);
  const image::ModelRow* row = image::MTAB_lookup(models.get(), "47-3101A", found);
  EXPECT_EQ(found, image::kMtabFound);
  radio::IdentStorePtr s;
  radio::IdentRecordPtr r;
  radio::IdentFieldsPtr f;
  EXPECT_TRUE(radio::RD_creat(p.get(), s, r, f, kFail));
  radio::RD_from_model(*r, *row);
  radio::RD_encode(*s, *r);
  return p;
}

image::PromPtr copy_of(const image::Prom* p) {
  Status st = kOk;
  image::PromPtr c = image::PROM_creat(p->size, p->fill, st);
  image::PROM_dup(c.get(), p, st);
  return c;
}

using Edit = std::function<void(image::Prom*, Tables&)>;

// Channel `n`'s fields changed by `change`, written back as the channel form does.
Edit channel_edit(int n, std::function<void(channels::ChannelFields&)> change) {
  return [n, change](image::Prom* p, Tables& t) {
    radio::IdentStorePtr s;
    radio::IdentRecordPtr r;
    radio::IdentFieldsPtr f;
    ASSERT_TRUE(radio::RD_creat(p, s, r, f, kFail));
    radio::RD_reset();
    radio::RD_apply(*r, t.models.get());
    const radio::Band band = radio::RD_band();
    radio::RD_reset();
    channels::ChannelStorePtr store;
    channels::ChannelTablePtr table;
    channels::ChannelFieldsPtr fields;
    ASSERT_TRUE(channels::CH_creat(p, image::kChannelBase, image::kCheckBase, image::kChannelCount,
                                   t.ctcss.get(), band, store, table, fields, kFail));
    channels::CH_to_fld(*fields, (*table)[n - 1], t.ctcss.get(), band);
    change(*fields);
    channels::CH_from_fld((*table)[n - 1], *fields, t.ctcss.get(), band);
    channels::CH_encode(*store, *table, image::kChannelCount);
  };
}

Edit rx_frequency(int n, std::int32_t f) {
  return channel_edit(n, [f](channels::ChannelFields& c) {
    c.rx.programmed = true;
    c.rx.frequency = f;
  });
}

Edit group_list(int g, std::vector<std::int16_t> channels_in_list) {
  return [g, channels_in_list](image::Prom* p, Tables&) {
    groups::ListStorePtr store;
    groups::PoolTablePtr pool;
    groups::GroupListsPtr lists;
    ASSERT_TRUE(groups::GS_creat(p, store, pool, lists, kFail));
    for (auto& cell : lists->cells[g - 1]) cell = 0;
    for (std::size_t i = 0; i < channels_in_list.size(); ++i) {
      lists->cells[g - 1][i] = channels_in_list[i];
    }
    groups::GS_pack(*pool, *lists);
    groups::GS_encode(*store, *pool);
  };
}

Edit ident_edit(std::function<void(radio::IdentRecord&)> change) {
  return [change](image::Prom* p, Tables&) {
    radio::IdentStorePtr s;
    radio::IdentRecordPtr r;
    radio::IdentFieldsPtr f;
    ASSERT_TRUE(radio::RD_creat(p, s, r, f, kFail));
    change(*r);
    radio::RD_encode(*s, *r);
  };
}

Edit poke(std::uint16_t address, std::uint8_t value) {
  return [address, value](image::Prom* p, Tables&) { p->bytes[address] = value; };
}

TEST(FieldDiff, EachKindOfFieldIsNamedWithBothValues) {
  struct Case {
    const char* name;
    Edit common;  // applied to both images first
    Edit change;  // applied to the second only
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a channel's frequency",
       rx_frequency(12, 1514000),
       rx_frequency(12, 1514125),
       {"channel 12 receive frequency: 151.4000 -> 151.4125"}},
      {"a channel defined",
       {},
       rx_frequency(7, 1520000),
       {"channel 7 receive frequency: not programmed -> 152.0000"}},
      {"a group's channel list",
       group_list(3, {1, 2, 5}),
       group_list(3, {1, 2, 6}),
       {"group 3 channel list: 1 2 5 -> 1 2 6"}},
      {"an option",
       ident_edit([](radio::IdentRecord& r) { r.beep[0] = radio::kBeepHigh; }),
       ident_edit([](radio::IdentRecord& r) { r.beep[0] = radio::kBeepSilent; }),
       {"option Beep Volume Message Detected: High Volume -> Silent"}},
      {"an identification text",
       {},
       ident_edit([](radio::IdentRecord& r) { std::memcpy(r.serial, "SN 0043         ", 16); }),
       {"identification Serial Number: \"\" -> \"SN 0043\""}},
      {"a spare byte no field explains",
       poke(0x1900, 0x12),
       poke(0x1900, 0x34),
       {"byte 1900: 12 -> 34"}},
      {"a check byte alone", {}, poke(image::check_address(5), 0x00), {"byte 1EC0: E6 -> 00"}},
  };
  Tables t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    image::PromPtr a = base_image();
    if (c.common) c.common(a.get(), t);
    image::PromPtr b = copy_of(a.get());
    c.change(b.get(), t);
    EXPECT_EQ(cli::field_differences(a.get(), b.get(), t.models.get(), t.ctcss.get()), c.lines);
    EXPECT_TRUE(cli::field_differences(a.get(), a.get(), t.models.get(), t.ctcss.get()).empty());
  }
}

TEST(FieldDiff, SeveralChangesComeInImageOrderAndBothWays) {
  Tables t;
  image::PromPtr a = base_image();
  image::PromPtr b = copy_of(a.get());
  rx_frequency(2, 1515000)(b.get(), t);
  group_list(1, {2})(b.get(), t);
  poke(0x1FFD, 0x00)(b.get(), t);
  const std::vector<std::string> forth =
      cli::field_differences(a.get(), b.get(), t.models.get(), t.ctcss.get());
  const std::vector<std::string> back =
      cli::field_differences(b.get(), a.get(), t.models.get(), t.ctcss.get());
  ASSERT_EQ(forth.size(), 3u);
  EXPECT_EQ(forth[0], "channel 2 receive frequency: not programmed -> 151.5000");
  EXPECT_EQ(forth[1], "group 1 channel list: (none) -> 2");
  EXPECT_EQ(forth[2], "byte 1FFD: FF -> 00");
  EXPECT_EQ(back[0], "channel 2 receive frequency: 151.5000 -> not programmed");
}

}  // namespace
