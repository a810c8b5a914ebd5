/*
 * Checks the conversion of group data between the raw records of a PROM image, the table of
 * decoded entries and the fields of the group form. GR_creat builds the store, table and form
 * fields from the image. GR_from_fld and GR_encode then carry values towards the bytes, and
 * GR_decode and GR_to_fld carry them back. Raw bytes have to be in place before create(), because
 * the entries are decoded at that point. The tests compare exact bytes as well as returned fields,
 * so an error that cancels out over a round trip still shows.
 */
#include "groups/group_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/layout.h"
#include "image/address_map.h"
#include "tests/channels/alloc_failure.h"
#include "tests/dialog/recording_dialog.h"

namespace groups {
namespace {

class GroupCodec : public ::testing::Test {
 protected:
  // The image is made afresh for each test and filled with kImageFill, which the codec reads as
  // erased records, so no group data carries over between tests.
  void SetUp() override {
    Status st;
    prom_ = image::PROM_creat(image::kImageSize, image::kImageFill, st);
  }
  // Groups count from 1. The pointer goes straight into the image, so a write here changes what
  // the next decode sees, and bytes written by GR_encode can be read back through it.
  std::uint8_t* record(int group) {
    return image::PROM_ptr(prom_.get(), image::group_address(group));
  }
  // May be called repeatedly within a test: after raw bytes change, another call rebuilds the
  // table and fields from the image.
  void create() {
    test_dialog::RecordingDialog quiet = test_dialog::RecordingDialog::silent();
    ASSERT_TRUE(GR_creat(prom_.get(), store_, table_, fields_, quiet));
  }
  // Fields -> entry -> record -> entry -> fields, through group `group`.
  GroupFields round_trip(const GroupFields& in, int group = 1) {
    // The entry is updated in place, not built from nothing, so data the form cannot show, such as
    // the code of an absent priority channel, stays in it.
    GR_from_fld((*table_)[group - 1], in);
    GR_encode(*store_, *table_);
    // Decoding over the same table makes the returned fields come from the image bytes and not
    // from the entry filled above.
    GR_decode(*table_, *store_);
    GroupFields out;
    GR_to_fld(out, (*table_)[group - 1]);
    return out;
  }

