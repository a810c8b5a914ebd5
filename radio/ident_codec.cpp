#include "radio/ident_codec.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/bytes.h"
#include "base/creator.h"
#include "base/layout.h"
#include "base/text.h"
#include "image/address_map.h"
#include "radio/ident_state.h"
#include "radio/synthesizer.h"

namespace radio {
namespace {

using base::Bits;
using base::blank;
using base::char_at;
using base::Flag;

// ---- Identification block (101 bytes from 0x1880, big-endian numbers) ----------------------
constexpr int kModelAt = 0x00;  // 8 characters
constexpr int kModelLength = 8;
constexpr int kRxOffsetAt = 0x08;   // signed 32-bit; FF FF FF FF = not set
constexpr int kTxOffsetAt = 0x0C;   // signed 32-bit
constexpr int kReferenceAt = 0x10;  // 16-bit; FF FF = not set
constexpr int kSynthAt = 0x12;      // word:
constexpr Bits kFormatCode{15, 14};
constexpr Bits kReferenceDivider{13, 0};
constexpr int kBandStartAt = 0x14;  // lower band limit in 25.6 kHz units
constexpr int kRxCentreAt = 0x16;   // word: bits 10-0, bits 15-11 written 0
constexpr int kTxCentreAt = 0x18;
constexpr Bits kCentreCode{10, 0};
constexpr int kHeadAt = 0x1A;
constexpr Bits kHeadAlwaysOnes{7, 3};
constexpr Flag kFullDuplex = base::yes_when_clear(2);
constexpr Flag kMomentaryKnob = base::yes_when_clear(1);
constexpr Flag kNoNames = base::yes_when_set(0);
// 0x1B: not read or written.
constexpr int kUpperBandAt = 0x1C;  // four BCD digits, MHz, high nibble first
constexpr int kLowerBandAt = 0x1E;
constexpr int kBandDigits = 4;
constexpr Bits kHighNibble{7, 4};
constexpr Bits kLowNibble{3, 0};
constexpr int kSerialAt = 0x20;  // 16 characters each; sixteen 0xFF when blank
constexpr int kCustomerAt = 0x30;
constexpr int kDateAt = 0x40;
constexpr int kTextLength = 16;
constexpr int kPolarityAt = 0x50;
constexpr Flag kPolarityProgrammed = base::yes_when_clear(7);
constexpr Flag kTxDcsInverted = base::yes_when_set(6);
constexpr Flag kRxDcsInverted = base::yes_when_set(5);
constexpr Bits kPolarityAlwaysOnes{4, 2};
constexpr Bits kBeepE{1, 0};
constexpr int kBeepsAt = 0x51;
constexpr Bits kBeepBits[4] = {{7, 6}, {5, 4}, {3, 2}, {1, 0}};  // A, B, C, D
constexpr int kNoiseTailAt = 0x52;                               // 5 ms units
constexpr int kCtcssTailAt = 0x53;                               // 5 ms units
constexpr int kDcsTailAt = 0x54;                                 // 7.44 ms units
constexpr int kKept55At = 0x55;
constexpr int kPanelPortAt = 0x56;
constexpr Bits kPanelConfig{7, 4};
constexpr Bits kPortType{3, 0};
constexpr int kAuxKeysAt = 0x57;  // bit 0 = key 1 ... bit 7 = key 8; 1 = enabled
constexpr int kScanAt = 0x58;     // bit 7 written 0
constexpr Flag kScanSampling = base::yes_when_set(6);
constexpr Flag kMuteUntilCalled = base::yes_when_set(5);
constexpr Flag kOneTouchGroup = base::yes_when_clear(4);
constexpr Flag kOneButtonPriority = base::yes_when_clear(3);
constexpr Flag kScanHold = base::yes_when_clear(2);
constexpr Bits kSquelchPermission{1, 0};
constexpr int kDuplexStepsAt = 0x59;  // signed 32-bit
// 0x5D-0x5E: not read or written.
constexpr int kKept5FAt = 0x5F;
// 0x60-0x64: not read or written.
constexpr std::uint8_t kErased = 0xFF;

// ---- Derivations and display units ---------------------------------------------------------
constexpr std::int32_t kDividerBase = 128000;  // 12.8 MHz in 100 Hz units
constexpr std::int32_t kBandStartStep = 256;   // 25.6 kHz in 100 Hz units
constexpr std::int32_t kPerMhz = 10000;        // 100 Hz units in one MHz
constexpr int kCentreShift = 8;
constexpr int kNamesHeadAt = 6;  // the model number's seventh character: control head type
constexpr char kNamesHead = '2';
constexpr int kTailStep = 5;                // milliseconds
constexpr std::int32_t kDcsTailStep = 744;  // hundredths of a millisecond

constexpr const char* kBeepTexts[] = {"Silent", "Silent", "High Volume", "Low Volume"};
constexpr const char* kPermissionTexts[] = {"Permit Both", "Permit Decode", "Permit Encode",
                                            "Disable Both"};

// Characters with bit 7 set read as spaces, up to the first 0x00.
void decode_text(const std::uint8_t* from, char* to, int length) {
  std::memcpy(to, from, static_cast<std::size_t>(length));
  to[length] = '\0';
  base::clean_text(to);
}

void encode_text(const char* from, std::uint8_t* to, int length) {
  if (blank(from, length))
    std::memset(to, kErased, static_cast<std::size_t>(length));
  else
    std::memcpy(to, from, static_cast<std::size_t>(length));
}

void decode_bcd(const std::uint8_t* from, char* to) {
  for (int i = 0; i < kBandDigits; ++i) {
    const std::uint8_t b = from[i / 2];
    to[i] = static_cast<char>('0' + (i % 2 == 0 ? kHighNibble.get(b) : kLowNibble.get(b)));
  }
  to[kBandDigits] = '\0';
}

void encode_bcd(const char* from, std::uint8_t* to) {
  for (int i = 0; i < kBandDigits / 2; ++i)
    to[i] =
        static_cast<std::uint8_t>(kHighNibble.put(static_cast<std::uint8_t>(from[2 * i] - '0')) |
                                  kLowNibble.put(static_cast<std::uint8_t>(from[2 * i + 1] - '0')));
}

// The band digits read as a decimal number (up to the first character that is not a digit).
std::int32_t band_mhz(const char* digits) {
  std::int32_t value = 0;
  for (int i = 0; i < kBandDigits && digits[i] >= '0' && digits[i] <= '9'; ++i)
    value = value * 10 + (digits[i] - '0');
  return value;
}

// The offset on the high side: its magnitude. The most negative offset has one that does not
// fit in 32 bits; the largest that does stands in for it.
std::int32_t high_side(std::int32_t v) {
  if (v >= 0) return v;
  return v == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max()
                                                       : -v;
}

// The offset on the low side: minus its magnitude, which a negative offset already is (so the
// most negative one is never negated).
std::int32_t low_side(std::int32_t v) {
  return v > 0 ? -v : v;
}

// The synthesizer constants that follow from the record's reference, format, offsets and band.
void derive(IdentRecord& r) {
  const std::int32_t reference = r.reference;
  const std::int32_t lower = band_mhz(r.lower_band);
  const std::int32_t upper = band_mhz(r.upper_band);
  r.reference_divider = static_cast<std::uint16_t>(reference > 0 ? kDividerBase / reference : 0);
  r.band_start_code = static_cast<std::uint16_t>(lower * kPerMhz / kBandStartStep);
  const std::int32_t centre = (lower + upper) / 2 * kPerMhz;
  const Synthesizer synth{reference, r.format == kDualModulusFormat};
  r.rx_centre_code = static_cast<std::uint16_t>(
      kCentreCode.get(synth_divide(centre, r.rx_offset, synth) >> kCentreShift));
  r.tx_centre_code = static_cast<std::uint16_t>(
      kCentreCode.get(synth_divide(centre, r.tx_offset, synth) >> kCentreShift));
  r.duplex_steps =
      reference > 0
          ? static_cast<std::int32_t>((std::int64_t{r.tx_offset} - r.rx_offset) / reference)
          : 0;
}

// Copies a text into a buffer of `size` characters, terminator included.
void copy_text(char* to, const char* from, std::size_t size) {
  const std::size_t n = strnlen(from, size - 1);
  std::memcpy(to, from, n);
  std::memset(to + n, 0, size - n);
}

// Copies what the rest of the program consults into the identification state; the model-valid
// flag is left to the caller.
void refresh_state(IdentState& s, const IdentRecord& r) {
  s.rx_offset = r.rx_offset;
  s.tx_offset = r.tx_offset;
  s.reference = r.reference;
  s.format = r.format;
  s.names = !r.no_names;
  s.lower_limit = static_cast<std::uint32_t>(band_mhz(r.lower_band) * kPerMhz);
  s.upper_limit = static_cast<std::uint32_t>(band_mhz(r.upper_band) * kPerMhz);
  copy_text(s.model, r.model, sizeof s.model);
  copy_text(s.serial, r.serial, sizeof s.serial);
  copy_text(s.customer, r.customer, sizeof s.customer);
  copy_text(s.date, r.date, sizeof s.date);
}

// Sets the model-valid flag when the record's model number is in the table; never clears it.
bool model_valid_after_lookup(IdentState& s, const IdentRecord& r, image::ModelTable* models) {
  Status st = kOk;
  image::MTAB_lookup(models, r.model, st);
  if (st == image::kMtabFound) RD_set_valid(s);
  return RD_valid(s);
}

}  // namespace

bool RD_creat(image::Prom* image, IdentStorePtr& store, IdentRecordPtr& record,
              IdentFieldsPtr& fields, base::Dialog& dialog) {
  base::Creation made(dialog, "RD_creat", store, record, fields);
  if (const Status st = image::PROM_holds(image, image::kIdentBase, image::kIdentSize); st != kOk)
    return made.refuse(base::kBadImage, st);
  if (!made.make_store(IdentStore{image, image::kIdentBase, image::kIdentSize,
                                  image::PROM_ptr(image, image::kIdentBase)}) ||
      !made.make_data() || !made.make_fields())
    return false;
  RD_decode(*record, *store);
  RD_to_fld(*fields, *record);
  return true;
}

void RD_free(IdentStorePtr& store) {
  store.reset();
}
void RD_free_data(IdentRecordPtr& record) {
  record.reset();
}
void RD_free_fld(IdentFieldsPtr& fields) {
  fields.reset();
}

void RD_decode(IdentRecord& r, const IdentStore& store) {
  const std::uint8_t* b = store.bytes;
  decode_text(b + kModelAt, r.model, kModelLength);
  decode_text(b + kSerialAt, r.serial, kTextLength);
  decode_text(b + kCustomerAt, r.customer, kTextLength);
  decode_text(b + kDateAt, r.date, kTextLength);

  r.rx_offset = static_cast<std::int32_t>(base::get32(b + kRxOffsetAt));
  r.tx_offset = static_cast<std::int32_t>(base::get32(b + kTxOffsetAt));
  r.reference = base::get16(b + kReferenceAt);
  const std::uint16_t synth = base::get16(b + kSynthAt);
  r.format = static_cast<std::uint8_t>(kFormatCode.get(synth));
  r.reference_divider = static_cast<std::uint16_t>(kReferenceDivider.get(synth));
  r.band_start_code = base::get16(b + kBandStartAt);
  r.rx_centre_code = static_cast<std::uint16_t>(kCentreCode.get(base::get16(b + kRxCentreAt)));
  r.tx_centre_code = static_cast<std::uint16_t>(kCentreCode.get(base::get16(b + kTxCentreAt)));

  r.full_duplex = kFullDuplex.get(b[kHeadAt]);
  r.momentary_knob = kMomentaryKnob.get(b[kHeadAt]);
  r.no_names = kNoNames.get(b[kHeadAt]);

  decode_bcd(b + kUpperBandAt, r.upper_band);
  decode_bcd(b + kLowerBandAt, r.lower_band);

  r.dcs_polarity_programmed = kPolarityProgrammed.get(b[kPolarityAt]);
  r.tx_dcs_inverted = kTxDcsInverted.get(b[kPolarityAt]);
  r.rx_dcs_inverted = kRxDcsInverted.get(b[kPolarityAt]);
  r.beep[4] = static_cast<std::uint8_t>(kBeepE.get(b[kPolarityAt]));
  for (int i = 0; i < 4; ++i) r.beep[i] = static_cast<std::uint8_t>(kBeepBits[i].get(b[kBeepsAt]));

  r.noise_tail_code = b[kNoiseTailAt];
  r.ctcss_tail_code = b[kCtcssTailAt];
  r.dcs_tail_code = b[kDcsTailAt];
  r.kept_55 = b[kKept55At];
  r.panel_config = static_cast<std::uint8_t>(kPanelConfig.get(b[kPanelPortAt]));
  r.port_type = static_cast<std::uint8_t>(kPortType.get(b[kPanelPortAt]));

  for (int k = 0; k < kAuxKeys; ++k) r.aux_key[k] = base::yes_when_set(k).get(b[kAuxKeysAt]);
  const std::uint8_t scan = b[kScanAt];
  r.squelch_permission = static_cast<std::uint8_t>(kSquelchPermission.get(scan));
  r.scan_hold = kScanHold.get(scan);
  r.one_button_priority = kOneButtonPriority.get(scan);
  r.one_touch_group = kOneTouchGroup.get(scan);
  r.mute_until_called = kMuteUntilCalled.get(scan);
  r.scan_sampling = kScanSampling.get(scan);

  r.duplex_steps = static_cast<std::int32_t>(base::get32(b + kDuplexStepsAt));
  r.kept_5f = b[kKept5FAt];
}

void RD_encode(IdentStore& store, const IdentRecord& r) {
  std::uint8_t* b = store.bytes;
  std::memcpy(b + kModelAt, r.model, kModelLength);
  encode_text(r.serial, b + kSerialAt, kTextLength);
  encode_text(r.customer, b + kCustomerAt, kTextLength);
  encode_text(r.date, b + kDateAt, kTextLength);
  encode_bcd(r.upper_band, b + kUpperBandAt);
  encode_bcd(r.lower_band, b + kLowerBandAt);

  base::put32(b + kRxOffsetAt, static_cast<std::uint32_t>(r.rx_offset));
  base::put32(b + kTxOffsetAt, static_cast<std::uint32_t>(r.tx_offset));
  base::put16(b + kReferenceAt, r.reference);
  base::put16(b + kSynthAt, kFormatCode.put(r.format) | kReferenceDivider.put(r.reference_divider));
  base::put16(b + kBandStartAt, r.band_start_code);
  base::put16(b + kRxCentreAt, kCentreCode.put(r.rx_centre_code));
  base::put16(b + kTxCentreAt, kCentreCode.put(r.tx_centre_code));

  b[kHeadAt] =
      static_cast<std::uint8_t>(kHeadAlwaysOnes.mask() | kFullDuplex.put(r.full_duplex) |
                                kMomentaryKnob.put(r.momentary_knob) | kNoNames.put(r.no_names));
  // Bits 7 and 6 are written 0: after any encode the polarities read as programmed and the
  // transmit polarity as normal.
  b[kPolarityAt] = static_cast<std::uint8_t>(kPolarityAlwaysOnes.mask() | kBeepE.put(r.beep[4]) |
                                             kRxDcsInverted.put(r.rx_dcs_inverted));
  std::uint32_t beeps = 0;
  for (int i = 0; i < 4; ++i) beeps |= kBeepBits[i].put(r.beep[i]);
  b[kBeepsAt] = static_cast<std::uint8_t>(beeps);

  b[kNoiseTailAt] = r.noise_tail_code;
  b[kCtcssTailAt] = r.ctcss_tail_code;
  b[kDcsTailAt] = static_cast<std::uint8_t>(r.dcs_tail_code);
  b[kKept55At] = r.kept_55;
  b[kPanelPortAt] =
      static_cast<std::uint8_t>(kPanelConfig.put(r.panel_config) | kPortType.put(r.port_type));

  std::uint32_t keys = 0;
  for (int k = 0; k < kAuxKeys; ++k) keys |= base::yes_when_set(k).put(r.aux_key[k]);
  b[kAuxKeysAt] = static_cast<std::uint8_t>(keys);
  b[kScanAt] = static_cast<std::uint8_t>(
      kSquelchPermission.put(r.squelch_permission) | kScanHold.put(r.scan_hold) |
      kOneButtonPriority.put(r.one_button_priority) | kOneTouchGroup.put(r.one_touch_group) |
      kMuteUntilCalled.put(r.mute_until_called) | kScanSampling.put(r.scan_sampling));

  base::put32(b + kDuplexStepsAt, static_cast<std::uint32_t>(r.duplex_steps));
  b[kKept5FAt] = r.kept_5f;
}

void RD_to_fld(IdentFields& f, const IdentRecord& r) {
  f.injection = r.rx_offset == kOffsetNotSet ? "         "
                : r.rx_offset < 0            ? "Low Side"
                                             : "High Side";
  f.reference = r.reference == kReferenceNotSet ? 0 : r.reference;
  for (int i = 0; i < kBeeps; ++i) f.beep_text[i] = kBeepTexts[r.beep[i] & 3];
  f.port_text = r.port_type <= 3 ? std::string("Type ") + static_cast<char>('1' + r.port_type)
                                 : std::string("None");
  f.panel_text = r.panel_config <= 3
                     ? std::string("Config ") + static_cast<char>('1' + r.panel_config)
                     : std::string("Standard");
  f.permission_text = kPermissionTexts[r.squelch_permission & 3];
  f.noise_tail = static_cast<std::int16_t>(r.noise_tail_code * kTailStep);
  f.ctcss_tail = static_cast<std::int16_t>(r.ctcss_tail_code * kTailStep);
  f.dcs_tail = r.dcs_tail_code * kDcsTailStep;
}

void RD_from_fld(IdentState& s, IdentRecord& r, const IdentFields& f, image::ModelTable* models) {
  const std::int32_t old_offset = r.rx_offset;
  const std::uint16_t old_reference = r.reference;
  switch (char_at(f.injection, 0)) {
    case 'H':
      r.rx_offset = high_side(r.rx_offset);
      break;
    case 'L':
      r.rx_offset = low_side(r.rx_offset);
      break;
    default:
      break;
  }
  r.reference = static_cast<std::uint16_t>(f.reference);
  for (int i = 0; i < kBeeps; ++i) {
    const char c = char_at(f.beep_text[i], 0);
    r.beep[i] = c == 'S' ? kBeepSilent : c == 'H' ? kBeepHigh : kBeepLow;
  }
  const char port = char_at(f.port_text, 5);
  r.port_type = char_at(f.port_text, 0) == 'T' && port >= '1' && port <= '4'
                    ? static_cast<std::uint8_t>(port - '1')
                    : kPortNone;
  const char panel = char_at(f.panel_text, 7);
  r.panel_config = char_at(f.panel_text, 0) == 'C' && panel >= '1' && panel <= '4'
                       ? static_cast<std::uint8_t>(panel - '1')
                       : kPanelStandard;
  switch (char_at(f.permission_text, 7)) {
    case 'B':
      r.squelch_permission = kPermitBoth;
      break;
    case 'D':
      r.squelch_permission = kPermitDecode;
      break;
    case ' ':
      r.squelch_permission = kDisableBoth;
      break;
    default:
      r.squelch_permission = kPermitEncode;
      break;
  }
  r.noise_tail_code = static_cast<std::uint8_t>((f.noise_tail + 2) / kTailStep);
  r.ctcss_tail_code = static_cast<std::uint8_t>((f.ctcss_tail + 2) / kTailStep);
  r.dcs_tail_code = static_cast<std::uint8_t>((f.dcs_tail + kDcsTailStep / 2) / kDcsTailStep);

  // The reference divider, centre codes and duplex steps follow a model of the table: right
  // after a model number was entered (or while a known one is applied) the accepted side or
  // reference must move them, or the radio's synthesizer would disagree with the channel
  // divide values. Without a known model there is no band to derive them from (an erased
  // block reads its band as "????"), and a radio's own factory constants are kept as read.
  Status st = kOk;
  image::MTAB_lookup(models, r.model, st);
  const bool known = st == image::kMtabFound;
  if (known && (r.rx_offset != old_offset || r.reference != old_reference) && r.reference != 0 &&
      r.reference != kReferenceNotSet)
    derive(r);

  if (known) RD_set_valid(s);
  if (RD_valid(s)) refresh_state(s, r);
}

void RD_apply(IdentState& s, const IdentRecord& record, image::ModelTable* models) {
  model_valid_after_lookup(s, record, models);
  refresh_state(s, record);
}

Band band_of(const IdentRecord& record, image::ModelTable* models) {
  IdentState s;
  RD_apply(s, record, models);
  return RD_band(s);
}

void RD_from_model(IdentRecord& r, const image::ModelRow& row) {
  copy_text(r.model, row.model, sizeof r.model);
  r.rx_offset = row.rx_offset;
  r.tx_offset = row.tx_offset;
  r.reference = row.reference;
  r.format = row.format;
  r.no_names = row.model[kNamesHeadAt] != kNamesHead;
  copy_text(r.lower_band, row.band_low, sizeof r.lower_band);
  copy_text(r.upper_band, row.band_high, sizeof r.upper_band);
  r.rx_dcs_inverted = row.rx_dcs_inverted != 0;
  derive(r);
}

bool RD_refresh(IdentState& s, image::Prom* configuration, image::ModelTable* models,
                bool clear_valid, base::Dialog& dialog) {
  IdentStorePtr store;
  IdentRecordPtr record;
  IdentFieldsPtr fields;
  if (!RD_creat(configuration, store, record, fields, dialog)) return false;
  if (clear_valid) RD_clear_valid(s);
  RD_apply(s, *record, models);
  return true;
}

}  // namespace radio
