/*
 * Converts 32-byte group records between the PROM image, decoded entries and the units shown to
 * the operator. On loading, GR_creat checks the range, makes the three levels, decodes every
 * record and converts the first entry into fields. Edits travel the other way: GR_from_fld changes
 * one entry, then GR_encode writes the whole table straight into the image. Entries keep raw
 * codes, so a value the form cannot show exactly survives until GR_from_fld replaces it.
 */
#include "groups/group_codec.h"

#include <cstring>

#include "base/bytes.h"
#include "base/creator.h"
#include "base/layout.h"
#include "base/text.h"
#include "image/address_map.h"

namespace groups {
namespace {

using base::Bits;
using base::Flag;

// ---- Group record (32 bytes, big-endian words) ---------------------------------------------
constexpr int kNameAt = 0x00;  // two characters; 0xFF 0xFF = no name
constexpr int kNameLength = 2;
// 0x02: not used, never read or written.
constexpr int kPri1At = 0x03;         // word
constexpr int kPri2At = 0x05;         // word
// Seven bits must be 0 for a priority channel to count as present; one set bit is enough to make
// it absent, whatever the code below them says.
constexpr Bits kPriAbsent{15, 9};     // all 0 = present; written all 1 when absent
constexpr Bits kPriCode{8, 0};        // channel number - 1
constexpr int kBusyTimeOutAt = 0x07;  // word
constexpr Bits kBusyCode{15, 13};
constexpr Bits kTimeOutCode{12, 0};
constexpr int kIntervalAAt = 0x09;
constexpr int kIntervalBAt = 0x0A;
constexpr Bits kIntervalBDcs{7, 4};
constexpr Bits kIntervalBCtcss{3, 0};
constexpr int kRxHoldAt = 0x0B;
constexpr int kTxHoldAt = 0x0C;
constexpr int kUnkeyAt = 0x0D;
constexpr int kSamplingAt = 0x0E;
constexpr Bits kRateCode{7, 3};
constexpr Bits kRatioCode{2, 0};
constexpr int kScanFlagsAt = 0x0F;
// Polarity differs from bit to bit, so go through get and put rather than testing bits: with every
// answer no the scan byte is 0x9F, with every answer yes 0x67.
constexpr Flag kHoldWhenBusy = base::yes_when_clear(7);
constexpr Flag kBusyIfDecoded = base::yes_when_set(6);
constexpr Flag kTxOnPriority = base::yes_when_set(5);
constexpr Flag kClearAtPowerOff = base::yes_when_clear(4);
constexpr Flag kClearAtScanOff = base::yes_when_clear(3);
constexpr Bits kScanAlwaysOnes{2, 0};  // written 111, ignored when read
constexpr int kAniFlagsAt = 0x10;
// All four ANI flags mean yes when clear, so an erased 0xFF byte reads as ANI off with no decode
// format.
constexpr Flag kAniInUse = base::yes_when_clear(7);
constexpr Flag kPttAni = base::yes_when_clear(6);
constexpr Flag kAniTranspond = base::yes_when_clear(5);
constexpr Flag kAniOnMon = base::yes_when_clear(4);
constexpr Bits kFormatCode{3, 0};
constexpr int kAniRateAt = 0x11;
constexpr Bits kAniRateCode{7, 4};  // rate / 20 ms
constexpr Bits kAniRepetitions{3, 0};
constexpr int kAniDelayAt = 0x12;
constexpr Bits kAniDelayCode{7, 4};     // delay / 20 ms
constexpr Bits kAniIntervalCode{3, 0};  // interval / 5 s
constexpr int kIdLengthAt = 0x13;
constexpr int kIdDigitsAt = 0x14;  // 0x14-0x18: digit 1 in the high nibble of 0x14 ...
constexpr Bits kEarlierDigit{7, 4};
constexpr Bits kLaterDigit{3, 0};
// 0x19-0x1F: not used, never read or written.
constexpr std::uint8_t kErased = 0xFF;

// Id code digit codes and the characters that stand for them (the usual DTMF receiver coding):
// code 0x0 is 'D', 0x1-0x9 the digits, 0xA '0', 0xB '*', 0xC '#', 0xD-0xF 'A'-'C'.
constexpr char kIdChars[] = "D1234567890*#ABC";
constexpr Bits kDigitCode{3, 0};
// Same value as the code of 'C'; the id length, not the digit, tells filler from a real last
// digit.
constexpr std::uint8_t kNoDigit = 0xF;  // fills the digits after the last one

// ---- Display units -------------------------------------------------------------------------
// Time-out timer: (code + 1) x 5 tenths of a second; codes below 59 (under 30 s) mean off.
constexpr std::uint16_t kFirstTimeOutCode = 59;
constexpr std::int32_t kFirstTimeOut = 300;
// Scan hold: codes 5..199 are (code + 1) x 0.05 s; 0 is off; any other code shows 2.5 s.
constexpr std::uint16_t kFirstHoldCode = 5;
constexpr std::uint16_t kLastHoldCode = 199;
constexpr std::int32_t kHoldElse = 25;
// ANI timing shown while ANI is off, and for codes outside the form's ranges.
constexpr std::int16_t kAniRateElse = 60;
constexpr std::int16_t kAniRepetitionsElse = 1;
constexpr std::int16_t kAniDelayElse = 140;
constexpr std::int16_t kAniIntervalElse = 20;

std::uint8_t byte(std::uint32_t value) {
  return static_cast<std::uint8_t>(value);
}
std::uint16_t code(std::uint32_t value) {
  return static_cast<std::uint16_t>(value);
}

void decode_priority(const std::uint8_t* p, bool& present, std::uint16_t& pri_code) {
  const std::uint16_t w = base::get16(p);
  present = kPriAbsent.get(w) == 0;
  pri_code = code(kPriCode.get(w));
}

// The code is written even when the channel is absent: code 4 gives 0x0004 when present and 0xFE04
// when absent.
void encode_priority(std::uint8_t* p, bool present, std::uint16_t pri_code) {
  base::put16(p, (present ? 0 : kPriAbsent.mask()) | kPriCode.put(pri_code));
}

// Copies the raw codes without range checks; substitutes for codes the form cannot show are chosen
// later in GR_to_fld, so decoding loses nothing of them.
void decode_record(const std::uint8_t* r, GroupEntry& e) {
  e.name[0] = static_cast<char>(r[kNameAt]);
  e.name[1] = static_cast<char>(r[kNameAt + 1]);
  e.name[2] = '\0';
  base::clean_text(e.name);

  decode_priority(r + kPri1At, e.pri1_present, e.pri1_code);
  decode_priority(r + kPri2At, e.pri2_present, e.pri2_code);

  const std::uint16_t w = base::get16(r + kBusyTimeOutAt);
  e.busy_code = code(kBusyCode.get(w));
  e.time_out_code = code(kTimeOutCode.get(w));

  e.interval_a_code = r[kIntervalAAt];
  e.dcs_code = code(kIntervalBDcs.get(r[kIntervalBAt]));
  e.ctcss_code = code(kIntervalBCtcss.get(r[kIntervalBAt]));
  e.rx_hold_code = r[kRxHoldAt];
  e.tx_hold_code = r[kTxHoldAt];
  e.unkey_code = r[kUnkeyAt];
  e.rate_code = code(kRateCode.get(r[kSamplingAt]));
  e.ratio_code = code(kRatioCode.get(r[kSamplingAt]));

  const std::uint8_t scan = r[kScanFlagsAt];
  e.hold_when_busy = kHoldWhenBusy.get(scan);
  e.busy_if_decoded = kBusyIfDecoded.get(scan);
  e.tx_on_priority = kTxOnPriority.get(scan);
  e.clear_at_power_off = kClearAtPowerOff.get(scan);
  e.clear_at_scan_off = kClearAtScanOff.get(scan);

  const std::uint8_t ani = r[kAniFlagsAt];
  e.ani_in_use = kAniInUse.get(ani);
  e.ptt_ani = kPttAni.get(ani);
  e.ani_transpond = kAniTranspond.get(ani);
  e.ani_on_mon = kAniOnMon.get(ani);
  e.format_code = code(kFormatCode.get(ani));
  e.ani_rate_code = code(kAniRateCode.get(r[kAniRateAt]));
  e.ani_repetitions = code(kAniRepetitions.get(r[kAniRateAt]));
  e.ani_delay_code = code(kAniDelayCode.get(r[kAniDelayAt]));
  e.ani_interval_code = code(kAniIntervalCode.get(r[kAniDelayAt]));

  e.id_length = r[kIdLengthAt];
  // Even indexes come from the high nibble and odd ones from the low: index 3 is the low nibble of
  // 0x15. All ten are read whatever the length says.
  for (int d = 0; d < kIdDigits; ++d) {
    const std::uint8_t b = r[kIdDigitsAt + d / 2];
    e.id_digits[d] = byte(d % 2 == 0 ? kEarlierDigit.get(b) : kLaterDigit.get(b));
  }
}

// Inverse of decode_record, except that it normalises: a blank name, the timing of unused ANI and
// an id code without a valid length are all written as 0xFF bytes.
void encode_record(const GroupEntry& e, std::uint8_t* r) {
  if (base::blank(e.name, kNameLength)) {
    r[kNameAt] = r[kNameAt + 1] = kErased;
  } else {
    r[kNameAt] = static_cast<std::uint8_t>(e.name[0]);
    r[kNameAt + 1] = static_cast<std::uint8_t>(e.name[1]);
  }
  encode_priority(r + kPri1At, e.pri1_present, e.pri1_code);
  encode_priority(r + kPri2At, e.pri2_present, e.pri2_code);
  base::put16(r + kBusyTimeOutAt, kBusyCode.put(e.busy_code) | kTimeOutCode.put(e.time_out_code));

  r[kIntervalAAt] = byte(e.interval_a_code);
  r[kIntervalBAt] = byte(kIntervalBDcs.put(e.dcs_code) | kIntervalBCtcss.put(e.ctcss_code));
  r[kRxHoldAt] = byte(e.rx_hold_code);
  r[kTxHoldAt] = byte(e.tx_hold_code);
  r[kUnkeyAt] = byte(e.unkey_code);
  r[kSamplingAt] = byte(kRateCode.put(e.rate_code) | kRatioCode.put(e.ratio_code));

  r[kScanFlagsAt] =
      byte(kHoldWhenBusy.put(e.hold_when_busy) | kBusyIfDecoded.put(e.busy_if_decoded) |
           kTxOnPriority.put(e.tx_on_priority) | kClearAtPowerOff.put(e.clear_at_power_off) |
           kClearAtScanOff.put(e.clear_at_scan_off) | kScanAlwaysOnes.mask());
  r[kAniFlagsAt] = byte(kAniInUse.put(e.ani_in_use) | kPttAni.put(e.ptt_ani) |
                        kAniTranspond.put(e.ani_transpond) | kAniOnMon.put(e.ani_on_mon) |
                        kFormatCode.put(e.format_code));
  if (e.ani_in_use) {
    r[kAniRateAt] =
        byte(kAniRateCode.put(e.ani_rate_code) | kAniRepetitions.put(e.ani_repetitions));
    r[kAniDelayAt] =
        byte(kAniDelayCode.put(e.ani_delay_code) | kAniIntervalCode.put(e.ani_interval_code));
  } else {
    r[kAniRateAt] = r[kAniDelayAt] = kErased;
  }

  if (e.id_length >= 1 && e.id_length <= kIdDigits) {
    r[kIdLengthAt] = byte(e.id_length);
    for (int i = 0; i < kIdDigits / 2; ++i)
      r[kIdDigitsAt + i] =
          byte(kEarlierDigit.put(e.id_digits[2 * i]) | kLaterDigit.put(e.id_digits[2 * i + 1]));
  } else {
    // Six bytes: the length and the five digit bytes, 0x13 to 0x18. An erased length of 0xFF lies
    // outside 1..10 and so reads back as no id code.
    std::memset(r + kIdLengthAt, kErased, 1 + kIdDigits / 2);
  }
}

}  // namespace

// The range is checked before a pointer into the image is taken, and the table is decoded before
// its first entry is converted. The store only borrows the image, which must outlive it.
bool GR_creat(image::Prom* image, GroupStorePtr& store, GroupTablePtr& table,
              GroupFieldsPtr& fields, base::Dialog& dialog) {
  base::Creation made(dialog, "GR_creat", store, table, fields);
  constexpr std::uint16_t kBytes = kGroups * kGroupRecordSize;
  if (const Status st = image::PROM_holds(image, image::kGroupBase, kBytes); st != kOk)
    return made.refuse(base::kBadImage, st);
  if (!made.make_store(GroupStore{image, image::kGroupBase, kBytes,
                                  image::PROM_ptr(image, image::kGroupBase)}) ||
      !made.make_data() || !made.make_fields())
    return false;
  GR_decode(*table, *store);
  GR_to_fld(*fields, (*table)[0]);
  return true;
}

void GR_free(GroupStorePtr& store) {
  store.reset();
}
void GR_free_data(GroupTablePtr& table) {
  table.reset();
}
void GR_free_fld(GroupFieldsPtr& fields) {
  fields.reset();
}

void GR_decode(GroupTable& table, const GroupStore& store) {
  for (int g = 0; g < kGroups; ++g) decode_record(store.bytes + kGroupRecordSize * g, table[g]);
}

// Rewrites every record, edited or not, so records with odd contents are normalised by
// encode_record even if only one group was changed.
void GR_encode(GroupStore& store, const GroupTable& table) {
  for (int g = 0; g < kGroups; ++g) encode_record(table[g], store.bytes + kGroupRecordSize * g);
}

// Converts codes to shown units. Several codes can share one shown value, so sending the fields
// back through GR_from_fld may change codes that were never edited: time-out code 20 shows 0 and
// returns as 0.
void GR_to_fld(GroupFields& f, const GroupEntry& e) {
  f.name.assign(e.name, std::strlen(e.name));
  f.pri1_present = e.pri1_present;
  f.priority1 = static_cast<std::int16_t>(e.pri1_present ? e.pri1_code + 1 : 0);
  f.pri2_present = e.pri2_present;
  f.priority2 = static_cast<std::int16_t>(e.pri2_present ? e.pri2_code + 1 : 0);
  switch (e.busy_code) {
    case kBusyNsq:
      f.busy_text = "NSQ";
      break;
    case kBusySignaling:
      f.busy_text = "Signaling";
      break;
    case kBusySpecial:
      f.busy_text = "Special";
      break;
    default:
      f.busy_text = "None";
      break;
  }
  const std::int32_t c = e.time_out_code;
  // Code 59 gives (59 + 1) x 5 = 300 tenths. The largest 13-bit code, 8191, gives 40960, which
  // needs the 32-bit type.
  f.time_out = c >= kFirstTimeOutCode ? (c + 1) * 5 : 0;
  f.interval_a = (e.interval_a_code + 1) * 25;
  f.interval_b_dcs = e.dcs_code;
  f.interval_b_ctcss = static_cast<std::int16_t>(e.ctcss_code);
  // Whole tenths only, as the division drops the half step: codes 5 and 6 both show 3, and
  // GR_from_fld turns 3 into 5. Codes 1 to 4 and those above 199 show 25.
  auto hold = [](std::uint16_t h) -> std::int32_t {
    if (h == 0) return 0;
    if (h >= kFirstHoldCode && h <= kLastHoldCode) return (h + 1) * 5 / 10;
    return kHoldElse;
  };
  f.rx_hold = hold(e.rx_hold_code);
  f.tx_hold = hold(e.tx_hold_code);
  f.unkey_delay = static_cast<std::int16_t>(e.unkey_code == 0 ? 0 : (e.unkey_code + 1) * 5);
  f.sampling_rate = e.rate_code;
  f.sampling_ratio = static_cast<std::int16_t>(e.ratio_code + 1);
  f.hold_when_busy = e.hold_when_busy;
  f.busy_if_decoded = e.busy_if_decoded;
  f.tx_on_priority = e.tx_on_priority;
  f.clear_at_power_off = e.clear_at_power_off;
  f.clear_at_scan_off = e.clear_at_scan_off;
  f.ptt_ani = e.ptt_ani;
  f.ani_transpond = e.ani_transpond;
  f.ani_on_mon = e.ani_on_mon;
  // Recomputed from the three enables, not copied from the entry, so it can differ from the flag
  // bit in the record.
  f.ani_in_use = e.ptt_ani || e.ani_transpond || e.ani_on_mon;
  f.format_text = e.format_code == kFormat2805   ? "2805"
                  : e.format_code == kFormatDtmf ? "DTMF"
                                                 : "None";
  // The timing values follow the recorded flag instead, because with that flag off the encoder
  // stores 0xFF filler in place of the codes.
  const bool ani = e.ani_in_use;
  const std::uint16_t rate = e.ani_rate_code, reps = e.ani_repetitions;
  const std::uint16_t delay = e.ani_delay_code, interval = e.ani_interval_code;
  f.ani_rate = static_cast<std::int16_t>(ani && rate >= 1 && rate <= 5 ? rate * 20 : kAniRateElse);
  f.ani_repetitions =
      static_cast<std::int16_t>(ani && reps >= 1 && reps <= 9 ? reps : kAniRepetitionsElse);
  f.ani_delay = static_cast<std::int16_t>(ani ? delay * 20 : kAniDelayElse);
  f.ani_interval =
      static_cast<std::int16_t>(ani && interval <= 7 ? interval * 5 : kAniIntervalElse);
  // Starts as ten spaces, so a length outside 1..10 leaves the code blank and a shorter code is
  // padded on the right.
  f.id_code.assign(kIdDigits, ' ');
  if (e.id_length >= 1 && e.id_length <= kIdDigits)
    for (int d = 0; d < e.id_length; ++d) f.id_code[d] = kIdChars[kDigitCode.get(e.id_digits[d])];
}

// Undoes GR_to_fld, rounding times to the nearest code. Values are not checked against the form's
// limits here, so the caller has to pass fields within range.
void GR_from_fld(GroupEntry& e, const GroupFields& f) {
  e.name[0] = base::char_at(f.name, 0);
  e.name[1] = base::char_at(f.name, 1);
  e.name[2] = '\0';
  // The number alone decides; pri1_present in the fields is ignored. Without a channel the old
  // code stays in the entry.
  e.pri1_present = f.priority1 != 0;
  if (e.pri1_present) e.pri1_code = code(f.priority1 - 1);
  e.pri2_present = f.priority2 != 0;
  if (e.pri2_present) e.pri2_code = code(f.priority2 - 1);
  // The second letter is tested because Signaling and Special share the first one.
  switch (base::char_at(f.busy_text, 1)) {
    case 'S':
      e.busy_code = kBusyNsq;
      break;
    case 'i':
      e.busy_code = kBusySignaling;
      break;
    case 'p':
      e.busy_code = kBusySpecial;
      break;
    default:
      e.busy_code = kBusyNone;
      break;
  }
  // Adding 2 before dividing by 5 rounds to the nearest step: 302 gives code 59, 303 gives 60.
  // Anything under 300 switches the timer off.
  e.time_out_code = code(f.time_out < kFirstTimeOut ? 0 : (f.time_out + 2) / 5 - 1);
  e.interval_a_code = code((f.interval_a + 12) / 25 - 1);
  e.dcs_code = code(f.interval_b_dcs);
  e.ctcss_code = code(f.interval_b_ctcss);
  // Tenths times 10 are hundredths, at 5 to a step: a hold of 25 gives 252 / 5 - 1 = 49. Zero is
  // kept apart because the formula would give -1.
  e.rx_hold_code = code(f.rx_hold == 0 ? 0 : (10 * f.rx_hold + 2) / 5 - 1);
  e.tx_hold_code = code(f.tx_hold == 0 ? 0 : (10 * f.tx_hold + 2) / 5 - 1);
  e.unkey_code = code(f.unkey_delay == 0 ? 0 : (f.unkey_delay + 2) / 5 - 1);
  e.rate_code = code(f.sampling_rate);
  e.ratio_code = code(f.sampling_ratio - 1);
  e.hold_when_busy = f.hold_when_busy;
  e.busy_if_decoded = f.busy_if_decoded;
  e.tx_on_priority = f.tx_on_priority;
  e.clear_at_power_off = f.clear_at_power_off;
  e.clear_at_scan_off = f.clear_at_scan_off;
  e.ptt_ani = f.ptt_ani;
  e.ani_transpond = f.ani_transpond;
  e.ani_on_mon = f.ani_on_mon;
  switch (base::char_at(f.format_text, 0)) {
    case 'D':
      e.format_code = kFormatDtmf;
      break;
    case '2':
      e.format_code = kFormat2805;
      break;
    default:
      e.format_code = kFormatNone;
      break;
  }
  // Set before encoding, which uses it to choose between timing codes and filler.
  e.ani_in_use = f.ptt_ani || f.ani_transpond || f.ani_on_mon;
  if (e.ani_in_use) {  // otherwise the codes stay; encoding then writes 0xFF 0xFF
    e.ani_rate_code = code((f.ani_rate + 10) / 20);
    e.ani_repetitions = code(f.ani_repetitions);
    e.ani_delay_code = code((f.ani_delay + 10) / 20);
    e.ani_interval_code = code((f.ani_interval + 2) / 5);
  }
  // The id code is the run of id characters at the start of the text, at most ten.
  e.id_length = 0;
  for (std::size_t i = 0; i < f.id_code.size() && e.id_length < kIdDigits; ++i) {
    const char ch = f.id_code[i];
    // strchr also finds the terminating zero, which would yield code 16 and not fit a nibble,
    // hence the separate test.
    const char* at = ch == '\0' ? nullptr : std::strchr(kIdChars, ch);
    if (!at) break;
    e.id_digits[e.id_length++] = byte(at - kIdChars);
  }
  // Overwrites digits left from a longer earlier code, so entries with the same id code do not
  // differ in stale digits.
  for (int d = e.id_length; d < kIdDigits; ++d) e.id_digits[d] = kNoDigit;
}

}  // namespace groups