  // Owns the image, while GR_creat gets a bare pointer to it. Declared first, it is destroyed
  // last, after the store that writes into it.
  image::PromPtr prom_;
  GroupStorePtr store_;
  // Indexed from 0, so group 16 is entry 15.
  GroupTablePtr table_;
  // Holds the form values of group 1 after create().
  GroupFieldsPtr fields_;
};

// The defaults are mostly what all-one codes decode to: time-out code 8191 gives (8191 + 1) * 5 =
// 40960 tenths of a second, and interval A code 255 gives (255 + 1) * 25 = 6400 hundredths of a
// millisecond. The holds differ: code 255 is out of range and reads 25.
TEST_F(GroupCodec, ErasedRecordReadsAsTheDefaultsAndIsWrittenBackAsErased) {
  record(16)[0x02] = 0x12;  // bytes never read nor written keep their value
  // Distinct values make a moved or overwritten tail byte show up in the comparison below.
  for (int i = 0x19; i < 0x20; ++i) record(16)[i] = static_cast<std::uint8_t>(i);
  create();
  GroupFields f;
  GR_to_fld(f, (*table_)[15]);
  EXPECT_EQ(f.name, "  ");
  EXPECT_FALSE(f.pri1_present);
  EXPECT_EQ(f.priority1, 0);
  EXPECT_FALSE(f.pri2_present);
  EXPECT_EQ(f.priority2, 0);
  EXPECT_EQ(f.busy_text, "None");
  EXPECT_EQ(f.time_out, 40960);   // 4096.0 s, code 8191
  EXPECT_EQ(f.interval_a, 6400);  // 64.00 ms
  EXPECT_EQ(f.interval_b_dcs, 15);
  EXPECT_EQ(f.interval_b_ctcss, 15);
  EXPECT_EQ(f.rx_hold, 25);
  EXPECT_EQ(f.tx_hold, 25);
  EXPECT_EQ(f.unkey_delay, 1280);
  EXPECT_EQ(f.sampling_rate, 31);
  EXPECT_EQ(f.sampling_ratio, 8);
  EXPECT_FALSE(f.hold_when_busy);
  EXPECT_TRUE(f.busy_if_decoded);
  EXPECT_TRUE(f.tx_on_priority);
  EXPECT_FALSE(f.clear_at_power_off);
  EXPECT_FALSE(f.clear_at_scan_off);
  EXPECT_FALSE(f.ptt_ani || f.ani_transpond || f.ani_on_mon || f.ani_in_use);
  EXPECT_EQ(f.format_text, "None");
  EXPECT_EQ(f.ani_rate, 60);
  EXPECT_EQ(f.ani_repetitions, 1);
  EXPECT_EQ(f.ani_delay, 140);
  EXPECT_EQ(f.ani_interval, 20);
  EXPECT_EQ(f.id_code, "          ");
  EXPECT_EQ(*fields_, f) << "group 1 is erased too and already in the fields";

  // Nothing was edited, so encoding has to turn the defaults back into 0xFF bytes and not store
  // them as explicit settings.
  GR_encode(*store_, *table_);
  for (int i = 0; i < 0x20; ++i) {
    const std::uint8_t want = i == 0x02 ? 0x12 : i >= 0x19 ? i : 0xFF;
    EXPECT_EQ(record(16)[i], want) << "offset " << i;
  }
  // Pins the end of the last record: group 16 starts at 0x15E0 and is 0x20 bytes long.
  EXPECT_EQ(image::group_address(16) + 0x1F, 0x15FF);
}

// Every value the group form accepts survives the way to the image and back, except an
// un-key delay of 5 ms and a time-out timer under 30 s, which become 0.
TEST_F(GroupCodec, FormValuesSurviveTheImage) {
  create();
  struct Range {
    const char* what;
    std::function<void(GroupFields&, int)> set;
    std::function<int(const GroupFields&)> get;
    // Both ends are tested. The units are those of the field, so 18300 for the time-out timer is
    // 1830.0 s and 6400 for interval A is 64.00 ms.
    int first, last, step;
    std::function<int(int)> expected;  // what comes back
  };
  auto same = [](int v) { return v; };
  const Range ranges[] = {
      {"time-out timer", [](GroupFields& f, int v) { f.time_out = v; },
       [](const GroupFields& f) { return f.time_out; }, 0, 18300, 5,
       [](int v) { return v < 300 ? 0 : v; }},
      {"interval A", [](GroupFields& f, int v) { f.interval_a = v; },
       [](const GroupFields& f) { return f.interval_a; }, 300, 6400, 25, same},
      {"interval B DCS", [](GroupFields& f, int v) { f.interval_b_dcs = v; },
       [](const GroupFields& f) { return f.interval_b_dcs; }, 0, 15, 1, same},
      {"interval B CTCSS",
       [](GroupFields& f, int v) { f.interval_b_ctcss = static_cast<std::int16_t>(v); },
       [](const GroupFields& f) { return int{f.interval_b_ctcss}; }, 0, 15, 1, same},
      {"RX scan hold", [](GroupFields& f, int v) { f.rx_hold = v; },
       [](const GroupFields& f) { return f.rx_hold; }, 0, 100, 5, same},
      {"TX scan hold", [](GroupFields& f, int v) { f.tx_hold = v; },
       [](const GroupFields& f) { return f.tx_hold; }, 0, 100, 5, same},
      {"un-key delay", [](GroupFields& f, int v) { f.unkey_delay = static_cast<std::int16_t>(v); },
       [](const GroupFields& f) { return int{f.unkey_delay}; }, 0, 320, 5,
       [](int v) { return v == 5 ? 0 : v; }},
      {"sampling rate", [](GroupFields& f, int v) { f.sampling_rate = v; },
       [](const GroupFields& f) { return f.sampling_rate; }, 1, 20, 1, same},
      {"sampling ratio",
       [](GroupFields& f, int v) { f.sampling_ratio = static_cast<std::int16_t>(v); },
       [](const GroupFields& f) { return int{f.sampling_ratio}; }, 2, 8, 1, same},
      {"priority channel 1",
       [](GroupFields& f, int v) { f.priority1 = static_cast<std::int16_t>(v); },
       [](const GroupFields& f) { return int{f.priority1}; }, 0, 320, 1, same},
      {"priority channel 2",
       [](GroupFields& f, int v) { f.priority2 = static_cast<std::int16_t>(v); },
       [](const GroupFields& f) { return int{f.priority2}; }, 0, 320, 1, same},
      {"ANI rate", [](GroupFields& f, int v) { f.ani_rate = static_cast<std::int16_t>(v); },
       [](const GroupFields& f) { return int{f.ani_rate}; }, 20, 100, 20, same},
      {"ANI repetitions",
       [](GroupFields& f, int v) { f.ani_repetitions = static_cast<std::int16_t>(v); },
       [](const GroupFields& f) { return int{f.ani_repetitions}; }, 1, 9, 1, same},
      {"ANI delay", [](GroupFields& f, int v) { f.ani_delay = static_cast<std::int16_t>(v); },
       [](const GroupFields& f) { return int{f.ani_delay}; }, 0, 300, 20, same},
      {"ANI interval", [](GroupFields& f, int v) { f.ani_interval = static_cast<std::int16_t>(v); },
       [](const GroupFields& f) { return int{f.ani_interval}; }, 0, 35, 5, same},
  };
  GroupFields base = *fields_;
  base.ptt_ani = true;  // ANI timing is kept only while ANI is in use
  for (const Range& r : ranges) {
    for (int v = r.first; v <= r.last; v += r.step) {
      // Starting again from base keeps the other fields at their defaults, so a failure points to
      // the one value being swept.
      GroupFields in = base;
      r.set(in, v);
      // Group 9 is used so that the path through a record other than the first is covered too.
      ASSERT_EQ(r.get(round_trip(in, 9)), r.expected(v)) << r.what << " " << v;
    }
  }
}

// Most codes are the value in steps, less one: 300 tenths of a second in steps of 5 is 60, stored
// as 59. Byte 0x07 is shared, with the busy code in its top three bits and the high five bits of
// the 13-bit time-out code below. For 3659, or 0xE4B, that gives 0xE0 | 0x0E there and 0x4B in
// byte 0x08.
TEST_F(GroupCodec, CodesOfEdgeValues) {
  struct Case {
    const char* what;
    std::function<void(GroupFields&)> set;
    int offset;  // record byte to look at
    std::uint8_t byte;
  } cases[] = {
      {"30.0 s is time-out code 59", [](GroupFields& f) { f.time_out = 300; }, 0x08, 59},
      {"29.5 s is code 0", [](GroupFields& f) { f.time_out = 295; }, 0x08, 0},
      {"1830.0 s is code 3659 (low byte)", [](GroupFields& f) { f.time_out = 18300; }, 0x08,
       3659 & 0xFF},
      {"1830.0 s is code 3659 (high bits)", [](GroupFields& f) { f.time_out = 18300; }, 0x07,
       0xE0 | 3659 >> 8},
      {"un-key 5 ms is code 0", [](GroupFields& f) { f.unkey_delay = 5; }, 0x0D, 0},
      {"un-key 10 ms is code 1", [](GroupFields& f) { f.unkey_delay = 10; }, 0x0D, 1},
      {"interval A 3.12 ms is the nearer 3.00 (code 11)",
       [](GroupFields& f) { f.interval_a = 312; }, 0x09, 11},
      {"interval A 3.13 ms is the nearer 3.25 (code 12)",
       [](GroupFields& f) { f.interval_a = 313; }, 0x09, 12},
      {"RX hold 0.5 s is code 9", [](GroupFields& f) { f.rx_hold = 5; }, 0x0B, 9},
      {"TX hold 10.0 s is code 199", [](GroupFields& f) { f.tx_hold = 100; }, 0x0C, 199},
      {"Special is busy code 6", [](GroupFields& f) { f.busy_text = "Special"; }, 0x07, 0xC0},
      {"Signaling is busy code 5", [](GroupFields& f) { f.busy_text = "Signaling"; }, 0x07, 0xA0},
      {"NSQ is busy code 4", [](GroupFields& f) { f.busy_text = "NSQ"; }, 0x07, 0x80},
      {"any other second character is 7", [](GroupFields& f) { f.busy_text = "Nx"; }, 0x07, 0xE0},
      {"rate 1.5 s ratio 4", [](GroupFields& f) { f.sampling_rate = 15, f.sampling_ratio = 4; },
       0x0E, 15 << 3 | 3},
      {"priority channel 5", [](GroupFields& f) { f.priority1 = 5; }, 0x04, 0x04},
      {"priority channel 320 (high byte)", [](GroupFields& f) { f.priority2 = 320; }, 0x05, 0x01},
      {"priority channel 320 (low byte)", [](GroupFields& f) { f.priority2 = 320; }, 0x06, 0x3F},
  };
  create();
  for (const Case& c : cases) {
    GroupFields in = *fields_;
    // Time-out code 0 clears the low five bits of byte 0x07, so the busy cases can compare the
    // whole byte: code 6 gives 6 << 5 = 0xC0.
    in.time_out = 0;
    c.set(in);
    GR_from_fld((*table_)[0], in);
    // No decode follows, because these cases check only the stored bytes.
    GR_encode(*store_, *table_);
    EXPECT_EQ(record(1)[c.offset], c.byte) << c.what;
  }
}

// Codes 5 to 199 read as (code + 1) / 2 tenths of a second, so 5 gives 3 and 199 gives 100. Code 0
// means no hold, and the codes tested outside these read as the default 25.
TEST_F(GroupCodec, HoldCodesOutsideTheFormRangeRead25) {
  struct Case {
    std::uint8_t code;
    std::int32_t shown;
  } cases[] = {{0, 0}, {3, 25}, {4, 25}, {5, 3}, {199, 100}, {200, 25}, {255, 25}};
  for (const Case& c : cases) {
    record(1)[0x0B] = c.code;
    create();
    EXPECT_EQ(fields_->rx_hold, c.shown) << int{c.code};
  }
}

// Some flags are stored inverted. In byte 0x0F, hold-when-busy clears bit 7, clear-at-power-off
// bit 4 and clear-at-scan-off bit 3, while the other two flags set bits 6 and 5. In byte 0x10, bit
// 7 is 0 while any ANI flag is on, and bits 6, 5 and 4 are 0 for PTT, transpond and MON. The low
// four bits hold the format: 1 for DTMF, 0 for 2805, 15 for None. MON with DTMF is therefore 0x61.
TEST_F(GroupCodec, ScanAndAniFlagPolarities) {
  struct Case {
    const char* what;
    bool hold, decoded, tx_pri, power_off, scan_off;
    bool ptt, transpond, mon;
    const char* format;
    std::uint8_t byte_0f, byte_10;
  } cases[] = {
      {"all yes, DTMF", true, true, true, true, true, true, true, true, "DTMF", 0x67, 0x01},
      {"all no, no format", false, false, false, false, false, false, false, false, "None", 0x9F,
       0xFF},
      {"hold when busy only, PTT ANI, 2805", true, false, false, false, false, true, false, false,
       "2805", 0x1F, 0x30},
      {"clear at scan off only, MON ANI", false, false, false, false, true, false, false, true,
       "DTMF", 0x97, 0x61},
  };
  create();
  for (const Case& c : cases) {
    GroupFields in = *fields_;
    in.hold_when_busy = c.hold;
    in.busy_if_decoded = c.decoded;
    in.tx_on_priority = c.tx_pri;
    in.clear_at_power_off = c.power_off;
    in.clear_at_scan_off = c.scan_off;
    in.ptt_ani = c.ptt;
    in.ani_transpond = c.transpond;
    in.ani_on_mon = c.mon;
    in.format_text = c.format;
    const GroupFields out = round_trip(in);
    EXPECT_EQ(record(1)[0x0F], c.byte_0f) << c.what;
    EXPECT_EQ(record(1)[0x10], c.byte_10) << c.what;
    EXPECT_EQ(out.hold_when_busy, c.hold) << c.what;
    EXPECT_EQ(out.busy_if_decoded, c.decoded) << c.what;
    EXPECT_EQ(out.tx_on_priority, c.tx_pri) << c.what;
    EXPECT_EQ(out.clear_at_power_off, c.power_off) << c.what;
    EXPECT_EQ(out.clear_at_scan_off, c.scan_off) << c.what;
    // This field is not set by the case: it comes back as the OR of the three ANI flags.
    EXPECT_EQ(out.ani_in_use, c.ptt || c.transpond || c.mon) << c.what;
    EXPECT_EQ(out.format_text, c.format) << c.what;
  }
}

// The timing is packed as four-bit codes: 100 / 20 = 5 and 9 repetitions make 0x59, 300 / 20 = 15
// and 35 / 5 = 7 make 0xF7. Code 15 is thus a real delay of 300 while ANI is on, yet reads as the
// default 140 when it is off.
TEST_F(GroupCodec, AniTimingIsDroppedWhenNoAniIsEnabled) {
  create();
  GroupFields in = *fields_;
  in.ptt_ani = true;
  in.ani_rate = 100, in.ani_repetitions = 9, in.ani_delay = 300, in.ani_interval = 35;
  GroupFields out = round_trip(in);
  EXPECT_EQ(record(1)[0x11], 0x59);
  EXPECT_EQ(record(1)[0x12], 0xF7);
  EXPECT_EQ(out.ani_rate, 100);
  EXPECT_EQ(out.ani_interval, 35);
  // The other timing fields still hold 100, 9, 300 and 35, so the 0xFF bytes below must come from
  // the cleared flag alone.
  out.ptt_ani = false;
  const GroupFields off = round_trip(out);
  EXPECT_EQ(record(1)[0x11], 0xFF);
  EXPECT_EQ(record(1)[0x12], 0xFF);
  EXPECT_EQ(off.ani_rate, 60);
  EXPECT_EQ(off.ani_repetitions, 1);
  EXPECT_EQ(off.ani_delay, 140);
  EXPECT_EQ(off.ani_interval, 20);
}

// The first byte is the length, and digits follow two to a byte, high half first. 1 to 9 stand for
// themselves, 0 is A, * is B, # is C, letters A to C are D to F, and D is 0. Unused halves are F,
// the same as the letter C, so only the length tells them apart: BCD is stored as 3, 0xEF, 0x0F.
// Text ends at the first character that is no digit, and reading pads to ten characters.
TEST_F(GroupCodec, IdCodes) {
  struct Case {
    const char* text;
    std::array<std::uint8_t, 6> bytes;  // 0x13-0x18
    const char* back;
  } cases[] = {
      {"12*#", {4, 0x12, 0xBC, 0xFF, 0xFF, 0xFF}, "12*#      "},
      {"0A", {2, 0xAD, 0xFF, 0xFF, 0xFF, 0xFF}, "0A        "},
      {"12 34", {2, 0x12, 0xFF, 0xFF, 0xFF, 0xFF}, "12        "},
      {"BCD", {3, 0xEF, 0x0F, 0xFF, 0xFF, 0xFF}, "BCD       "},
      {"1234567890", {10, 0x12, 0x34, 0x56, 0x78, 0x9A}, "1234567890"},
      {"a1", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "          "},  // lower case ends it
      {"", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "          "},
      {"          ", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "          "},
  };
  create();
  for (const Case& c : cases) {
    GroupFields in = *fields_;
    in.id_code = c.text;
    const GroupFields out = round_trip(in);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(record(1)[0x13 + i], c.bytes[i]) << c.text << " " << i;
    EXPECT_EQ(out.id_code, c.back) << c.text;
  }
}

// Reading and writing back need not reproduce the bytes: a blank name is stored as erased, and a
// name cut short by 0x00 is padded with a space.
TEST_F(GroupCodec, Names) {
  struct Case {
    const char* what;
    std::array<std::uint8_t, 2> image;
    const char* read;
    std::array<std::uint8_t, 2> written;  // unchanged fields written back
  } cases[] = {
      {"two letters", {'A', 'B'}, "AB", {'A', 'B'}},
      {"erased", {0xFF, 0xFF}, "  ", {0xFF, 0xFF}},
      {"two spaces are no name", {' ', ' '}, "  ", {0xFF, 0xFF}},
      {"bit-7 characters read as spaces", {'A', 0xC1}, "A ", {'A', ' '}},
      {"one letter ended by 0x00", {'Q', 0x00}, "Q", {'Q', ' '}},
  };
  for (const Case& c : cases) {
    record(3)[0] = c.image[0];
    record(3)[1] = c.image[1];
    // Reloads the table, since the name bytes were changed directly in the image.
    create();
    GroupFields f;
    GR_to_fld(f, (*table_)[2]);
    EXPECT_EQ(f.name, c.read) << c.what;
    GR_from_fld((*table_)[2], f);
    GR_encode(*store_, *table_);
    EXPECT_EQ(record(3)[0], c.written[0]) << c.what;
    EXPECT_EQ(record(3)[1], c.written[1]) << c.what;
  }
}

// A channel code is the channel number less one, so 5 would be channel 6 if the high bits were
// clear. The form shows 0 for an absent channel, and writing that back must not replace the stored
// word.
TEST_F(GroupCodec, AbsentPriorityChannelKeepsItsCode) {
  base::put16(record(2) + 3, 0xFE05);  // bits 15-9 not all 0: absent, code 5 kept
  create();
  GroupFields f;
  GR_to_fld(f, (*table_)[1]);
  EXPECT_FALSE(f.pri1_present);
  EXPECT_EQ(f.priority1, 0);
  GR_from_fld((*table_)[1], f);
  GR_encode(*store_, *table_);
  EXPECT_EQ(base::get16(record(2) + 3), 0xFE05);
}

TEST_F(GroupCodec, CreatorReportsEachFailingStepAndKeepsNothing) {
  // One trace is expected for each of the three creation steps, in order. The second callback
  // states the rule after a failure: the store, table and fields must all be empty, even where an
  // earlier step had succeeded.
  const std::vector<std::string> seen = test_support::creator_failure_traces(
      [&](base::Dialog& dialog) { return GR_creat(prom_.get(), store_, table_, fields_, dialog); },
      [&] { return !store_ && !table_ && !fields_; });
  EXPECT_EQ(seen, (std::vector<std::string>{"GR_creat(0001)", "GR_creat_data(0001)",
                                            "GR_creat_fld(0001)"}));
  GR_free_fld(fields_);
  GR_free_data(table_);
  GR_free(store_);
  // The repeated call requires that GR_free accept a store that has already been released.
  GR_free(store_);
}

// Over random images: GR_encode writes bytes 0x00-0x01 and 0x03-0x18 of each record and
// nothing else; a second round trip changes nothing; entries keep every value that carries
// meaning (a blank name, the ANI timing while ANI is off and a missing id code are normalised).
TEST_F(GroupCodec, RandomImagesRoundTrip) {
  // A fixed seed gives the same images on each run, so a reported round can be reproduced.
  std::mt19937 random(5150);
  // Works on a copy and brings an entry to the form that encoding leaves behind, so that two
  // entries can be compared by what they mean.
  auto meaning = [](GroupEntry e) {
    // An empty name counts as blank too, because the loop stops at the terminator before clearing
    // the flag.
    bool blank = true;
    for (int i = 0; i < 2 && e.name[i] != '\0'; ++i)
      blank = blank && (e.name[i] == ' ' || e.name[i] == '\t');
    if (blank) std::memcpy(e.name, "  ", 3);
    if (!e.ani_in_use)
      e.ani_rate_code = e.ani_repetitions = e.ani_delay_code = e.ani_interval_code = 15;
    // A length outside 1 to 10 means no id code, whatever the digits hold, so both are set to what
    // an erased record decodes to.
    if (e.id_length < 1 || e.id_length > 10) {
      e.id_length = 0xFF;
      e.id_digits.fill(0xF);
    }
    return e;
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<std::uint8_t> before(image::kImageSize);
    for (auto& b : before) b = static_cast<std::uint8_t>(random());
    // Stepping back from group 1 by kGroupBase gives the start of the image, so the random bytes
    // also cover the areas outside the group records.
    std::memcpy(record(1) - image::kGroupBase, before.data(), before.size());
    create();
    const GroupTable first = *table_;
    GR_encode(*store_, *table_);
    // Points into the live image, not to a copy, so it also shows what later encodes write.
    const std::uint8_t* after = record(1) - image::kGroupBase;
    for (std::size_t a = 0; a < before.size(); ++a) {
      // Below kGroupBase this offset has no meaning, but the range test in the next statement
      // excludes those addresses.
      const int offset = static_cast<int>(a - image::kGroupBase) % image::kGroupSize;
      const bool written =
          a >= image::kGroupBase && a < image::kPoolBase && offset != 0x02 && offset < 0x19;
      if (!written) {
        ASSERT_EQ(after[a], before[a]) << "encode wrote " << std::hex << a;
      }
    }
    // A real copy is needed here, because the second encode writes to the same memory that after
    // points to.
    const std::vector<std::uint8_t> once(after, after + image::kImageSize);
    GroupTable second;
    GR_decode(second, *store_);
    // The first table still holds raw random values that encoding normalised, so both sides go
    // through meaning before they are compared.
    for (int g = 0; g < kGroups; ++g)
      ASSERT_EQ(meaning(second[g]), meaning(first[g])) << "round " << round << " group " << g + 1;
    // Normalising has to settle in one pass: encoding the decoded result again must leave each
    // byte of the image as it was.
    GR_encode(*store_, second);
    ASSERT_TRUE(std::equal(once.begin(), once.end(), after)) << "round " << round;
    GroupTable third;
    GR_decode(third, *store_);
    // Compared directly, without meaning, since the second table was already read from normalised
    // records.
    ASSERT_EQ(third, second) << "round " << round;
  }
}

}  // namespace
}  // namespace groups
