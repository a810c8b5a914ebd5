/*
 * Tests the conversion of channel data between three forms: 16-byte records in a memory image,
 * decoded table entries, and display fields. CH_decode and CH_encode go between record and entry,
 * CH_to_fld and CH_from_fld between entry and fields, the latter two with the help of the tone
 * table and the band. The fixture owns the image and the objects CH_creat makes over it; the tests
 * place raw bytes or set fields, convert, and look at the result. Records must be in the image
 * before create(), which decodes them and puts channel 1 into the fields.
 */
#include "channels/channel_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/layout.h"
#include "image/address_map.h"
#include "image/model_table.h"
#include "tests/channels/alloc_failure.h"
#include "tests/dialog/recording_dialog.h"

namespace channels {
namespace {

using Record = std::array<std::uint8_t, 16>;

// A record of erased bytes with the given receive, transmit and burst-tone words.
Record record_with(std::uint32_t rx, std::uint32_t tx = 0xFFFFFFFF, std::uint16_t tones = 0xFFFF) {
  Record r;
  r.fill(0xFF);
  // Words are stored high byte first: 0x41305E90 puts 41 30 5E 90 into bytes 6 to 9. Bytes 0 to 5,
  // the name with its flag bits, stay 0xFF.
  base::put32(r.data() + 6, rx);
  base::put32(r.data() + 10, tx);
  base::put16(r.data() + 14, tones);
  return r;
}

// Starts each test with an erased image, a tone table and a band of 12.5 kHz reference,
// dual-modulus, without offsets. The three channel objects stay empty until create(), so a test
// can first place records or change the band.
class ChannelCodec : public ::testing::Test {
 protected:
  void SetUp() override {
    Status st;
    prom_ = image::PROM_creat(image::kImageSize, image::kImageFill, st);
    ctcss_ = CT_init(st);
    use_synthesizer(125, 1, 0, 0);
  }

  // The band the conversions are given from now on; format 1 is dual-modulus.
  void use_synthesizer(std::int32_t reference, std::uint16_t format, std::int32_t rx,
                       std::int32_t tx) {
    // Values are in units of 100 Hz: 125 is 12.5 kHz, an offset of 107000 is 10.7 MHz. Only
    // conversions handed band_ afterwards see the change, so call this before create() when
    // channel 1's first fields must already show the new band.
    band_ = {.synthesizer = {reference, format == radio::kDualModulusFormat},
             .rx_offset = rx,
             .tx_offset = tx};
  }

  std::uint8_t* bytes(std::uint16_t address) { return image::PROM_ptr(prom_.get(), address); }
  void put_record(int channel, const Record& r) {
    std::memcpy(bytes(image::channel_address(channel)), r.data(), r.size());
  }
  Record get_record(int channel) {
    Record r;
    std::memcpy(r.data(), bytes(image::channel_address(channel)), r.size());
    return r;
  }

  // Creates the three objects over the whole configuration image.
  void create() {
    ASSERT_TRUE(CH_creat(prom_.get(), image::kChannelBase, image::kCheckBase, image::kChannelCount,
                         ctcss_.get(), band_, store_, table_, fields_, quiet_));
  }

