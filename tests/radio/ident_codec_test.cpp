/*
 * Tests of the codec that carries the identification block of a PROM image to and from a record, a
 * set of form fields and a radio state. Bytes put into the image are decoded by RD_creat. Fields
 * then pass through RD_from_fld, RD_encode, RD_decode and RD_to_fld, and the tests compare the raw
 * block bytes as well as the values that come back. RD_from_fld also updates the state, and
 * derives synthesizer constants again when an accepted side or reference differs and the table
 * knows the model. Block bytes must therefore be in place before the objects are created, and
 * fields must agree with the record wherever a test wants no derivation.
 */
#include "radio/ident_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/layout.h"
#include "image/address_map.h"
#include "radio/ident_state.h"
#include "tests/channels/alloc_failure.h"
#include "tests/dialog/recording_dialog.h"

namespace radio {
namespace {

// Googletest builds a new fixture for each test, so every test starts with a freshly filled image
// and a default state. Inside one test the image, state and record persist, and table rows that
// loop without a reset build on the row before.
class IdentCodec : public ::testing::Test {
 protected:
  void SetUp() override {
    Status st;
    prom_ = image::PROM_creat(image::kImageSize, image::kImageFill, st);
    models_ = image::MTAB_init(st);
  }

  std::uint8_t* block(int offset = 0) {
    return image::PROM_ptr(prom_.get(), static_cast<std::uint16_t>(image::kIdentBase + offset));
  }
  // Decodes whatever the block holds at the time of the call, so bytes have to be written first.
  // Calling it again, as the loops below do, replaces the store, record and fields with ones read
  // from the present bytes. ASSERT_TRUE returns from this helper only; the calling test goes on.
  void create() {
    test_dialog::RecordingDialog quiet = test_dialog::RecordingDialog::silent();
    ASSERT_TRUE(RD_creat(prom_.get(), store_, record_, fields_, quiet));
  }
  const image::ModelRow& row(const char* model) {
    Status st;
    const image::ModelRow* r = image::MTAB_lookup(models_.get(), model, st);
    EXPECT_EQ(st, image::kMtabFound) << model;
    return *r;
  }
  // Fields and record -> block -> record -> fields.
  void round_trip() {
    // The state and the model table take part only in this first step. The decode then overwrites
    // the same record, so afterwards the record and fields show just what survived in the bytes.
    RD_from_fld(state_, *record_, *fields_, models_.get());
    RD_encode(*store_, *record_);
    RD_decode(*record_, *store_);
    RD_to_fld(*fields_, *record_);
  }

