/*
 * Turns channels into CHIRP's generic CSV columns and reads such rows back into channel fields.
 * For writing, append_header gives the column names and row_of one row of cells in the same order.
 * For reading, the Reader's constructor first scans the whole table to settle how Locations map to
 * channels; after that channel() places a row and apply() fills in its frequencies, tones, name
 * and power. Problems go to the row's RowCheck under the column's name, and the radio's rules come
 * from the shared parts::Rules.
 */
#include "csv/chirp_columns.h"

#include <array>
#include <climits>
#include <cstdio>

#include "image/address_map.h"

namespace csv::chirp {
namespace {

using channels::ChannelFields;
using parts::RowCheck;
using parts::Tone;

// These values index kNames, the Reader's index_ and the cells of row_of, so a new column must
// take the same position here and in kNames, and kColumns must stay last.
enum Col {
  kLocation,
  kName,
  kFrequency,
  kDuplex,
  kOffset,
  kTone,
  kRTone,
  kCTone,
  kDtcsCode,
  kDtcsPolarity,
  kRxDtcsCode,
  kCrossMode,
  kMode,
  kTStep,
  kSkip,
  kPower,
  kComment,
  kUrCall,
  kRpt1Call,
  kRpt2Call,
  kDvCode,
  kColumns,
};

constexpr std::array<std::string_view, kColumns> kNames = {
    "Location",  "Name",     "Frequency",    "Duplex",     "Offset",    "Tone",     "rToneFreq",
    "cToneFreq", "DtcsCode", "DtcsPolarity", "RxDtcsCode", "CrossMode", "Mode",     "TStep",
    "Skip",      "Power",    "Comment",      "URCALL",     "RPT1CALL",  "RPT2CALL", "DVCODE",
};

// What CHIRP writes in the tone cells a memory does not use.
constexpr const char* kUnusedTone = "88.5";
constexpr const char* kUnusedDcs = "023";

// Hertz as MHz with six decimals.
std::string hz_text(std::int64_t hz) {
  // The sign is taken off first because division would lose it: -500000 has to read -0.500000,
  // while -500000 / 1000000 is plain 0.
  const std::int64_t magnitude = hz < 0 ? -hz : hz;
  char text[48];
  std::snprintf(text, sizeof text, "%s%lld.%06lld", hz < 0 ? "-" : "",
                static_cast<long long>(magnitude / 1000000),
                static_cast<long long>(magnitude % 1000000));
  return text;
}

std::string dcs_digits(const channels::DcsCode& code) {
  char text[16];
  std::snprintf(text, sizeof text, "%d%d%d", code.digits[0], code.digits[1], code.digits[2]);
  return text;
}

// The half of a CrossMode that stands for a side's tone.
std::string_view cross_part(const Tone& t) {
  switch (t.kind) {
    case Tone::Kind::Ctcss:
      return "Tone";
    case Tone::Kind::Dcs:
      return "DTCS";
    case Tone::Kind::None:
      break;
  }
  // A side without a tone is an empty half, so a receive-only DCS channel becomes "->DTCS".
  return "";
}

// Keeps references to the header and the rules, so both must outlive it; the records are needed
// only during construction.
class Reader : public parts::RowReader {
 public:
  Reader(const parts::Header& header, const std::vector<Record>& records, std::optional<int> first,
         parts::Rules& rules)
      : header_(header), rules_(rules) {
    // A column the table lacks keeps a negative index, which name(), dcs() and apply() test for.
    for (int c = 0; c < kColumns; ++c) index_[c] = header.find(kNames[c]);
    // Where the rows go: from the Locations the table holds.
    bool any = false;
    bool zero = false;
    std::int64_t lowest = 0;
    // Record 0 is the header. Rows whose Location is not a whole number are passed over here and
    // reported later by channel().
    for (std::size_t r = 1; r < records.size(); ++r) {
      std::int64_t loc = 0;
      if (parts::parse_fixed(parts::cell_at(records[r], index_[kLocation]), 0, loc) !=
          parts::Number::Ok)
        continue;
      zero = zero || loc == 0;
      lowest = any ? std::min(lowest, loc) : loc;
      any = true;
    }
    // Locations 5 and 7 with first = 10 give a shift of 5, so channels 10 and 12. Without first, a
    // table holding Location 0 shifts every row by 1, and others stay where they are.
    shift_ = first ? *first - lowest : (zero ? 1 : 0);
  }

