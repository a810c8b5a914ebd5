/*
 * Two tests check the demonstration image from opposite ends: one rebuilds it and compares the
 * text with the shipped file, the other loads the shipped file and decodes it. Both start from the
 * image configuration() returns and give the codecs a silent dialog, so that a message from a
 * codec is itself a failure. The second test decodes in a fixed order: the channel checks need the
 * model row for step and offsets, and the group checks need the decoded channel table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "channels/channel_codec.h"
#include "channels/ctcss.h"
#include "demo_image.h"
#include "groups/group_codec.h"
#include "groups/list_codec.h"
#include "image/address_map.h"
#include "image/model_table.h"
#include "image/record_file.h"
#include "radio/ident_codec.h"
#include "temp_dir.h"
#include "tests/dialog/recording_dialog.h"

namespace {

const std::string kShipped = std::string(ARV_TEST_SOURCE_DIR) + "/data/demo.hex";

// Prepares the image with the same two calls as main of arv_make_demo; the file texts can be
// compared only if both images start out alike.
image::PromPtr configuration() {
  Status st = 0xFFFF;
  image::PromPtr p = image::PROM_creat(image::kImageSize, image::kImageFill, st);
  image::PROM_poke(p.get(), image::kImageFill, image::kImageSize - 1, st);
  return p;
}

// build_demo works from the tables in demo_image.cpp, so a changed channel, group or option there
// fails this test until the file is written again. The text is compared, so a change in how the
// records are laid out counts too.
TEST(DemoFile, ShippedFileIsTheGeneratedOne) {
  testing_files::TempDir dir;
  image::PromPtr p = configuration();
  test_dialog::RecordingDialog no_report = test_dialog::RecordingDialog::silent();
  ASSERT_TRUE(demo::build_demo(p.get(), no_report));
  Status st = 0xFFFF;
  image::PR1_stf(p.get(), dir.file("demo.hex").c_str(), st);
  ASSERT_EQ(st, kOk);
  EXPECT_EQ(testing_files::read_text(kShipped), testing_files::read_text(dir.file("demo.hex")))
      << "regenerate with: arv_make_demo data/demo.hex";
}

// Read back through the codecs, the shipped file is a radio as it would come in from the
// field: a model the table knows, named channels with both kinds of squelch signaling, groups
// that scan them.
TEST(DemoFile, ARadioAsInTheField) {
  image::PromPtr p = configuration();
  Status st = 0xFFFF;
  image::PR1_lff(p.get(), kShipped.c_str(), st);
  ASSERT_EQ(st, kOk);

  test_dialog::RecordingDialog no_report = test_dialog::RecordingDialog::silent();
  radio::IdentStorePtr ident;
  radio::IdentRecordPtr record;
  radio::IdentFieldsPtr ident_fields;
  ASSERT_TRUE(radio::RD_creat(p.get(), ident, record, ident_fields, no_report));
  image::ModelTablePtr models = image::MTAB_init(st);
  // The row gives the step and the offsets for the frequencies worked out below, hence the ASSERT
  // before it is used.
  const image::ModelRow* row = image::MTAB_lookup(models.get(), record->model, st);
  ASSERT_EQ(st, image::kMtabFound) << record->model;
  EXPECT_EQ(std::string(record->model), demo::kModel);
  EXPECT_EQ(row->reference, 125) << "12.5 kHz";
  EXPECT_LT(row->rx_offset, 0) << "UHF, low-side injection";
  EXPECT_EQ(std::string(record->lower_band) + "-" + record->upper_band, "0450-0470");
  EXPECT_FALSE(record->no_names);
  EXPECT_EQ(record->reference_divider, 1024);
  // Fifteen characters, blank padded by set_text to the field's sixteen.
  EXPECT_EQ(std::string(record->serial), "SN 5102B-004173 ");
  EXPECT_EQ(std::string(record->customer), "LAKESIDE UTILITY");
  EXPECT_EQ(std::string(record->date), "03/14/2026 10:20");
  // ident_fields holds the values as a form shows them, record the stored codes: tail code 40
  // comes back as 200 ms.
  EXPECT_EQ(ident_fields->panel_text, "Config 2");
  EXPECT_EQ(ident_fields->ctcss_tail, 200);

  channels::CtcssTablePtr ctcss = channels::CT_init(st);
  channels::ChannelStorePtr store;
  channels::ChannelTablePtr table;
  channels::ChannelFieldsPtr fields;
  const radio::Synthesizer synth{row->reference, row->format == radio::kDualModulusFormat};
  ASSERT_TRUE(channels::CH_creat(
      p.get(), image::kChannelBase, image::kCheckBase, image::kChannelCount, ctcss.get(),
      radio::Band{.synthesizer = synth}, store, table, fields, no_report));
  std::set<std::string> names;
  int defined = 0, ctcss_sides = 0, dcs_sides = 0, inverted = 0, low = 0, bursts = 0;
  int receive_only = 0;
  for (int n = 1; n <= image::kChannelCount; ++n) {
    const channels::ChannelEntry& e = (*table)[std::size_t(n - 1)];
    // The defined channels must fill numbers 1 to 24; a gap shows up here as an undefined n that
    // is not above 24.
    if (!channels::CH_defined(e)) {
      EXPECT_GT(n, demo::kChannels) << "channels 1 to " << demo::kChannels << " in a row";
      continue;
    }
    ++defined;
    EXPECT_TRUE(e.named) << n;
    names.insert(e.name);
    // Undoes the CH_divide of set_side, with the same offset and synthesizer. Frequencies count
    // 100 Hz units: 4532125 is 453.2125 MHz, and 125 divides it (36257 steps of 12.5 kHz).
    const std::int32_t rx = channels::CH_freq(e.rx.divide, row->rx_offset, synth);
    EXPECT_TRUE(rx >= 4500000 && rx <= 4700000) << n << ": " << rx;
    EXPECT_EQ(rx % 125, 0) << n;
    if (e.tx.programmed) {
      const std::int32_t tx = channels::CH_freq(e.tx.divide, row->tx_offset, synth);
      EXPECT_TRUE(tx >= 4500000 && tx <= 4700000) << n << ": " << tx;
    } else {
      ++receive_only;
    }
    for (const channels::ChannelEntry::Side* side : {&e.rx, &e.tx}) {
      if (!side->signaling_on) continue;
      if (side->kind == channels::SignalingKind::Ctcss) {
        CT_by_code(ctcss.get(), side->code, st);
        EXPECT_EQ(st, channels::kCtFound) << n;
        ++ctcss_sides;
      } else {
        ++dcs_sides;
        // On a DCS side code is 1 when inverted and 0 when not, while a CTCSS side keeps its
        // tone's code there. The two sides of SITE 1, dcs(-754), make the 2 expected below.
        inverted += side->code == 1;
      }
    }
    low += !e.normal_power;
    bursts += e.burst_enabled;
  }
  EXPECT_EQ(defined, demo::kChannels);
  EXPECT_EQ(names.size(), std::size_t(demo::kChannels)) << "every name differs";
  EXPECT_GT(ctcss_sides, 0);
  EXPECT_GT(dcs_sides, 0);
  EXPECT_EQ(inverted, 2) << "one channel with an inverted DCS code on both sides";
  EXPECT_GT(low, 0);
  EXPECT_LT(low, defined);
  EXPECT_GT(bursts, 0);
  EXPECT_EQ(receive_only, 1);
  // The frequency halves and check byte of every channel sum to zero.
  for (int n = 1; n <= image::kChannelCount; ++n) {
    // Of bytes 7 and 11 only the low four bits enter the sum. If the six parts add up to 300, the
    // check byte must be 212, as 512 is a multiple of 256. Undefined channels are checked too.
    const std::uint8_t* c = &p->bytes[image::channel_address(n)];
    const unsigned sum = (c[7] & 0x0F) + c[8] + c[9] + (c[11] & 0x0F) + c[12] + c[13] +
                         p->bytes[image::check_address(n)];
    EXPECT_EQ(sum % 256, 0u) << n;
  }

  groups::GroupStorePtr group_store;
  groups::GroupTablePtr group_table;
  groups::GroupFieldsPtr group_fields;
  ASSERT_TRUE(groups::GR_creat(p.get(), group_store, group_table, group_fields, no_report));
  groups::ListStorePtr list_store;
  groups::PoolTablePtr pool;
  groups::GroupListsPtr lists;
  ASSERT_TRUE(groups::GS_creat(p.get(), list_store, pool, lists, no_report));
  for (std::int16_t g = 0; g < groups::kGroups; ++g) {
    const std::uint16_t count = groups::GS_count(*lists, g);
    if (g >= demo::kGroups) {
      EXPECT_EQ(count, 0) << "group " << g + 1;
      continue;
    }
    const groups::GroupEntry& e = (*group_table)[std::size_t(g)];
    EXPECT_NE(std::string(e.name), "  ") << "group " << g + 1;
    ASSERT_GT(count, 1) << "group " << g + 1;
    std::set<int> members;
    for (std::int16_t i = 0; i < count; ++i) {
      const int ch = groups::GS_channel(*lists, g, i);
      EXPECT_TRUE(channels::CH_defined_n(*table, ch)) << "group " << g + 1 << ": " << ch;
      members.insert(ch);
    }
    // Priority codes count from 0 and channel numbers from 1, hence the + 1 below. A code means
    // something only when its present flag is set.
    ASSERT_TRUE(e.pri1_present) << "group " << g + 1;
    EXPECT_TRUE(members.count(e.pri1_code + 1)) << "group " << g + 1 << " scans its priority";
    if (e.pri2_present) {
      EXPECT_TRUE(members.count(e.pri2_code + 1)) << "group " << g + 1;
    }
  }
  // The three lists add up to 24: each demonstration channel is in exactly one group.
  EXPECT_EQ(lists->total, 7 + 8 + 9);
}

}  // namespace