  // Members are destroyed in reverse order, so the image goes last. RD_encode writes into it
  // through the store without being handed the image, which is why the image has to outlive the
  // store.
  image::PromPtr prom_;
  IdentState state_;
  image::ModelTablePtr models_;
  IdentStorePtr store_;
  IdentRecordPtr record_;
  IdentFieldsPtr fields_;
};

TEST_F(IdentCodec, ErasedBlockReadsAndWritesBack) {
  block(0x1B)[0] = 0x1B;  // bytes no editor reads or writes keep their value
  block(0x5D)[0] = 0x5D;
  block(0x5E)[0] = 0x5E;
  for (int i = 0x60; i <= 0x64; ++i) block(i)[0] = static_cast<std::uint8_t>(i);
  create();
  const IdentRecord& r = *record_;
  const IdentFields& f = *fields_;
  EXPECT_STREQ(r.model, "        ");
  // Nine blanks stand for no side at all. The erased offset 0xFFFFFFFF would be -1 as a signed
  // number, yet it is not shown as "Low Side".
  EXPECT_EQ(f.injection, "         ");
  // The erased reference word is 0xFFFF, which the form shows as 0.
  EXPECT_EQ(f.reference, 0);
  EXPECT_EQ(r.format, 3);
  EXPECT_TRUE(r.no_names);
  EXPECT_FALSE(r.full_duplex);
  EXPECT_FALSE(r.momentary_knob);
  EXPECT_STREQ(r.upper_band, "????");
  EXPECT_STREQ(r.lower_band, "????");
  EXPECT_STREQ(r.serial, "                ");
  EXPECT_STREQ(r.customer, "                ");
  EXPECT_STREQ(r.date, "                ");
  for (const std::string& beep : f.beep_text) EXPECT_EQ(beep, "Low Volume");
  EXPECT_EQ(f.panel_text, "Standard");
  EXPECT_EQ(f.port_text, "None");
  for (bool key : r.aux_key) EXPECT_TRUE(key);
  EXPECT_TRUE(r.scan_sampling);
  EXPECT_TRUE(r.mute_until_called);
  EXPECT_FALSE(r.scan_hold);
  EXPECT_FALSE(r.one_button_priority);
  EXPECT_FALSE(r.one_touch_group);
  // This flag is stored inverted: a set bit reads as not programmed. The two inversion flags below
  // are stored directly, so the same erased byte reads as true for them.
  EXPECT_FALSE(r.dcs_polarity_programmed);
  EXPECT_TRUE(r.tx_dcs_inverted);
  EXPECT_TRUE(r.rx_dcs_inverted);
  EXPECT_EQ(f.permission_text, "Disable Both");
  // Delays are one-byte step counts. The erased code 255 gives 255 * 5 = 1275 for the noise and
  // CTCSS tails and 255 * 744 = 189720 for the DCS tail.
  EXPECT_EQ(f.noise_tail, 1275);
  EXPECT_EQ(f.ctcss_tail, 1275);
  EXPECT_EQ(f.dcs_tail, 189720);

  // Encodes straight from the decoded record, without passing through the fields. An erased block
  // should come back almost unchanged, the exception being the two polarity bits in byte 0x50 that
  // encoding always clears.
  RD_encode(*store_, *record_);
  EXPECT_EQ(*block(0x1A), 0xFF);
  EXPECT_EQ(*block(0x50), 0x3F) << "bits 7 and 6 cleared, bit 5 kept";
  for (int i = 0x20; i < 0x50; ++i) EXPECT_EQ(*block(i), 0xFF) << "blank text byte " << i;
  EXPECT_EQ(*block(0x1B), 0x1B);
  EXPECT_EQ(*block(0x5D), 0x5D);
  EXPECT_EQ(*block(0x5E), 0x5E);
  for (int i = 0x60; i <= 0x64; ++i) EXPECT_EQ(*block(i), i);
  EXPECT_EQ(*image::PROM_ptr(prom_.get(), image::kSpareBase), 0xFF) << "nothing past the block";
}

TEST_F(IdentCodec, InjectionSide) {
  base::put32(block(0x08), 107000);
  create();
  EXPECT_EQ(fields_->injection, "High Side");
  // Each step starts from the offset the previous one left. The repeated "Low Side" shows that the
  // choice sets the sign rather than toggling it: -107000 stays -107000.
  struct Step {
    const char* choice;
    std::int32_t offset;
    const char* shown;
  } steps[] = {
      {"Low Side", -107000, "Low Side"},
      {"Low Side", -107000, "Low Side"},
      {"High Side", 107000, "High Side"},
      {"         ", 107000, "High Side"},  // anything else leaves the offset alone
  };
  for (const Step& s : steps) {
    fields_->injection = s.choice;
    round_trip();
    EXPECT_EQ(static_cast<std::int32_t>(base::get32(block(0x08))), s.offset) << s.choice;
    EXPECT_EQ(fields_->injection, s.shown) << s.choice;
  }
}

// The most negative offset, 0x80000000, has no 32-bit magnitude: it reads as the low side and
// stays exactly as it is while the low side is kept; choosing the high side gives the largest
// offset there is, and the low side then its negative.
TEST_F(IdentCodec, InjectionSideOfTheMostNegativeOffset) {
  // Negating kMin would overflow, since 2147483648 does not fit in 32 signed bits, while -kMax
  // does fit.
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  base::put32(block(0x08), 0x80000000u);
  base::put32(block(0x0C), 0x80000000u);
  base::put16(block(0x10), 125);  // a reference: accepting a changed side derives again
  create();
  EXPECT_EQ(record_->rx_offset, kMin);
  EXPECT_EQ(fields_->injection, "Low Side");
  // The order matters. After "High Side" has replaced the offset with kMax, going back to "Low
  // Side" gives -kMax, one above the original kMin, so the starting value cannot be recovered.
  struct Step {
    const char* choice;
    std::int32_t offset;
    const char* shown;
  } steps[] = {
      {"Low Side", kMin, "Low Side"},
      {"         ", kMin, "Low Side"},
      {"High Side", kMax, "High Side"},
      {"Low Side", -kMax, "Low Side"},
  };
  for (const Step& s : steps) {
    fields_->injection = s.choice;
    round_trip();
    EXPECT_EQ(static_cast<std::int32_t>(base::get32(block(0x08))), s.offset) << s.choice;
    EXPECT_EQ(fields_->injection, s.shown) << s.choice;
    EXPECT_EQ(static_cast<std::int32_t>(base::get32(block(0x0C))), kMin) << "tx offset kept";
  }
}

TEST_F(IdentCodec, TailDelays) {
  // Codes are the delay divided by its step, 5 for noise and CTCSS and 744 for DCS, rounded to the
  // nearest. For example 12 / 5 = 2.4 is stored as 2 and reads back as 10, 13 / 5 = 2.6 is stored
  // as 3, and 10000 / 744 = 13.4 is stored as 13 and reads back as 13 * 744 = 9672.
  struct Case {
    std::int16_t noise, ctcss;
    std::int32_t dcs;
    std::uint8_t noise_code, ctcss_code, dcs_code;
    std::int16_t noise_back;
    std::int32_t dcs_back;
  } cases[] = {
      {12, 13, 10000, 2, 3, 13, 10, 9672}, {0, 1275, 189720, 0, 255, 255, 0, 189720},
      {7, 8, 5208, 1, 2, 7, 5, 5208},      {1000, 2, 99696, 200, 0, 134, 1000, 99696},
      {2, 3, 371, 0, 1, 0, 0, 0},    // just under half a step rounds down ...
      {3, 3, 372, 1, 1, 1, 5, 744},  // ... half a step rounds up
  };
  create();
  for (const Case& c : cases) {
    fields_->noise_tail = c.noise;
    fields_->ctcss_tail = c.ctcss;
    fields_->dcs_tail = c.dcs;
    round_trip();
    EXPECT_EQ(*block(0x52), c.noise_code) << c.noise;
    EXPECT_EQ(*block(0x53), c.ctcss_code) << c.ctcss;
    EXPECT_EQ(*block(0x54), c.dcs_code) << c.dcs;
    EXPECT_EQ(fields_->noise_tail, c.noise_back) << c.noise;
    EXPECT_EQ(fields_->dcs_tail, c.dcs_back) << c.dcs;
  }
}

TEST_F(IdentCodec, ChoiceTexts) {
  struct Case {
    const char* what;
    // Each beep takes two bits: Silent 0, High Volume 2, Low Volume 3. The first four fill byte
    // 0x51 from the top, so Silent, High, Low, Silent is 00 10 11 00, or 0x2C. The fifth does not
    // fit there and sits in the low two bits of byte 0x50. The first letter is enough to choose:
    // "S" and "H" work like the full words, and "x" or an empty text becomes Low Volume.
    std::array<const char*, 5> beeps;
    const char* panel;
    const char* port;
    const char* permission;
    // Byte 0x56 holds the panel and the port in one half each, as the number less one: Config 4
    // with Type 4 is 0x33. A half of 0xF means Standard or None, and numbers outside the choices,
    // such as "Config 5" and "Type 9", end there too. The low bits of byte 0x58 hold the
    // permission, from 0 for Permit Both to 3 for Disable Both.
    std::uint8_t byte_50_low, byte_51, byte_56, byte_58_low;
    std::array<const char*, 5> beeps_back;
    const char* panel_back;
    const char* port_back;
  } cases[] = {
      {"first of each",
       {"Silent", "High Volume", "Low Volume", "Silent", "High Volume"},
       "Config 1",
       "Type 1",
       "Permit Both",
       2,
       0x0B << 2,
       0x00,
       0,
       {"Silent", "High Volume", "Low Volume", "Silent", "High Volume"},
       "Config 1",
       "Type 1"},
      {"last of each",
       {"Low Volume", "Low Volume", "Silent", "High Volume", "Silent"},
       "Config 4",
       "Type 4",
       "Disable Both",
       0,
       0xF2,
       0x33,
       3,
       {"Low Volume", "Low Volume", "Silent", "High Volume", "Silent"},
       "Config 4",
       "Type 4"},
      {"others read as Standard, None, Permit Encode, Low Volume",
       {"x", "", "S", "H", "L"},
       "Config 5",
       "Type 9",
       "Permit Encode",
       3,
       0xF2,
       0xFF,
       2,
       {"Low Volume", "Low Volume", "Silent", "High Volume", "Low Volume"},
       "Standard",
       "None"},
      {"Permit Decode; Standard; None",
       {"S", "S", "S", "S", "S"},
       "Standard",
       "None",
       "Permit Decode",
       0,
       0x00,
       0xFF,
       1,
       {"Silent", "Silent", "Silent", "Silent", "Silent"},
       "Standard",
       "None"},
  };
  create();
  for (const Case& c : cases) {
    for (int i = 0; i < 5; ++i) fields_->beep_text[i] = c.beeps[i];
    fields_->panel_text = c.panel;
    fields_->port_text = c.port;
    fields_->permission_text = c.permission;
    round_trip();
    EXPECT_EQ(*block(0x50) & 3, c.byte_50_low) << c.what;
    EXPECT_EQ(*block(0x51), c.byte_51) << c.what;
    EXPECT_EQ(*block(0x56), c.byte_56) << c.what;
    EXPECT_EQ(*block(0x58) & 3, c.byte_58_low) << c.what;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fields_->beep_text[i], c.beeps_back[i]) << c.what << i;
    EXPECT_EQ(fields_->panel_text, c.panel_back) << c.what;
    EXPECT_EQ(fields_->port_text, c.port_back) << c.what;
    EXPECT_EQ(fields_->permission_text, c.permission) << c.what;
  }
}

TEST_F(IdentCodec, OptionFlagPolarities) {
  struct Case {
    const char* what;
    bool duplex, momentary, no_names, rx_inverted;
    bool sampling, mute, one_touch, one_button, scan_hold;
    std::uint8_t keys;
    // Flags differ in polarity. In byte 0x1A, bit 0 set means no names, while bits 1 and 2 are
    // clear for a momentary knob and full duplex, so all yes is 0xF9 and all no is 0xFE. In byte
    // 0x58, bits 5 and 6 are set for sampling and mute, while bits 2 to 4 are clear for scan hold,
    // one button and one touch. A flag handled with the wrong polarity would still survive a round
    // trip, so the raw bytes are compared as well.
    std::uint8_t byte_1a, byte_50_high, byte_58_high;
  } cases[] = {
      {"all yes", true, true, true, true, true, true, true, true, true, 0xFF, 0xF9, 0x20, 0x60},
      {"all no", false, false, false, false, false, false, false, false, false, 0x00, 0xFE, 0x00,
       0x1C},
      {"duplex, scan hold, keys 1 and 8", true, false, false, false, false, false, false, false,
       true, 0x81, 0xFA, 0x00, 0x18},
  };
  create();
  for (const Case& c : cases) {
    IdentRecord& r = *record_;
    r.full_duplex = c.duplex;
    r.momentary_knob = c.momentary;
    r.no_names = c.no_names;
    r.rx_dcs_inverted = c.rx_inverted;
    r.scan_sampling = c.sampling;
    r.mute_until_called = c.mute;
    r.one_touch_group = c.one_touch;
    r.one_button_priority = c.one_button;
    r.scan_hold = c.scan_hold;
    for (int k = 0; k < 8; ++k) r.aux_key[k] = (c.keys >> k) & 1;
    // round_trip decodes into the very record that r refers to, so without this copy the
    // comparisons below would compare the record with itself.
    const IdentRecord before = r;
    round_trip();
    EXPECT_EQ(*block(0x1A), c.byte_1a) << c.what;
    // Bits 2 to 4 of byte 0x50 belong to no flag set here. They keep the ones of the erased block,
    // hence the 0x1C added to the expected value.
    EXPECT_EQ(*block(0x50) & 0xFC, c.byte_50_high | 0x1C) << c.what;
    EXPECT_EQ(*block(0x57), c.keys) << c.what;
    EXPECT_EQ(*block(0x58) & 0xFC, c.byte_58_high) << c.what;
    EXPECT_EQ(r.full_duplex, before.full_duplex) << c.what;
    EXPECT_EQ(r.momentary_knob, before.momentary_knob) << c.what;
    EXPECT_EQ(r.no_names, before.no_names) << c.what;
    EXPECT_EQ(r.rx_dcs_inverted, before.rx_dcs_inverted) << c.what;
    EXPECT_EQ(r.aux_key, before.aux_key) << c.what;
    EXPECT_EQ(r.scan_sampling, before.scan_sampling) << c.what;
    EXPECT_EQ(r.mute_until_called, before.mute_until_called) << c.what;
    EXPECT_EQ(r.one_touch_group, before.one_touch_group) << c.what;
    EXPECT_EQ(r.one_button_priority, before.one_button_priority) << c.what;
    EXPECT_EQ(r.scan_hold, before.scan_hold) << c.what;
    EXPECT_TRUE(r.dcs_polarity_programmed) << "after any encode";
    EXPECT_FALSE(r.tx_dcs_inverted) << "after any encode";
  }
}

TEST_F(IdentCodec, NumbersTextsAndBandDigits) {
  create();
  IdentRecord& r = *record_;
  std::memcpy(r.model, "47-3101A", 9);
  std::strcpy(r.serial, "SN 12345        ");
  std::strcpy(r.customer, " \t              ");
  std::strcpy(r.date, "2024-06-11 09:30");
  std::strcpy(r.lower_band, "0136");
  std::strcpy(r.upper_band, "0160");
  r.rx_offset = -214000;
  r.tx_offset = 0;
  r.format = 0;
  r.reference_divider = 5120;
  r.band_start_code = 5312;
  r.rx_centre_code = 0x7FF;
  r.tx_centre_code = 0x123;
  r.duplex_steps = 8560;
  r.reference = 25;  // as on the form: unchanged, so nothing is derived again
  // The fields were made from an erased block, where the reference is 0 and the side is blank.
  // They are set to match the record by hand, so that RD_from_fld sees no change and the constants
  // chosen above reach the block as they are.
  fields_->reference = 25;
  fields_->injection = "Low Side";
  round_trip();
  const std::uint8_t want[] = {
      '4',  '7',  '-',  '3',  '1', '0', '1', 'A',  // model
      0xFF, 0xFC, 0xBC, 0x10,                      // rx offset -214000
      0x00, 0x00, 0x00, 0x00,                      // tx offset
      0x00, 0x19,                                  // reference 25
      0x14, 0x00,                                  // format 0, divider 5120
      0x14, 0xC0,                                  // band start 5312
      0x07, 0xFF, 0x01, 0x23,                      // centre codes
  };
  for (std::size_t i = 0; i < sizeof want; ++i) EXPECT_EQ(*block(int(i)), want[i]) << i;
  // The band limits are packed two decimal digits to a byte, the upper limit first: "0160" becomes
  // 0x01 0x60.
  EXPECT_EQ(*block(0x1C), 0x01);
  EXPECT_EQ(*block(0x1D), 0x60);
  EXPECT_EQ(*block(0x1E), 0x01);
  EXPECT_EQ(*block(0x1F), 0x36);
  EXPECT_EQ(std::memcmp(block(0x20), "SN 12345        ", 16), 0);
  // The customer text held a tab among its spaces. A text of nothing but spaces and tabs is stored
  // as erased bytes, and so reads back as sixteen plain spaces.
  for (int i = 0x30; i < 0x40; ++i) EXPECT_EQ(*block(i), 0xFF) << "blank customer";
  EXPECT_EQ(std::memcmp(block(0x40), "2024-06-11 09:30", 16), 0);
  EXPECT_EQ(base::get32(block(0x59)), 8560u);
  EXPECT_STREQ(record_->lower_band, "0136");
  EXPECT_STREQ(record_->customer, "                ");
}

TEST_F(IdentCodec, ModelEntryFillsTheSynthesizerConstants) {
  // A copy of the table row with only the reference changed, which isolates what depends on the
  // reference: the divider, the centre codes and the duplex steps move, while the band start stays
  // at 15859.
  image::ModelRow five_khz = row("47-5102A");
  five_khz.reference = 50;
  struct Case {
    const char* what;
    image::ModelRow row;
    // The expected values follow from the reference and the band in units of 100 Hz. The divider
    // is 128000 / reference, so 125 gives 1024 and 50 gives 2560. The band start is the lower
    // limit / 256 cut to a whole number: 4060000 / 256 = 15859. The transmit centre for 406-430
    // MHz is 4180000 / 125 / 256 = 130, whereas the dual-modulus rows divide by 128: 330000 / 25 /
    // 128 = 103.
    std::uint16_t divider, band_start, rx_centre, tx_centre;
    // The receive offset over the reference with its sign turned: -700000 / 125 becomes 5600, and
    // at a reference of 50 it becomes 14000.
    std::int32_t duplex_steps;
    bool no_names;
  } cases[] = {
      {"UHF 12.5 kHz, names", row("47-5102A"), 1024, 15859, 108, 130, 5600, false},
      {"UHF at 5.0 kHz", five_khz, 2560, 15859, 271, 326, 14000, false},
      {"low VHF, dual-modulus, no names", row("47-1101A"), 5120, 1171, 136, 103, -4280, true},
      {"centre in whole MHz: 37-48 MHz centres on 42", row("47-1101W"), 5120, 1445, 164, 131, -4280,
       true},
  };
  create();
  for (const Case& c : cases) {
    RD_from_model(*record_, c.row);
    const IdentRecord& r = *record_;
    EXPECT_STREQ(r.model, c.row.model) << c.what;
    EXPECT_EQ(r.rx_offset, c.row.rx_offset) << c.what;
    EXPECT_EQ(r.reference, c.row.reference) << c.what;
    EXPECT_EQ(r.format, c.row.format) << c.what;
    EXPECT_STREQ(r.lower_band, c.row.band_low) << c.what;
    EXPECT_STREQ(r.upper_band, c.row.band_high) << c.what;
    EXPECT_EQ(r.rx_dcs_inverted, c.row.rx_dcs_inverted != 0) << c.what;
    EXPECT_EQ(r.reference_divider, c.divider) << c.what;
    EXPECT_EQ(r.band_start_code, c.band_start) << c.what;
    EXPECT_EQ(r.rx_centre_code, c.rx_centre) << c.what;
    EXPECT_EQ(r.tx_centre_code, c.tx_centre) << c.what;
    EXPECT_EQ(r.duplex_steps, c.duplex_steps) << c.what;
    EXPECT_EQ(r.no_names, c.no_names) << c.what;
  }
}

// The form puts the model's side and reference into the fields after a model entry; choosing
// another reference there (possible only right after the entry) moves the derived constants.
TEST_F(IdentCodec, AcceptingAnotherReferenceAfterModelEntryDerivesAgain) {
  create();
  RD_from_model(*record_, row("47-5102A"));
  RD_to_fld(*fields_, *record_);
  EXPECT_EQ(fields_->injection, "Low Side");
  EXPECT_EQ(fields_->reference, 125);
  IdentRecord kept = *record_;
  // Side and reference both equal the record's own, so nothing may be derived and the whole record
  // has to compare equal to the copy.
  RD_from_fld(state_, *record_, *fields_, models_.get());
  EXPECT_EQ(*record_, kept) << "the model's own reference changes nothing";

  fields_->reference = 50;
  RD_from_fld(state_, *record_, *fields_, models_.get());
  EXPECT_EQ(record_->reference_divider, 2560);
  EXPECT_EQ(record_->rx_centre_code, 271);
  EXPECT_EQ(record_->duplex_steps, 14000);
  EXPECT_EQ(RD_reference(state_), 50u);
}

// The derived constants follow an accepted side or reference only for a model number the table
// knows; otherwise they stay as decoded: an erased block has no band to derive them from, and a
// radio's own constants for a model the table lacks are the factory's.
TEST_F(IdentCodec, DerivedConstantsFollowOnlyAKnownModel) {
  struct Case {
    const char* what;
    const char* model;   // put into the block; empty: the block stays erased
    // This flag alone does not permit derivation. The two rows that set it use a model the table
    // lacks, and their constants must still stay as decoded.
    bool assumed_valid;  // the flag set as after "Assuming Valid"
    const char* injection;
    std::int32_t reference;
    bool derived;
  } cases[] = {
      {"erased block, side and reference given", "", false, "High Side", 125, false},
      {"erased block, reference alone", "", false, "         ", 50, false},
      {"radio's unknown model, side flipped", "47-9999Z", true, "High Side", 125, false},
      {"radio's unknown model, reference changed", "47-9999Z", true, "Low Side", 50, false},
      {"known model, side flipped", "47-5102A", false, "High Side", 125, true},
  };
  for (const Case& c : cases) {
    // State and image are both reset for each row, as a valid flag or model bytes left by an
    // earlier row would change which path RD_from_fld takes.
    state_ = IdentState{};
    image::PROM_fill(prom_.get());
    if (*c.model) {
      // Constants as a radio holds them: close to the model's, but not what the form derives.
      std::memcpy(block(), c.model, 8);
      base::put32(block(0x08), static_cast<std::uint32_t>(-700000));
      base::put32(block(0x0C), 0);
      base::put16(block(0x10), 125);
      base::put16(block(0x12), 1000);  // format 0, divider 1000
      base::put16(block(0x14), 15860);
      base::put16(block(0x16), 109);
      base::put16(block(0x18), 131);
      base::put32(block(0x59), 5601);
      // Upper limit 0430 and then lower limit 0406, two digits to a byte. A known model needs this
      // band for its constants to be derived.
      std::memcpy(block(0x1C), "\x04\x30\x04\x06", 4);
    }
    if (c.assumed_valid) RD_set_valid(state_);
    create();
    const IdentRecord before = *record_;
    fields_->injection = c.injection;
    fields_->reference = c.reference;
    RD_from_fld(state_, *record_, *fields_, models_.get());
    const IdentRecord& r = *record_;
    EXPECT_EQ(r.reference, c.reference) << c.what;
    if (c.derived) {
      // Choosing the high side turns -700000 into 700000, and the duplex steps follow with the
      // opposite sign: 700000 / 125 gives -5600. The slightly different constants put into the
      // block, such as divider 1000 and band start 15860, are replaced by derived ones.
      EXPECT_EQ(r.rx_offset, 700000) << c.what;
      EXPECT_EQ(r.reference_divider, 1024) << c.what;
      EXPECT_EQ(r.band_start_code, 15859) << c.what;
      EXPECT_NE(r.rx_centre_code, before.rx_centre_code) << c.what << ": the other side";
      EXPECT_EQ(r.duplex_steps, -5600) << c.what;
    } else {
      EXPECT_EQ(r.reference_divider, before.reference_divider) << c.what;
      EXPECT_EQ(r.band_start_code, before.band_start_code) << c.what;
      EXPECT_EQ(r.rx_centre_code, before.rx_centre_code) << c.what;
      EXPECT_EQ(r.tx_centre_code, before.tx_centre_code) << c.what;
      EXPECT_EQ(r.duplex_steps, before.duplex_steps) << c.what;
    }
  }
  // Only the last row's state is left here. Its flag was never set by hand, so it comes from
  // RD_from_fld accepting a known model.
  EXPECT_TRUE(RD_valid(state_));
}

TEST_F(IdentCodec, ApplyingModelNumbers) {
  struct Step {
    const char* what;
    const char* model;
    const char* low;
    const char* high;
    std::int32_t rx_offset;
    std::uint16_t reference;
    bool valid_after;
    std::uint32_t lower, upper;
  } steps[] = {
      {"unknown at first: values copied, flag stays clear", "47-9999Z", "0100", "0200", 5, 30,
       false, 1000000, 2000000},
      {"known: flag set", "47-5102A", "0406", "0430", -700000, 125, true, 4060000, 4300000},
      {"unknown after a known one: flag stays set, values replaced", "47-5102a", "0450", "0470", -1,
       0xFFFF, true, 4500000, 4700000},
      {"band texts that are no digits read as 0", "47-5102A", "????", "12?4", 0, 125, true, 0,
       120000},
  };
  create();
  EXPECT_FALSE(RD_valid(state_));
  for (const Step& s : steps) {
    // A fresh copy for each step, so the steps share nothing but state_. That shared state is what
    // shows the valid flag staying set when an unknown model follows a known one.
    IdentRecord r = *record_;
    std::memcpy(r.model, s.model, 9);
    std::strcpy(r.lower_band, s.low);
    std::strcpy(r.upper_band, s.high);
    r.rx_offset = s.rx_offset;
    r.tx_offset = 7;
    r.reference = s.reference;
    r.format = 1;
    r.no_names = false;
    std::strcpy(r.serial, "SERIAL");
    RD_apply(state_, r, models_.get());
    EXPECT_EQ(RD_valid(state_), s.valid_after) << s.what;
    EXPECT_EQ(RD_rx_offset(state_), s.rx_offset) << s.what;
    EXPECT_EQ(RD_tx_offset(state_), 7) << s.what;
    EXPECT_EQ(RD_reference(state_), s.reference) << s.what;
    EXPECT_TRUE(RD_dual_modulus(state_)) << s.what;
    EXPECT_TRUE(RD_names(state_)) << s.what;
    EXPECT_EQ(RD_lower_limit(state_), s.lower) << s.what;
    EXPECT_EQ(RD_upper_limit(state_), s.upper) << s.what;
    EXPECT_STREQ(RD_model(state_), s.model) << s.what;
    EXPECT_STREQ(RD_serial(state_), "SERIAL") << s.what;
  }
}

TEST_F(IdentCodec, FieldsReapplyTheModelOnlyWhenItIsValid) {
  create();
  std::memcpy(record_->model, "47-9999Z", 9);
  record_->rx_offset = 107000;
  fields_->injection = "Low Side";
  // RD_apply itself would copy the values of an unknown model, as the test above shows.
  // RD_from_fld holds it back while the model is unknown and the valid flag is clear, so the state
  // keeps its initial offset of 0.
  RD_from_fld(state_, *record_, *fields_, models_.get());
  EXPECT_FALSE(RD_valid(state_));
  EXPECT_EQ(RD_rx_offset(state_), 0) << "an unknown model leaves the state alone";

  RD_from_model(*record_, row("47-1101A"));
  RD_to_fld(*fields_, *record_);
  fields_->injection = "Low Side";
  RD_from_fld(state_, *record_, *fields_, models_.get());
  EXPECT_TRUE(RD_valid(state_));
  EXPECT_EQ(RD_rx_offset(state_), -107000) << "the state has the accepted side";
  EXPECT_EQ(RD_lower_limit(state_), 300000u);
}

// The band of a record is a function of the record and the table alone: what applying it to a
// fresh state gives, whatever another state holds, and without touching that state.
TEST_F(IdentCodec, BandOfARecordIsAValue) {
  struct Case {
    const char* model;
    bool known;
  } cases[] = {{"47-1101A", true}, {"47-5102B", true}, {"47-9999Z", false}};
  // A witness that is passed to none of the calls below. Its values could change only if the
  // functions kept shared data behind the state objects.
  IdentState other;
  std::strcpy(other.model, "OTHER");
  other.reference = 999;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    IdentRecord r{};
    if (c.known) {
      RD_from_model(r, row(c.model));
    } else {
      std::strcpy(r.model, c.model);
      r.rx_offset = -214000;
      r.reference = 25;
      // Only the four digits are copied; the terminator comes from the zero-initialised record.
      std::memcpy(r.lower_band, "0136", 4);
      std::memcpy(r.upper_band, "0174", 4);
    }
    IdentState applied;
    RD_apply(applied, r, models_.get());
    EXPECT_EQ(RD_valid(applied), c.known);
    const Band expected = RD_band(applied);
    const Band band = band_of(r, models_.get());
    EXPECT_EQ(band.synthesizer.reference, expected.synthesizer.reference);
    EXPECT_EQ(band.synthesizer.dual_modulus, expected.synthesizer.dual_modulus);
    EXPECT_EQ(band.rx_offset, r.rx_offset);
    EXPECT_EQ(band.tx_offset, expected.tx_offset);
    EXPECT_EQ(band.lower_limit, expected.lower_limit);
    EXPECT_EQ(band.upper_limit, expected.upper_limit);
    // Guards against an empty agreement, in which both bands would match merely because neither
    // had been filled in.
    EXPECT_NE(band.lower_limit, 0u);
    EXPECT_STREQ(other.model, "OTHER");
    EXPECT_EQ(other.reference, 999u);
  }
}

