/*
 * Converts channels between packed 16-byte image records, decoded table entries and display
 * fields. decode_record and encode_record handle a whole record and pass its receive and transmit
 * words to decode_side and encode_side; side_to_fld and side_from_fld make the same split between
 * an entry and the fields. CH_creat comes first: it checks the image ranges and builds the store
 * whose pointers CH_decode reads through and CH_encode writes through. Edits made in the fields
 * reach the image only through CH_from_fld and then CH_encode. Encoding also changes the entries,
 * since it recomputes their named flags and check sums.
 */
#include "channels/channel_codec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/creator.h"
#include "base/fixed_text.h"
#include "base/layout.h"
#include "base/text.h"

namespace channels {
namespace {

using base::Bits;
using base::blank;
using base::char_at;
using base::Flag;

// ---- Channel record (16 bytes) ----------------------------------------------------------------
// Bytes 0-5: bits 6-0 of each hold one name character (first character in byte 0); bit 7 of
// each holds one of the flags below.
constexpr int kNameLength = 6;
constexpr Bits kNameChar{6, 0};
constexpr std::uint8_t kByteFlag = 0x80;
constexpr int kUnnamedAt = 0;    // bit 7: 1 = the channel has no name
constexpr int kAlwaysOneAt = 1;  // bit 7: always written 1, never read
constexpr int kAuxHighAt = 2;    // bit 7: auxiliary signaling type, high bit
constexpr int kAuxLowAt = 3;     // bit 7: auxiliary signaling type, low bit
constexpr int kScramblerAt = 4;  // bit 7: 0 = scrambler enabled
constexpr int kPowerAt = 5;      // bit 7: 1 = RF power Normal, 0 = Low
constexpr Flag kNamed = base::yes_when_clear(7);
constexpr Flag kScramblerOn = base::yes_when_clear(7);
constexpr Flag kNormalPower = base::yes_when_set(7);
constexpr Bits kAuxHigh = base::bit(1);  // of the auxiliary type code
constexpr Bits kAuxLow = base::bit(0);
constexpr std::uint8_t kUnnamedFirst = 0xFF;  // an unnamed record's byte 0 ...
constexpr std::uint8_t kUnnamedRest = 0x7F;   // ... and bytes 1-5, before the flag bits

constexpr int kRxWordAt = 6;      // bytes 6-9
constexpr int kTxWordAt = 10;     // bytes 10-13
constexpr int kBurstWordAt = 14;  // bytes 14-15

// Receive and transmit word (32 bits): signaling in bits 31-20, frequency in bits 19-0.
constexpr Flag kSignalingOn = base::yes_when_clear(31);  // off: bits 30-20 are all ones too
constexpr Bits kKind = base::bit(30);                    // 0 = CTCSS, 1 = DCS
// Holds the tone table's code unchanged: 123.0 Hz has code 0x0A0, and with bits 31 and 30 both 0
// the word's top twelve bits are 0x0A0 as well.
constexpr Bits kCtcssCode{29, 20};
constexpr Flag kDcsInverted = base::yes_when_set(29);
// DCS 023 inverted sets bits 30 and 29 and puts 0, 2 and 3 here, so the word's top twelve bits are
// 0x613.
constexpr Bits kDcsDigits[3] = {{28, 26}, {25, 23}, {22, 20}};
constexpr Bits kSignalingHalf{31, 20};
constexpr Flag kProgrammed = base::yes_when_clear(19);  // not: bits 18-0 are all ones too
constexpr Bits kDivide{18, 0};
constexpr Bits kFrequencyHalf{19, 0};
// The check byte covers the frequency half: the low nibble of the word's second byte and its
// third and fourth bytes.
constexpr Bits kCheckedNibble{19, 16};
constexpr Bits kCheckedHigh{15, 8};
constexpr Bits kCheckedLow{7, 0};

// Burst-tone word (16 bits).
constexpr Flag kBurstOn = base::yes_when_clear(15);
constexpr Flag kTranspondOn = base::yes_when_clear(14);
constexpr Bits kToneAlwaysOne = base::bit(13);
constexpr Bits kDurationCode{12, 8};        // duration = (code + 1) tenths of a second
constexpr Bits kDivisorCode{7, 0};          // tone = 625000 / (code + 1) tenths of a hertz
constexpr std::uint16_t kNoTones = 0xFFFF;  // neither tone enabled: codes are not kept

// ---- Display units -----------------------------------------------------------------------------
constexpr std::int32_t kToneBase = 625000;     // tenths of a hertz
// The extra decimal place lets CH_from_fld round to the nearest divisor: for 702.2 Hz, 6250000 /
// 7022 = 890, (890 + 5) / 10 = 89, and 89 - 1 is code 88.
constexpr std::int32_t kToneBase10 = 6250000;  // hundredths of a hertz, for rounding
// Divisor codes 19..89 make the tones the form offers (312.5 Hz down to 69.4 Hz); any other
// code shows as 88 (702.2 Hz).
constexpr std::uint16_t kFirstShownDivisor = 19;
constexpr std::uint16_t kLastShownDivisor = 89;
constexpr std::uint16_t kShownDivisorElse = 88;

constexpr const char* kAuxTexts[] = {"Type 1", "Type 2", "Type 3", "None"};
constexpr const char* kSeven = "       ";
constexpr std::uint16_t kNoTone = 0x3FF;  // the CTCSS code field with all bits one

// The kind bit is read even when signaling is off. An off word written by encode_side has that bit
// set, so it decodes as Dcs with code and digits 0.
void decode_side(std::uint32_t word, ChannelEntry::Side& side) {
  // Clears leftovers from an earlier decode, including check_sum, which stays 0 until the entry is
  // encoded. Entry comparison includes check_sum, so a decoded and an encoded entry can differ in
  // that alone.
  side = ChannelEntry::Side{};
  side.signaling_on = kSignalingOn.get(word);
  side.kind = kKind.get(word) ? SignalingKind::Dcs : SignalingKind::Ctcss;
  side.programmed = kProgrammed.get(word);
  if (side.signaling_on) {
    if (side.kind == SignalingKind::Dcs) {
      side.code = kDcsInverted.get(word) ? 1 : 0;
      for (int d = 0; d < 3; ++d)
        side.dcs_digits[d] = static_cast<std::uint8_t>(kDcsDigits[d].get(word));
    } else {
      side.code = static_cast<std::uint16_t>(kCtcssCode.get(word));
    }
  }
  // The divide bits of an unprogrammed word are all ones; storing 0 keeps 524287 from passing as a
  // divide value.
  side.divide = side.programmed ? kDivide.get(word) : 0;
}

// Packs one word and leaves the side's check sum in the entry, where encode_record picks it up.
std::uint32_t encode_side(ChannelEntry::Side& side) {
  std::uint32_t word =
      side.programmed ? kProgrammed.put(true) | kDivide.put(side.divide) : kFrequencyHalf.mask();
  // Only bits 19-0 are summed, so a change of tone or code does not alter the check byte. An
  // unprogrammed side gives 15 + 255 + 255 = 525.
  side.check_sum = static_cast<std::uint16_t>(kCheckedNibble.get(word) + kCheckedHigh.get(word) +
                                              kCheckedLow.get(word));
  // Whatever kind, code or digits the entry still holds are ignored here; all twelve signaling
  // bits become ones.
  if (!side.signaling_on) return word | kSignalingHalf.mask();
  word |= kSignalingOn.put(true) | kKind.put(static_cast<std::uint32_t>(side.kind));
  if (side.kind == SignalingKind::Dcs) {
    word |= kDcsInverted.put((side.code & 1) != 0);
    for (int d = 0; d < 3; ++d) word |= kDcsDigits[d].put(side.dcs_digits[d]);
  } else {
    word |= kCtcssCode.put(side.code);
  }
  return word;
}

// Reads the record only; the check byte is not compared with it.
void decode_record(const std::uint8_t* r, ChannelEntry& e) {
  for (int i = 0; i < kNameLength; ++i) e.name[i] = static_cast<char>(kNameChar.get(r[i]));
  e.name[kNameLength] = '\0';
  // Both conditions are needed: a record whose flag says named but whose characters are blank
  // counts as unnamed, as it would in encode_record.
  e.named = kNamed.get(r[kUnnamedAt]) && !blank(e.name, kNameLength);
  // Copies six spaces without a terminator, so the one already stored at index 6 must stay.
  if (!e.named) std::memcpy(e.name, "      ", kNameLength);
  // The two flags are joined into a code of 0 to 3. Flag set in byte 2 and clear in byte 3 gives
  // 2, shown as "Type 3".
  e.aux_type = static_cast<std::uint16_t>(((r[kAuxHighAt] & kByteFlag) ? kAuxHigh.mask() : 0) |
                                          ((r[kAuxLowAt] & kByteFlag) ? kAuxLow.mask() : 0));
  e.scrambler = kScramblerOn.get(r[kScramblerAt]);
  e.normal_power = kNormalPower.get(r[kPowerAt]);

  const std::uint16_t tones = base::get16(r + kBurstWordAt);
  e.burst_enabled = kBurstOn.get(tones);
  e.transpond_enabled = kTranspondOn.get(tones);
  // The all-ones word written when both tones are off gives 31 here and 255 as the divisor code.
  e.duration_code = static_cast<std::uint16_t>(kDurationCode.get(tones));
  e.divisor_code = static_cast<std::uint16_t>(kDivisorCode.get(tones));

  decode_side(base::get32(r + kRxWordAt), e.rx);
  decode_side(base::get32(r + kTxWordAt), e.tx);
}

// Writes all 16 bytes of the record; returns the check byte.
std::uint8_t encode_record(ChannelEntry& e, std::uint8_t* r) {
  // Derived from the name itself, so a named flag copied in by CH_from_fld cannot disagree with
  // the record.
  e.named = !blank(e.name, kNameLength);
  if (e.named) {
    for (int i = 0; i < kNameLength; ++i)
      r[i] = static_cast<std::uint8_t>(kNameChar.put(static_cast<std::uint8_t>(e.name[i])));
  } else {
    r[0] = kUnnamedFirst;
    for (int i = 1; i < kNameLength; ++i) r[i] = kUnnamedRest;
  }
  // The flags are ORed in from here on, so the name bytes must already be assigned; that
  // assignment also removes the record's previous flag bits.
  r[kAlwaysOneAt] |= kByteFlag;
  if (kAuxHigh.get(e.aux_type)) r[kAuxHighAt] |= kByteFlag;
  if (kAuxLow.get(e.aux_type)) r[kAuxLowAt] |= kByteFlag;
  r[kScramblerAt] |= static_cast<std::uint8_t>(kScramblerOn.put(e.scrambler));
  r[kPowerAt] |= static_cast<std::uint8_t>(kNormalPower.put(e.normal_power));

  std::uint32_t tones = kNoTones;
  // One enabled tone is enough to keep both codes. Burst on, transpond off, duration code 31 and
  // divisor code 88 give 0x7F58.
  if (e.burst_enabled || e.transpond_enabled) {
    tones = kDurationCode.put(e.duration_code) | kDivisorCode.put(e.divisor_code) |
            kToneAlwaysOne.mask() | kBurstOn.put(e.burst_enabled) |
            kTranspondOn.put(e.transpond_enabled);
  }
  base::put16(r + kBurstWordAt, tones);

  // Both encode_side calls must precede the return, which uses the check sums they store.
  base::put32(r + kRxWordAt, encode_side(e.rx));
  base::put32(r + kTxWordAt, encode_side(e.tx));
  // Makes both check sums plus the check byte equal 0 modulo 256. With neither frequency
  // programmed, 0 - 525 - 525 = -1050, whose low byte is 0xE6.
  return static_cast<std::uint8_t>(0 - e.rx.check_sum - e.tx.check_sum);
}

// Starts from the "None" values and replaces them only when a tone is found or DCS is on, so
// nothing remains from the channel shown before.
void side_to_fld(ChannelFields::Side& f, const ChannelEntry::Side& e, std::int32_t offset,
                 const radio::Synthesizer& synth, CtcssTable* ctcss) {
  char shown[16];
  f.signaling_valid = false;
  f.signaling_text = "None";
  f.signaling_shown = kSeven;
  f.ctcss_frequency = 0;
  f.dcs_code = 0;
  if (e.signaling_on && e.kind == SignalingKind::Ctcss) {
    Status st = kOk;
    const CtcssEntry* tone = CT_by_code(ctcss, e.code, st);
    // The status decides, because a miss still returns a non-null entry. An unknown code or an
    // absent table leaves "None", which side_from_fld takes as signaling off.
    if (st == kCtFound) {
      f.signaling_valid = true;
      f.ctcss_frequency = tone->frequency;
      f.signaling_shown = base::fixed_column(tone->frequency, 1, 7);
      f.signaling_text = "CTCSS";
    }
  } else if (e.signaling_on) {
    f.signaling_valid = true;
    f.dcs_code = dcs_to_value(DcsCode{e.dcs_digits, e.code == 1});
    // Forces a sign, at least three digits and a width of seven: 23 becomes "   +023".
    std::snprintf(shown, sizeof shown, "%+7.3d", f.dcs_code);
    f.signaling_shown = shown;
    f.signaling_text = "DCS";
  }
  f.programmed = e.programmed;
  f.frequency = e.programmed ? CH_freq(e.divide, offset, synth) : 0;
}

void side_from_fld(ChannelEntry::Side& e, const ChannelFields::Side& f, std::int32_t offset,
                   const radio::Synthesizer& synth, CtcssTable* ctcss) {
  // Only the first letter of the text selects the case.
  switch (char_at(f.signaling_text, 0)) {
    case 'C': {
      Status st = kOk;
      const CtcssEntry* tone = CT_by_freq(ctcss, f.ctcss_frequency, st);
      if (st == kCtFound) {
        e.code = tone->code;
        e.kind = SignalingKind::Ctcss;
        e.signaling_on = true;
      } else {
        // Reached for a frequency that is not in the table, such as 0. The code written here never
        // reaches the record, because signaling is turned off with it.
        e.code = kNoTone;
        e.kind = SignalingKind::Dcs;
        e.signaling_on = false;
      }
      break;
    }
    case 'D': {
      e.signaling_on = true;
      e.kind = SignalingKind::Dcs;
      // Polarity is taken from the sign here, so it also holds for values that dcs_from_value
      // refuses.
      e.code = f.dcs_code < 0 ? 1 : 0;
      DcsCode dcs;
      if (dcs_from_value(f.dcs_code, dcs)) {
        e.dcs_digits = dcs.digits;
      } else {
        // Not three octal digits: take the digits of "%03d" as they are; encoding keeps the
        // low three bits of each.
        char digits[16];
        // For 189 the digits are 1, 8 and 9, which encode as 1, 0 and 1. A four-digit value gives
        // its first three digits.
        std::snprintf(digits, sizeof digits, "%03d", std::abs(static_cast<int>(f.dcs_code)));
        for (int d = 0; d < 3; ++d) e.dcs_digits[d] = static_cast<std::uint8_t>(digits[d] - '0');
      }
      break;
    }
    default:  // "None": the code and digits stay as they were; they are not encoded
      // Matches decode_side, which reads Dcs from a word with signaling off.
      e.kind = SignalingKind::Dcs;
      e.signaling_on = false;
      break;
  }
  // A frequency of 0 means not programmed. The previous divide value then stays in the entry, but
  // encode_side ignores it.
  e.programmed = f.frequency != 0;
  if (e.programmed) e.divide = CH_divide(f.frequency, offset, synth);
}

}  // namespace

// Validates both image ranges before creating anything. The three objects are then made in order,
// each step running only if the one before succeeded.
bool CH_creat(image::Prom* image, std::uint16_t base, std::uint16_t check_base, int count,
              CtcssTable* ctcss, const radio::Band& band, ChannelStorePtr& store,
              ChannelTablePtr& table, ChannelFieldsPtr& fields, base::Dialog& dialog) {
  base::Creation made(dialog, "CH_creat", store, table, fields);
  const auto byte_count = static_cast<std::uint32_t>(count) * kChannelRecordSize;
  Status st = image::PROM_holds(image, base, byte_count);
  if (st == kOk) st = image::PROM_holds(image, check_base, static_cast<std::uint32_t>(count));
  // At least one channel is required, because the fields are filled from table->front() below.
  if (st == kOk && count < 1) st = image::kPromBadAddress;
  if (st != kOk) return made.refuse(base::kBadImage, st);
  // The store keeps plain pointers to the image's records and check bytes and does not own them,
  // so the image must outlive it.
  if (!made.make_store(ChannelStore{image, base, check_base, static_cast<std::uint16_t>(byte_count),
                                    image::PROM_ptr(image, base),
                                    image::PROM_ptr(image, check_base)}) ||
      !made.make_data(static_cast<std::size_t>(count)) || !made.make_fields())
    return false;
  CH_decode(*table, *store, count);
  CH_to_fld(*fields, table->front(), ctcss, band);
  return true;
}

void CH_free(ChannelStorePtr& store) {
  store.reset();
}
void CH_free_data(ChannelTablePtr& table) {
  table.reset();
}
void CH_free_fld(ChannelFieldsPtr& fields) {
  fields.reset();
}

// A count larger than the table is cut to the table's size, and a count of 0 or less does nothing.
void CH_decode(ChannelTable& table, const ChannelStore& store, int count) {
  const int n = std::min<int>(count, static_cast<int>(table.size()));
  for (int i = 0; i < n; ++i) decode_record(store.records + kChannelRecordSize * i, table[i]);
}

// Writes straight into the image, each record together with its check byte, so the two stay in
// step. The store's own size is not consulted; count must fit the records it covers.
void CH_encode(ChannelStore& store, ChannelTable& table, int count) {
  const int n = std::min<int>(count, static_cast<int>(table.size()));
  for (int i = 0; i < n; ++i)
    store.checks[i] = encode_record(table[i], store.records + kChannelRecordSize * i);
}

void CH_to_fld(ChannelFields& f, const ChannelEntry& e, CtcssTable* ctcss,
               const radio::Band& band) {
  f.named = e.named;
  f.name.assign(e.name, kNameLength);
  // A type code above 3 is shown as "None", which keeps the index inside the array.
  f.aux_text = kAuxTexts[e.aux_type < kAuxNone ? e.aux_type : kAuxNone];
  f.power_text = e.normal_power ? "Normal" : "Low";
  f.scrambler = e.scrambler;
  side_to_fld(f.rx, e.rx, band.rx_offset, band.synthesizer, ctcss);
  side_to_fld(f.tx, e.tx, band.tx_offset, band.synthesizer, ctcss);
  f.burst_enabled = e.burst_enabled;
  f.transpond_enabled = e.transpond_enabled;
  f.tones_on = e.burst_enabled || e.transpond_enabled;
  f.burst_duration = e.duration_code + 1;
  // Code 19 gives 625000 / 20 = 31250 and code 89 gives 625000 / 90 = 6944. A code outside that
  // range shows as 7022, and CH_from_fld then stores 88 in its place.
  const bool shown = e.divisor_code >= kFirstShownDivisor && e.divisor_code <= kLastShownDivisor;
  f.burst_frequency = kToneBase / ((shown ? e.divisor_code : kShownDivisorElse) + 1);
}

// Updates the entry in place, so values the fields do not carry, such as the check sums, stay as
// they were.
void CH_from_fld(ChannelEntry& e, const ChannelFields& f, CtcssTable* ctcss,
                 const radio::Band& band) {
  e.named = f.named;
  for (int i = 0; i < kNameLength; ++i) e.name[i] = char_at(f.name, i);
  e.name[kNameLength] = '\0';
  if (char_at(f.aux_text, 0) == 'T') {
    // Index 5 is the digit after "Type ": "Type 2" gives '2' - '1' = 1. Any other character there
    // means no auxiliary type.
    const char n = char_at(f.aux_text, 5);
    e.aux_type = n >= '1' && n <= '3' ? static_cast<std::uint16_t>(n - '1') : kAuxNone;
  } else {
    e.aux_type = kAuxNone;
  }
  e.normal_power = char_at(f.power_text, 0) == 'N';
  e.scrambler = f.scrambler;
  side_from_fld(e.rx, f.rx, band.rx_offset, band.synthesizer, ctcss);
  side_from_fld(e.tx, f.tx, band.tx_offset, band.synthesizer, ctcss);
  e.burst_enabled = f.burst_enabled;
  e.transpond_enabled = f.transpond_enabled;
  // Reverses the + 1 of CH_to_fld: durations 1 to 32 become codes 0 to 31, which fill the five-bit
  // field.
  e.duration_code = static_cast<std::uint16_t>(f.burst_duration - 1);
  // The divisor nearest to the tone; a tone of 0 or less has none and keeps the old code.
  if (f.burst_frequency > 0)
    e.divisor_code = static_cast<std::uint16_t>((kToneBase10 / f.burst_frequency + 5) / 10 - 1);
}

// The transmit side plays no part, so a channel with only a transmit frequency is not defined.
bool CH_defined(const ChannelEntry& entry) {
  return entry.rx.programmed;
}

// Channel numbers start at 1 and table indexes at 0, hence the range test before the subtraction.
bool CH_defined_n(const ChannelTable& table, int number) {
  if (number < 1 || number > static_cast<int>(table.size())) return false;
  return CH_defined(table[static_cast<std::size_t>(number - 1)]);
}

std::int32_t CH_freq(std::uint32_t divide, std::int32_t offset, const radio::Synthesizer& s) {
  return radio::synth_frequency(divide, offset, s);
}
std::uint32_t CH_divide(std::int32_t frequency, std::int32_t offset, const radio::Synthesizer& s) {
  return radio::synth_divide(frequency, offset, s);
}

}  // namespace channels