  // Returns 0, which is no channel number, once the problem is reported. A malformed Location is
  // an error, while a well-formed one that lands outside the radio's range is unfit.
  int channel(const Record& record, RowCheck& check) override {
    const std::string_view text = cell(record, kLocation);
    std::int64_t loc = 0;
    if (parts::parse_fixed(text, 0, loc) != parts::Number::Ok || loc < 0) {
      check.error(name(kLocation), "\"" + parts::shown(text) + "\" is not a memory number");
      return 0;
    }
    // Computed in 64 bits and range-checked before the cast to int, so a huge Location cannot wrap
    // into a valid channel.
    const std::int64_t n = loc + shift_;
    if (n < 1 || n > image::kChannelCount) {
      check.unfit(name(kLocation), "Location " + std::to_string(loc) + " goes to channel " +
                                       std::to_string(n) + "; the radio has channels 1 to " +
                                       std::to_string(image::kChannelCount) +
                                       " (--first N moves the rows)");
      return 0;
    }
    return static_cast<int>(n);
  }

  void apply(const Record& record, int, const ChannelFields&, ChannelFields& next,
             RowCheck& check) override {
    const std::string_view mode = parts::trim(cell(record, kMode));
    if (!mode.empty() && !parts::same_word(mode, "FM") && !parts::same_word(mode, "NFM")) {
      // Does not return, so the row's other cells are still checked and reported in the same pass.
      check.unfit(name(kMode), "mode " + parts::shown(mode) + ": the radio works in FM only");
    }
    frequencies(record, next, check);
    tones(record, next, check);
    // Without a Name column the channel's name is left alone; an empty cell in a column that
    // exists still goes through take_name.
    if (index_[kName] >= 0) parts::take_name(check, name(kName), cell(record, kName), next, rules_);
    const std::string_view power = parts::trim(cell(record, kPower));
    // Only the first letter counts: "Low" or "l" gives Low, any other text such as "High" gives
    // Normal, and an empty cell keeps the present power.
    if (!power.empty()) next.power_text = (power[0] == 'L' || power[0] == 'l') ? "Low" : "Normal";
  }

 private:
  std::string_view cell(const Record& r, Col c) const { return parts::cell_at(r, index_[c]); }
  std::string name(Col c) const {
    // Messages use the table's own spelling of the column, or the standard one when the column is
    // absent.
    return index_[c] < 0 ? std::string(kNames[c])
                         : header_.names[static_cast<std::size_t>(index_[c])];
  }

  void frequencies(const Record& record, ChannelFields& next, RowCheck& check) {
    std::int64_t rx = 0;
    if (!parts::read_mhz(check, name(kFrequency), cell(record, kFrequency), rx)) return;
    if (rx == 0) {
      check.error(name(kFrequency), "the memory has no frequency");
      return;
    }
    // Counted beforehand so that a problem reported earlier in the row, for instance on Mode, is
    // not taken for one with the receive frequency.
    const std::size_t problems = check.problems().size();
    parts::take_frequency(check, name(kFrequency), hz_text(rx), rx, next.rx, rules_);
    // A receive frequency the radio cannot hold says all there is about the transmit one.
    if (check.refused() && check.problems().size() > problems) return;

    const std::string_view duplex = parts::trim(cell(record, kDuplex));
    std::int64_t offset = 0;
    // Offset is parsed only for the duplex values that use it, so whatever it holds beside an
    // empty or "off" Duplex does no harm. With Frequency 453.2125 and Offset 5, "+" transmits on
    // 458.2125 and "-" on 448.2125.
    const bool uses_offset = duplex == "+" || duplex == "-" || parts::same_word(duplex, "split");
    if (uses_offset && !parts::read_mhz(check, name(kOffset), cell(record, kOffset), offset))
      return;
    std::int64_t tx = 0;
    if (duplex.empty()) {
      tx = rx;
    } else if (duplex == "+") {
      tx = rx + offset;
    } else if (duplex == "-") {
      tx = rx - offset;
    } else if (parts::same_word(duplex, "split")) {
      if (offset == 0) {
        check.error(name(kOffset), "a split memory needs its transmit frequency in Offset");
        return;
      }
      tx = offset;
    } else if (parts::same_word(duplex, "off")) {
      tx = 0;
    } else {
      check.error(name(kDuplex),
                  "\"" + parts::shown(duplex) + "\" is not one of \"\", +, -, split or off");
      return;
    }
    // From here on a transmit frequency of 0 stands for "off", so an Offset that happens to cancel
    // the receive frequency must be stopped before it passes for that.
    if (tx == 0 && !parts::same_word(duplex, "off")) {
      check.unfit(name(kOffset), "the transmit frequency comes out at " + hz_text(tx) + " MHz");
      return;
    }
    // Blames the cell the transmit frequency came from: Offset if it was used, otherwise
    // Frequency.
    parts::take_frequency(check, uses_offset ? name(kOffset) : name(kFrequency),
                          "transmit " + hz_text(tx), tx, next.tx, rules_);
  }