// Two states side by side: applying a model number to one leaves the other as it was.
TEST_F(IdentCodec, TwoStatesAreIndependent) {
  // Both records start zeroed. b receives a model number but no band texts, which is why its lower
  // limit reads as 0 further down.
  IdentRecord a{}, b{};
  RD_from_model(a, row("47-1101A"));
  std::strcpy(b.model, "47-9999Z");
  IdentState first, second;
  RD_apply(first, a, models_.get());
  RD_apply(second, b, models_.get());
  EXPECT_TRUE(RD_valid(first));
  EXPECT_FALSE(RD_valid(second));
  EXPECT_STREQ(RD_model(first), "47-1101A");
  EXPECT_STREQ(RD_model(second), "47-9999Z");
  EXPECT_EQ(RD_lower_limit(first), 300000u);
  EXPECT_EQ(RD_lower_limit(second), 0u);
}

TEST_F(IdentCodec, CreatorReportsEachFailingStepAndKeepsNothing) {
  // The first callback runs the creator against a given dialog, the second tells whether all three
  // pointers are empty. The expected traces follow the order of creation: store, record, fields.
  const std::vector<std::string> seen = test_support::creator_failure_traces(
      [&](base::Dialog& dialog) { return RD_creat(prom_.get(), store_, record_, fields_, dialog); },
      [&] { return !store_ && !record_ && !fields_; });
  EXPECT_EQ(seen, (std::vector<std::string>{"RD_creat(0001)", "RD_creat_data(0001)",
                                            "RD_creat_fld(0001)"}));
  // Released in the reverse order of creation. The second RD_free on the same pointer checks that
  // a repeated release is accepted.
  RD_free_fld(fields_);
  RD_free_data(record_);
  RD_free(store_);
  RD_free(store_);
}