  // Declared before the store so that it is destroyed after it: members go in reverse order, and
  // the store works on this image's bytes.
  image::PromPtr prom_;
  CtcssTablePtr ctcss_;
  radio::Band band_;
  ChannelStorePtr store_;
  ChannelTablePtr table_;
  ChannelFieldsPtr fields_;
  test_dialog::RecordingDialog quiet_ = test_dialog::RecordingDialog::silent();
};

TEST_F(ChannelCodec, ErasedImageDecodesAsNothingProgrammedAndEncodesBackWithCheckE6) {
  create();
  ChannelEntry erased;
  // All ones read as no name, scrambler and tones off, normal power, aux type 3 (None), and the
  // largest codes the tone bits can hold: 31 in five bits, 255 in eight.
  erased.named = false;
  std::memcpy(erased.name, "      ", 7);
  erased.aux_type = 3;
  erased.scrambler = false;
  erased.normal_power = true;
  for (ChannelEntry::Side* s : {&erased.rx, &erased.tx}) {
    *s = ChannelEntry::Side{};
    s->kind = SignalingKind::Dcs;  // bit 30 of an erased word
  }
  erased.burst_enabled = erased.transpond_enabled = false;
  erased.duration_code = 31;
  erased.divisor_code = 255;
  for (int n = 1; n <= image::kChannelCount; ++n) {
    ASSERT_EQ((*table_)[n - 1], erased) << "channel " << n;
    EXPECT_FALSE(CH_defined_n(*table_, n));
  }

  // Channel 1 is already in the fields: 702.2 Hz, 3.2 s, nothing else shown.
  EXPECT_EQ(fields_->burst_frequency, 7022);
  // Both values are in tenths: duration code 31 means 32 tenths of a second, and divisor code 255,
  // outside the offered tones, falls back to 702.2 Hz.
  EXPECT_EQ(fields_->burst_duration, 32);
  EXPECT_FALSE(fields_->tones_on);
  EXPECT_EQ(fields_->aux_text, "None");
  EXPECT_EQ(fields_->power_text, "Normal");
  EXPECT_FALSE(fields_->scrambler);
  for (const ChannelFields::Side* s : {&fields_->rx, &fields_->tx}) {
    EXPECT_FALSE(s->programmed);
    EXPECT_EQ(s->frequency, 0);
    EXPECT_FALSE(s->signaling_valid);
    EXPECT_EQ(s->signaling_text, "None");
    EXPECT_EQ(s->signaling_shown, "       ");
  }

  image::PROM_fill(prom_.get());
  // Cleared to 0x00 first, so the 0xE6 found here afterwards can only come from CH_encode.
  std::memset(bytes(image::kCheckBase), 0x00, image::kCheckSize);
  CH_encode(*store_, *table_, image::kChannelCount);
  for (std::uint16_t a = 0; a < image::kImageSize; ++a) {
    const bool check = a >= image::kCheckBase && a < image::kTailBase;
    // Each erased side adds 0x0F + 0xFF + 0xFF = 525 to the check sum. Two sides make 1050, which
    // is 26 modulo 256, and 0xE6 (230) completes it to 256.
    ASSERT_EQ(*bytes(a), check ? 0xE6 : 0xFF) << std::hex << a;
  }
}

// The low 20 bits of the word hold the divide value, all ones meaning not programmed; the top 12
// hold the signaling, all ones meaning none. Bit 30 selects DCS, bit 29 inverts it, and three
// groups of three bits give the digits: 0x7EC is 01 1 111 101 100, inverted 754. With bit 30
// clear, the low ten of the twelve bits are the CTCSS code.
TEST_F(ChannelCodec, ReceiveWords) {
  struct Case {
    const char* what;
    std::uint32_t word;
    bool on;
    SignalingKind kind;
    std::uint16_t code;
    std::array<std::uint8_t, 3> digits;
    bool programmed;
    std::uint32_t divide;
    // Display, with reference 125, dual-modulus, no offset.
    bool valid;
    const char* text;
    const char* shown;
    std::int32_t ctcss;
    // The three digits read as a decimal number, negative when inverted: 7, 5, 4 inverted is -754.
    std::int16_t dcs;
    // In units of 100 Hz, ratio times reference less offset. 0x5E90 is N 189 and A 16, so the
    // ratio is 189 * 64 + 16 = 12112, and 12112 * 125 = 1514000.
    std::int32_t frequency;
  } cases[] = {
      {"CTCSS 123.0 Hz at 151.4 MHz",
       0x0A005E90,
       true,
       SignalingKind::Ctcss,
       0x0A0,
       {},
       true,
       0x5E90,
       true,
       "CTCSS",
       "  123.0",
       1230,
       0,
       1514000},
      {"code 0 is 250.3 Hz, not none",
       0x00005E90,
       true,
       SignalingKind::Ctcss,
       0x000,
       {},
       true,
       0x5E90,
       true,
       "CTCSS",
       "  250.3",
       2503,
       0,
       1514000},
      {"code 0x3FF is no tone of the table",
       0x3FF00000,
       true,
       SignalingKind::Ctcss,
       0x3FF,
       {},
       true,
       0,
       false,
       "None",
       "       ",
       0,
       0,
       0},
      {"DCS 023 normal",
       0x41305E90,
       true,
       SignalingKind::Dcs,
       0,
       {0, 2, 3},
       true,
       0x5E90,
       true,
       "DCS",
       "   +023",
       0,
       23,
       1514000},
      {"DCS 754 inverted",
       0x7EC05E90,
       true,
       SignalingKind::Dcs,
       1,
       {7, 5, 4},
       true,
       0x5E90,
       true,
       "DCS",
       "   -754",
       0,
       -754,
       1514000},
      {"signaling on an unprogrammed frequency",
       0x413FFFFF,
       true,
       SignalingKind::Dcs,
       0,
       {0, 2, 3},
       false,
       0,
       true,
       "DCS",
       "   +023",
       0,
       23,
       0},
      {"frequency without signaling",
       0xFFF05E90,
       false,
       SignalingKind::Dcs,
       0,
       {},
       true,
       0x5E90,
       false,
       "None",
       "       ",
       0,
       0,
       1514000},
      {"bit 6 of a dual-modulus value is not part of the ratio",
       0xFFF05ED0,
       false,
       SignalingKind::Dcs,
       0,
       {},
       true,
       0x5ED0,
       false,
       "None",
       "       ",
       0,
       0,
       1514000},
  };
  for (const Case& c : cases) {
    put_record(7, record_with(c.word));
    create();
    const ChannelEntry& e = (*table_)[6];
    EXPECT_EQ(e.rx.signaling_on, c.on) << c.what;
    EXPECT_EQ(e.rx.kind, c.kind) << c.what;
    EXPECT_EQ(e.rx.code, c.code) << c.what;
    EXPECT_EQ(e.rx.dcs_digits, c.digits) << c.what;
    EXPECT_EQ(e.rx.programmed, c.programmed) << c.what;
    EXPECT_EQ(e.rx.divide, c.divide) << c.what;
    EXPECT_EQ(CH_defined(e), c.programmed) << c.what;
    EXPECT_EQ(CH_defined_n(*table_, 7), c.programmed) << c.what;

    // Signaling can be on in the entry and still not valid in the fields: code 0x3FF has
    // signaling_on set but matches no tone, so the fields show None.
    ChannelFields f;
    CH_to_fld(f, e, ctcss_.get(), band_);
    EXPECT_EQ(f.rx.signaling_valid, c.valid) << c.what;
    EXPECT_EQ(f.rx.signaling_text, c.text) << c.what;
    EXPECT_EQ(f.rx.signaling_shown, c.shown) << c.what;
    EXPECT_EQ(f.rx.ctcss_frequency, c.ctcss) << c.what;
    EXPECT_EQ(f.rx.dcs_code, c.dcs) << c.what;
    EXPECT_EQ(f.rx.frequency, c.frequency) << c.what;

    // Decoding and encoding alone keeps every bit of the word.
    CH_encode(*store_, *table_, image::kChannelCount);
    EXPECT_EQ(base::get32(bytes(image::channel_address(7)) + 6), c.word) << c.what;
  }
}

TEST_F(ChannelCodec, UnknownToneIsDroppedOnceTheChannelPassesThroughItsFields) {
  use_synthesizer(125, 0, -700000, 0);  // divide value 0 is then 70.0000 MHz, not "0"
  put_record(1, record_with(0x3FF00000));
  create();  // channel 1 is in the fields now
  EXPECT_EQ(fields_->rx.frequency, 700000);
  EXPECT_EQ(fields_->rx.signaling_text, "None");
  // The tone is lost here: the fields say None, and CH_from_fld rebuilds the entry's signaling
  // from them, while decoding and encoding alone would keep 0x3FF.
  CH_from_fld((*table_)[0], *fields_, ctcss_.get(), band_);
  CH_encode(*store_, *table_, image::kChannelCount);
  const std::uint32_t rx = base::get32(bytes(6));
  EXPECT_EQ(rx >> 20, 0xFFFu) << "no signaling: the top 12 bits all ones";
  EXPECT_EQ(rx & 0xFFFFF, 0u) << "still programmed with divide value 0";
}

// The divide values follow from adding the offset and half a step, then dividing without
// remainder: (1514062 + 62) / 125 is 12112, and one unit more gives 12113. A dual-modulus ratio is
// split into N = ratio / 64, stored from bit 7 up, and A = ratio % 64 below bit 6: 16280 becomes
// 254 and 24, or 0x7F18. A binary ratio is stored as it is.
TEST_F(ChannelCodec, FrequencyArithmetic) {
  struct Case {
    const char* what;
    std::int32_t reference;
    bool dual_modulus;
    std::int32_t offset;
    std::int32_t frequency;
    std::uint32_t divide;
    std::int32_t back;  // frequency of that divide value
  } cases[] = {
      {"12.5 kHz, dual-modulus: N 189, A 16", 125, true, 0, 1514000, 0x05E90, 1514000},
      {"a frequency below the half step rounds down", 125, true, 0, 1514062, 0x05E90, 1514000},
      {"at the half step it rounds up (half step 62)", 125, true, 0, 1514063, 0x05E91, 1514125},
      {"low VHF, high side: ratio 16280 = N 254, A 24", 25, true, 107000, 300000, 0x7F18, 300000},
      {"UHF low side, binary: ratio 30400", 125, false, -700000, 4500000, 30400, 4500000},
      {"high VHF low side, binary, half step 12", 25, false, -214000, 1514012, 52000, 1514000},
      {"high VHF: 151.40130 rounds up", 25, false, -214000, 1514013, 52001, 1514025},
      {"no reference converts nothing", 0, false, 0, 1514000, 0, 0},
  };
  for (const Case& c : cases) {
    const radio::Synthesizer s{c.reference, c.dual_modulus};
    EXPECT_EQ(CH_divide(c.frequency, c.offset, s), c.divide) << c.what;
    EXPECT_EQ(CH_freq(c.divide, c.offset, s), c.back) << c.what;
  }
}

// Every frequency on the channel step of each band survives fields -> entry -> record -> entry
// -> fields, with the receive offset on receive and the transmit offset on transmit.
TEST_F(ChannelCodec, ChannelStepFrequenciesSurviveEveryModelBand) {
  Status st;
  image::ModelTablePtr models = image::MTAB_init(st);
  create();
  for (const image::ModelRow& row : models->rows) {
    if (row.model[0] == '\0' || row.model[6] != '1') continue;  // one variant per band split
    use_synthesizer(row.reference, row.format, row.rx_offset, row.tx_offset);
    const std::int32_t low = std::atoi(row.band_low) * 10000;
    const std::int32_t high = std::atoi(row.band_high) * 10000;
    // Advances 97 reference steps at a time, 1.2125 MHz with reference 125, starting on the lower
    // band edge.
    for (std::int32_t f = low; f <= high; f += row.reference * 97) {
      ChannelFields in = *fields_;
      in.rx.frequency = f;
      // Transmit runs down from the upper edge while receive runs up, so the sides differ except
      // where they meet, and a mix-up of sides or offsets would show.
      in.tx.frequency = high - (f - low);
      CH_from_fld((*table_)[0], in, ctcss_.get(), band_);
      CH_encode(*store_, *table_, 1);
      CH_decode(*table_, *store_, 1);
      ChannelFields out;
      CH_to_fld(out, (*table_)[0], ctcss_.get(), band_);
      ASSERT_EQ(out.rx.frequency, in.rx.frequency) << row.model;
      ASSERT_EQ(out.tx.frequency, in.tx.frequency) << row.model;
    }
  }
}

// The text decides whether a value counts: None wins over leftover values of 1230 and 754. Zero
// differs by kind: CTCSS 0 means no tone, but DCS 0 is the real code 000, stored as 0x400, which
// is bit 30 alone.
TEST_F(ChannelCodec, SignalingFromFields) {
  struct Case {
    const char* what;
    const char* text;
    std::int32_t ctcss;
    std::int16_t dcs;
    std::uint32_t top;  // bits 31-20 of the receive word after encoding
    const char* shown;  // after decoding again
  } cases[] = {
      {"CTCSS 141.2 Hz is tone 22", "CTCSS", 1412, 0, 0x080, "  141.2"},
      {"CTCSS 141.3 Hz is not a tone: no signaling", "CTCSS", 1413, 0, 0xFFF, "       "},
      {"CTCSS chosen with no tone: no signaling", "CTCSS", 0, 0, 0xFFF, "       "},
      {"DCS -23: inverted 023", "DCS", 0, -23, 0x613, "   -023"},
      {"DCS 754 normal", "DCS", 0, 754, 0x5EC, "   +754"},
      {"DCS 0", "DCS", 0, 0, 0x400, "   +000"},
      {"None", "None", 1230, 754, 0xFFF, "       "},
  };
  create();
  for (const Case& c : cases) {
    // Starts from the erased channel that create() left in the fields, so nothing carries over
    // from the case before.
    ChannelFields f = *fields_;
    f.rx.frequency = 1514000;
    f.rx.signaling_text = c.text;
    f.rx.ctcss_frequency = c.ctcss;
    f.rx.dcs_code = c.dcs;
    CH_from_fld((*table_)[0], f, ctcss_.get(), band_);
    CH_encode(*store_, *table_, 1);
    EXPECT_EQ(base::get32(bytes(6)) >> 20, c.top) << c.what;
    EXPECT_EQ(base::get32(bytes(6)) & 0xFFFFF, 0x05E90u) << c.what;
    CH_decode(*table_, *store_, 1);
    ChannelFields back;
    CH_to_fld(back, (*table_)[0], ctcss_.get(), band_);
    EXPECT_EQ(back.rx.signaling_shown, c.shown) << c.what;
  }
}

// The low seven bits of each of the six bytes hold a character and the top bit can carry a flag:
// 'B', 0x42, is stored as 0xC2. In these cases the top bit of byte 0 is clear for a named channel,
// that of byte 3 is the low bit of the aux type, and that of byte 5 is set for Normal power. A
// blank name leaves the seven character bits all ones.
TEST_F(ChannelCodec, NameFlagsPowerScramblerAndAuxFromFields) {
  struct Case {
    const char* what;
    const char* name;
    const char* aux;
    const char* power;
    bool scrambler;
    Record bytes_0_to_5;  // only the first six bytes are compared
    // Counted from 0: Type 1 is 0, Type 3 is 2, and 3 stands for None.
    std::uint16_t aux_back;
  } cases[] = {
      {"named, Type 1, Low, scrambler on",
       "ABCDEF",
       "Type 1",
       "Low",
       true,
       {0x41, 0xC2, 0x43, 0x44, 0x45, 0x46},
       0},
      {"six spaces is no name; Type 3, Normal",
       "      ",
       "Type 3",
       "Normal",
       false,
       {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF},
       2},
      {"short name padded with spaces; Type 2",
       "AB",
       "Type 2",
       "Normal",
       true,
       {0x41, 0xC2, 0x20, 0xA0, 0x20, 0xA0},
       1},
      {"tabs are blank too; aux not T: None",
       "\t \t",
       "None",
       "Normal",
       false,
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       3},
      {"aux T with sixth character not 1-3: None",
       "X",
       "Type 4",
       "Low",
       false,
       {0x58, 0xA0, 0xA0, 0xA0, 0xA0, 0x20},
       3},
  };
  create();
  for (const Case& c : cases) {
    ChannelFields f = *fields_;
    f.name = c.name;
    f.aux_text = c.aux;
    f.power_text = c.power;
    f.scrambler = c.scrambler;
    CH_from_fld((*table_)[0], f, ctcss_.get(), band_);
    CH_encode(*store_, *table_, 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(*bytes(i), c.bytes_0_to_5[i]) << c.what << " byte " << i;
    CH_decode(*table_, *store_, 1);
    EXPECT_EQ((*table_)[0].aux_type, c.aux_back) << c.what;
    ChannelFields back;
    CH_to_fld(back, (*table_)[0], ctcss_.get(), band_);
    EXPECT_EQ(back.scrambler, c.scrambler) << c.what;
    EXPECT_EQ(back.power_text, c.power) << c.what;
  }
}

// In the stored word, bit 15 clear means burst on and bit 14 clear means transpond on; bits 12 to
// 8 hold the duration in tenths of a second less one, bits 7 to 0 the divisor. So 0x6413 is burst
// only, code 4 (0.5 s), divisor 19.
TEST_F(ChannelCodec, BurstAndTranspondTones) {
  struct Case {
    const char* what;
    bool burst, transpond;
    std::int32_t frequency, duration;  // as entered
    std::uint16_t word;                // bytes 14-15 after encoding
    // The tones shown fit 625000 / (divisor + 1) in tenths of a hertz: 625000 / 36 gives 17361, so
    // an entered 17500 comes back changed.
    std::int32_t frequency_back, duration_back;
  } cases[] = {
      {"1750.0 Hz is divisor 35 and shows 1736.1 Hz; 0.1 s is code 0", true, true, 17500, 1, 0x2023,
       17361, 1},
      {"transpond only still keeps the codes", false, true, 7022, 32, 0xBF58, 7022, 32},
      {"burst only", true, false, 31250, 5, 0x6413, 31250, 5},
      {"both off: FF FF, and the codes are gone", false, false, 17500, 1, 0xFFFF, 7022, 32},
  };
  create();
  for (const Case& c : cases) {
    ChannelFields f = *fields_;
    f.burst_enabled = c.burst;
    f.transpond_enabled = c.transpond;
    f.burst_frequency = c.frequency;
    f.burst_duration = c.duration;
    CH_from_fld((*table_)[0], f, ctcss_.get(), band_);
    CH_encode(*store_, *table_, 1);
    EXPECT_EQ(base::get16(bytes(14)), c.word) << c.what;
    CH_decode(*table_, *store_, 1);
    ChannelFields back;
    CH_to_fld(back, (*table_)[0], ctcss_.get(), band_);
    EXPECT_EQ(back.burst_frequency, c.frequency_back) << c.what;
    EXPECT_EQ(back.burst_duration, c.duration_back) << c.what;
    EXPECT_EQ(back.tones_on, c.burst || c.transpond) << c.what;
  }
}

// Both edges of the offered range, 19 and 89, show their own tone; their outer neighbours 18 and
// 90 fall back to 702.2 Hz, the tone of divisor 88.
TEST_F(ChannelCodec, DivisorCodesOutsideTheOfferedTonesShowAs702Hz) {
  struct Case {
    std::uint16_t divisor;
    std::int32_t shown;
  } cases[] = {{18, 7022}, {19, 31250}, {89, 6944}, {90, 7022}, {0, 7022}, {35, 17361}};
  for (const Case& c : cases) {
    ChannelEntry e;
    e.burst_enabled = true;
    e.divisor_code = c.divisor;
    ChannelFields f;
    CH_to_fld(f, e, ctcss_.get(), band_);
    EXPECT_EQ(f.burst_frequency, c.shown) << c.divisor;
    EXPECT_EQ(e.divisor_code, c.divisor) << "the entry itself is left alone";
  }
}

// The transmit side stays programmed throughout, so the receive side alone decides whether the
// channel is defined.
TEST_F(ChannelCodec, FrequencyZeroMakesTheChannelUndefined) {
  put_record(1, record_with(0x0A005E90, 0xFFF05E90));
  create();
  ASSERT_TRUE(CH_defined_n(*table_, 1));
  fields_->rx.frequency = 0;
  CH_from_fld((*table_)[0], *fields_, ctcss_.get(), band_);
  EXPECT_FALSE(CH_defined_n(*table_, 1));
  CH_encode(*store_, *table_, 1);
  EXPECT_EQ(base::get32(bytes(6)), 0x0A0FFFFFu) << "frequency half all ones, tone kept";
}

// The check byte brings the divide bits of both words, that is the low half of bytes 7 and 11 and
// the whole of 8, 9, 12 and 13, to a sum of 0 modulo 256. For 0x41305E90 with transmit erased,
// 0x5E + 0x90 + 525 = 763 leaves 251, so the check is 5.
TEST_F(ChannelCodec, CheckBytesOfFirstAndLastChannel) {
  struct Case {
    int channel;
    Record record;
    std::uint8_t check;
  } cases[] = {
      {1, record_with(0x41305E90), 0x05},
      {320, record_with(0x41305E90), 0x05},
      // Signaling bits in bytes 7 and 11 are not covered.
      {320, record_with(0x413FFFFF, 0x7EC05E90), 0x05},
      {2, record_with(0xFFF00000, 0xFFF00000), 0x00},
  };
  for (const Case& c : cases) {
    put_record(c.channel, c.record);
    create();
    CH_encode(*store_, *table_, image::kChannelCount);
    EXPECT_EQ(*bytes(image::check_address(c.channel)), c.check) << c.channel;
    EXPECT_EQ(get_record(c.channel), c.record) << c.channel;
    // Erases the channel again for the next case; its check byte needs no reset, since encoding
    // rewrites the whole check area.
    put_record(c.channel, record_with(0xFFFFFFFF));
  }
  EXPECT_EQ(image::check_address(320), 0x1FFB);
  EXPECT_EQ(image::channel_address(320) + 15, 0x13FF);
}

TEST_F(ChannelCodec, OneChannelOfTheTestImage) {
  Status st;
  image::PromPtr rxtx = image::PROM_creat(image::kRxTxSize, 0xFF, st);
  ChannelStorePtr store;
  ChannelTablePtr table;
  ChannelFieldsPtr fields;
  ASSERT_TRUE(
      CH_creat(rxtx.get(), 0x00, 0x10, 1, ctcss_.get(), band_, store, table, fields, quiet_));
  ASSERT_EQ(table->size(), 1u);
  // Transmit stays at 0, not programmed, so its word remains all ones and the check byte is 5, as
  // for the same frequency in the full image.
  fields->rx.frequency = 1514000;
  CH_from_fld(table->front(), *fields, ctcss_.get(), band_);
  CH_encode(*store, *table, 1);
  const std::uint8_t* b = image::PROM_ptr(rxtx.get(), 0);
  EXPECT_EQ(base::get32(b + 6), 0xFFF05E90u);
  EXPECT_EQ(b[0x10], 0x05) << "check byte at 0x10";
  for (int a = 0x11; a < 0x20; ++a) EXPECT_EQ(b[a], 0xFF) << a;
}

TEST_F(ChannelCodec, CreatorRefusesAnImageThatDoesNotHoldTheRange) {
  Status st;
  image::PromPtr small = image::PROM_creat(image::kRxTxSize, 0xFF, st);
  test_dialog::RecordingDialog dialog;
  // For 320 channels the last record ends at 0x13FF and the last check byte lies at 0x1FFB, which
  // this image does not reach.
  EXPECT_FALSE(CH_creat(small.get(), 0x0000, 0x1EBC, 320, ctcss_.get(), band_, store_, table_,
                        fields_, dialog));
  EXPECT_EQ(dialog.log,
            (std::vector<std::string>{"TRACE CH_creat(0303)",
                                      "ATTENTION Problem with Prom image. / CH_creat(0303)"}));
  dialog.log.clear();
  EXPECT_FALSE(CH_creat(nullptr, 0, 0x10, 1, ctcss_.get(), band_, store_, table_, fields_, dialog));
  EXPECT_EQ(dialog.log,
            (std::vector<std::string>{"TRACE CH_creat(0004)",
                                      "ATTENTION Problem with Prom image. / CH_creat(0004)"}));
  EXPECT_FALSE(store_ || table_ || fields_);
}

TEST_F(ChannelCodec, CreatorReportsEachFailingStepAndKeepsNothing) {
  const std::vector<std::string> steps = {"CH_creat(0001)", "CH_creat_data(0001)",
                                          "CH_creat_fld(0001)"};
  // The helper fails each allocation in turn, so the distinct trace lines must come in creation
  // order: store, table, fields. Its last round succeeds and leaves the three objects in the
  // fixture for the releases below.
  const std::vector<std::string> seen = test_support::creator_failure_traces(
      [&](base::Dialog& dialog) {
        return CH_creat(prom_.get(), image::kChannelBase, image::kCheckBase, image::kChannelCount,
                        ctcss_.get(), band_, store_, table_, fields_, dialog);
      },
      [&] { return !store_ && !table_ && !fields_; });
  EXPECT_EQ(seen, steps);
  // Released in the reverse of the order of creation; each call also empties the pointer it is
  // given.
  CH_free_fld(fields_);
  CH_free_data(table_);
  CH_free(store_);
  EXPECT_FALSE(store_ || table_ || fields_);
  CH_free(store_);  // releasing an absent object is allowed
}

// Over random images: encoding what was decoded writes the channel records and check bytes and
// nothing else; the check sums hold; a second round trip changes nothing; and the entries keep
// every value that carries meaning (the signaling kind of a side without signaling, and the tone
// codes while both tones are off, are not kept).
TEST_F(ChannelCodec, RandomImagesRoundTrip) {
  // The fixed seed gives the same images on each run, so a failing round can be repeated.
  std::mt19937 random(20240611);
  auto meaning = [](ChannelEntry e) {
    // A side or tone word that is off is encoded as all ones, which decodes as kind Dcs (bit 30
    // set) and codes 31 and 255. Setting those values on both tables before comparing leaves only
    // differences that matter.
    for (ChannelEntry::Side* s : {&e.rx, &e.tx}) {
      if (!s->signaling_on) s->kind = SignalingKind::Dcs;
    }
    if (!e.burst_enabled && !e.transpond_enabled) {
      e.duration_code = 31;
      e.divisor_code = 255;
    }
    return e;
  };
  for (int round = 0; round < 40; ++round) {
    std::vector<std::uint8_t> before(image::kImageSize);
    for (auto& b : before) b = static_cast<std::uint8_t>(random());
    std::memcpy(bytes(0), before.data(), before.size());
    create();
    const ChannelTable first = *table_;
    CH_encode(*store_, *table_, image::kChannelCount);
    const std::vector<std::uint8_t> once(bytes(0), bytes(0) + image::kImageSize);
    for (std::size_t a = 0; a < before.size(); ++a) {
      // The channel records lie below kGroupBase, and the check bytes run from kCheckBase up to
      // kTailBase.
      const bool written =
          a < image::kGroupBase || (a >= image::kCheckBase && a < image::kTailBase);
      if (!written) {
        ASSERT_EQ(once[a], before[a]) << "encode wrote " << std::hex << a;
      }
    }
    for (int n = 1; n <= image::kChannelCount; ++n) {
      const std::uint8_t* r = bytes(image::channel_address(n));
      const unsigned sum = (r[7] & 0x0F) + r[8] + r[9] + (r[11] & 0x0F) + r[12] + r[13] +
                           *bytes(image::check_address(n));
      ASSERT_EQ(sum % 256, 0u) << "channel " << n;
    }

    ChannelTable second(image::kChannelCount);
    CH_decode(second, *store_, image::kChannelCount);
    for (int i = 0; i < image::kChannelCount; ++i)
      ASSERT_EQ(meaning(second[i]), meaning(first[i])) << "round " << round << " channel " << i + 1;
    // Encodes a copy, so that second stays as decoded for the last comparison.
    ChannelTable work = second;
    CH_encode(*store_, work, image::kChannelCount);
    ASSERT_TRUE(std::equal(once.begin(), once.end(), bytes(0))) << "round " << round;
    ChannelTable third(image::kChannelCount);
    CH_decode(third, *store_, image::kChannelCount);
    // Compared without meaning(): the first encode already replaced the values that do not
    // survive, so from then on the trip must be exact.
    ASSERT_EQ(third, second) << "round " << round;
  }
}

}  // namespace
}  // namespace channels