  bool ctcss(const Record& record, Col c, RowCheck& check, Tone& tone) {
    return parts::read_ctcss(check, name(c), cell(record, c), rules_, tone);
  }

  // A DCS code with the polarity letter at `side` of DtcsPolarity (0 transmit, 1 receive).
  bool dcs(const Record& record, Col c, int side, RowCheck& check, Tone& tone) {
    // The fallback is for a missing column only; an empty RxDtcsCode cell in a table that has the
    // column is read as it stands.
    if (index_[c] < 0 && c == kRxDtcsCode) c = kDtcsCode;  // older tables: one code for both
    // The kind is set before the code is known to be good, so a caller must discard the tone when
    // this returns false.
    tone = Tone{.kind = Tone::Kind::Dcs};
    if (!parts::read_dcs_digits(check, name(c), cell(record, c), tone.dcs)) return false;
    const std::string_view polarity = parts::trim(cell(record, kDtcsPolarity));
    if (polarity.empty()) return true;
    const auto letter = [](char l) { return l == 'N' || l == 'R'; };
    if (polarity.size() != 2 || !letter(polarity[0]) || !letter(polarity[1])) {
      check.error(name(kDtcsPolarity),
                  "\"" + parts::shown(polarity) + "\" is not NN, NR, RN or RR");
      return false;
    }
    // "NR" with side 0 gives a normal code, with side 1 an inverted one.
    tone.dcs.inverted = polarity[static_cast<std::size_t>(side)] == 'R';
    return true;
  }

  // Both sides are gathered in locals and stored together at the end, so a bad cell leaves both
  // tones of the channel untouched. An empty Tone cell is not a failure: it stores two default
  // tones.
  void tones(const Record& record, ChannelFields& next, RowCheck& check) {
    const std::string_view mode = parts::trim(cell(record, kTone));
    Tone tx;
    Tone rx;
    bool ok = true;
    if (mode.empty()) {
    } else if (parts::same_word(mode, "Tone")) {
      ok = ctcss(record, kRTone, check, tx);
    } else if (parts::same_word(mode, "TSQL")) {
      ok = ctcss(record, kCTone, check, tx);
      rx = tx;
    } else if (parts::same_word(mode, "DTCS")) {
      // One code is read twice because each side has its own polarity letter; the && stops after a
      // failure, so a bad code is reported once.
      ok = dcs(record, kDtcsCode, 0, check, tx) && dcs(record, kDtcsCode, 1, check, rx);
    } else if (parts::same_word(mode, "Cross")) {
      const std::string_view cross = parts::trim(cell(record, kCrossMode));
      // "DTCS->" splits into a send half "DTCS" and an empty take half, meaning no receive tone;
      // text without an arrow is rejected.
      const std::size_t arrow = cross.find("->");
      const std::string_view send =
          arrow == std::string_view::npos ? cross : cross.substr(0, arrow);
      const std::string_view take =
          arrow == std::string_view::npos ? std::string_view() : cross.substr(arrow + 2);
      const auto part_ok = [](std::string_view p) {
        return p.empty() || parts::same_word(p, "Tone") || parts::same_word(p, "DTCS");
      };
      if (arrow == std::string_view::npos || !part_ok(send) || !part_ok(take)) {
        check.error(name(kCrossMode),
                    "\"" + parts::shown(cross) + "\" is not a cross mode such as Tone->DTCS");
        return;
      }
      if (parts::same_word(send, "Tone")) ok = ctcss(record, kRTone, check, tx);
      if (parts::same_word(send, "DTCS")) ok = dcs(record, kDtcsCode, 0, check, tx);
      // The call stands before "&& ok" so that the receive cell is read and reported even when the
      // transmit one has failed.
      if (parts::same_word(take, "Tone")) ok = ctcss(record, kCTone, check, rx) && ok;
      if (parts::same_word(take, "DTCS")) ok = dcs(record, kRxDtcsCode, 1, check, rx) && ok;
    } else {
      check.error(name(kTone),
                  "\"" + parts::shown(mode) + "\" is not one of \"\", Tone, TSQL, DTCS or Cross");
      return;
    }
    if (!ok) return;
    parts::set_tone(next.tx, tx);
    parts::set_tone(next.rx, rx);
  }