// Over random images: encoding what was decoded writes only the block's written bytes; a
// second round trip changes nothing; the record keeps every value that carries meaning (blank
// texts become spaces, and the DCS polarities read as programmed with a normal transmit side).
TEST_F(IdentCodec, RandomImagesRoundTrip) {
  std::mt19937 random(1880);
  // Brings a record to the form it has after one encode, so that records from before and after can
  // be compared. It takes its argument by value, leaving the caller's record alone, and a text
  // counts as blank up to its terminator.
  auto meaning = [](IdentRecord r) {
    for (char* text : {r.serial, r.customer, r.date}) {
      bool blank = true;
      for (int i = 0; i < 16 && text[i] != '\0'; ++i)
        blank = blank && (text[i] == ' ' || text[i] == '\t');
      if (blank) std::memset(text, ' ', 16);
    }
    r.dcs_polarity_programmed = true;
    r.tx_dcs_inverted = false;
    return r;
  };
  const std::vector<int> untouched = {0x1B, 0x5D, 0x5E, 0x60, 0x61, 0x62, 0x63, 0x64};
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint8_t> before(image::kImageSize);
    for (auto& b : before) b = static_cast<std::uint8_t>(random());
    // Sixteen random bytes would hardly ever all be blank, so every third round forces a blank
    // customer text to exercise that path.
    if (round % 3 == 0) std::memset(before.data() + image::kIdentBase + 0x30, ' ', 16);
    std::uint8_t* bytes = image::PROM_ptr(prom_.get(), 0);
    std::memcpy(bytes, before.data(), before.size());
    create();
    const IdentRecord first = *record_;
    RD_encode(*store_, *record_);
    // Walks the whole image, not just the block, so a stray write anywhere is caught. Bytes
    // counted as written are not compared here; the second encode further down checks that they
    // are stable.
    for (std::size_t a = 0; a < before.size(); ++a) {
      const int offset = static_cast<int>(a) - image::kIdentBase;
      const bool written = offset >= 0 && offset < image::kIdentSize &&
                           std::find(untouched.begin(), untouched.end(), offset) == untouched.end();
      if (!written) {
        ASSERT_EQ(bytes[a], before[a]) << "encode wrote " << std::hex << a;
      }
    }
    const std::vector<std::uint8_t> once(bytes, bytes + image::kImageSize);
    IdentRecord second;
    RD_decode(second, *store_);
    ASSERT_EQ(meaning(second), meaning(first)) << "round " << round;
    RD_encode(*store_, second);
    ASSERT_TRUE(std::equal(once.begin(), once.end(), bytes)) << "round " << round;
    IdentRecord third;
    RD_decode(third, *store_);
    // Compared without meaning(): one encode has already settled the blank texts and the polarity
    // bits, so from here on the records must match exactly.
    ASSERT_EQ(third, second) << "round " << round;
  }
}

}  // namespace
}  // namespace radio