  const parts::Header& header_;
  parts::Rules& rules_;
  std::array<int, kColumns> index_{};
  std::int64_t shift_ = 0;
};

}  // namespace

void append_header(std::string& out) {
  append_record(out, std::vector<std::string>(kNames.begin(), kNames.end()));
}

bool is_header(const parts::Header& header) {
  return header.find(kNames[kLocation]) >= 0 && header.find(kNames[kFrequency]) >= 0;
}

bool is_column(std::string_view name) {
  for (std::string_view n : kNames)
    if (parts::same_word(n, name)) return true;
  return false;
}

// Columns not set here, such as Skip and Comment, stay empty. As channels count from 1, no
// Location 0 is written and the rows read back to the same channels.
std::vector<std::string> row_of(int channel, const ChannelFields& f, const parts::Decoded& d) {
  std::vector<std::string> c(kColumns);
  c[kLocation] = std::to_string(channel);
  c[kName] = parts::name_cell(f.name);
  c[kFrequency] = parts::mhz(f.rx.frequency, 6);
  c[kOffset] = hz_text(0);
  if (!f.tx.programmed) {
    c[kDuplex] = "off";
  } else if (f.tx.frequency > f.rx.frequency) {
    c[kDuplex] = "+";
    // Widened to 64 bits before subtracting. The direction is carried by Duplex, so Offset is
    // always positive here; "split" is accepted on reading but never written.
    c[kOffset] = parts::mhz(std::int64_t{f.tx.frequency} - f.rx.frequency, 6);
  } else if (f.tx.frequency < f.rx.frequency) {
    c[kDuplex] = "-";
    c[kOffset] = parts::mhz(std::int64_t{f.rx.frequency} - f.tx.frequency, 6);
  }

  const Tone tx = parts::tone_of(f.tx);
  const Tone rx = parts::tone_of(f.rx);
  c[kRTone] = kUnusedTone;
  c[kCTone] = kUnusedTone;
  c[kDtcsCode] = kUnusedDcs;
  c[kRxDtcsCode] = kUnusedDcs;
  c[kCrossMode] = "Tone->Tone";
  std::string polarity = "NN";
  using K = Tone::Kind;
  if (tx.kind == K::Ctcss) c[kRTone] = parts::tenths(tx.ctcss);
  if (rx.kind == K::Ctcss) c[kCTone] = parts::tenths(rx.ctcss);
  if (tx.kind == K::Dcs) {
    c[kDtcsCode] = dcs_digits(tx.dcs);
    polarity[0] = tx.dcs.inverted ? 'R' : 'N';
  }
  if (rx.kind == K::Dcs) {
    c[kRxDtcsCode] = dcs_digits(rx.dcs);
    polarity[1] = rx.dcs.inverted ? 'R' : 'N';
  }
  if (tx.kind == K::None && rx.kind == K::None) {
  } else if (tx.kind == K::Ctcss && rx.kind == K::None) {
    c[kTone] = "Tone";
  } else if (tx.kind == K::Ctcss && rx.kind == K::Ctcss && tx.ctcss == rx.ctcss) {
    // Both tone cells hold the same value by now, so a reader taking only cToneFreq gets both
    // sides.
    c[kTone] = "TSQL";
  } else if (tx.kind == K::Dcs && rx.kind == K::Dcs && tx.dcs.digits == rx.dcs.digits) {
    // Only the digits need to match: 023 sent normal and received inverted is still "DTCS", with
    // polarity "NR".
    c[kTone] = "DTCS";
  } else {
    // Covers what is left: a tone on receive only, DCS on transmit only, two different tones or
    // codes, or a mix of kinds.
    c[kTone] = "Cross";
    c[kCrossMode] = std::string(cross_part(tx)) + "->" + std::string(cross_part(rx));
  }
  c[kDtcsPolarity] = polarity;
  c[kMode] = "FM";
  const std::int32_t step = d.band.synthesizer.reference;
  char text[32];
  // The step is held in tenths of a kHz: 125 gives 12 and 5 * 10, written "12.50".
  std::snprintf(text, sizeof text, "%d.%02d", step / 10, step % 10 * 10);
  c[kTStep] = text;
  c[kPower] = f.power_text == "Low" ? "Low" : "High";
  return c;
}

std::unique_ptr<parts::RowReader> reader(const parts::Header& header,
                                         const std::vector<Record>& records,
                                         std::optional<int> first, parts::Rules& rules) {
  return std::make_unique<Reader>(header, records, first, rules);
}

}  // namespace csv::chirp
