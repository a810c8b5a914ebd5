/*
 * Turns a configuration image into the text of table cells, and cells back into channel fields.
 * decode comes first on the way out, since groups_of and model_of read what it leaves in Decoded.
 * On the way in, the read_ functions turn a cell into a value, and the take_ functions hold a
 * value or name against Rules and store it. Both note problems in the caller's RowCheck instead of
 * stopping the table, and a refused value leaves its target as it was. Frequencies are kept in 100
 * Hz units, except between read_mhz and take_frequency, where they are in hertz.
 */
#include "csv/sheet_parts.h"

#include <cstdio>

#include "base/text.h"
#include "channels/channel_rules.h"
#include "image/address_map.h"

namespace csv::parts {
namespace {

// Counted in characters of the output, where an escaped byte takes four.
constexpr std::size_t kShownLength = 40;
// Together with the 6 decimals of a MHz cell this makes at most 18 digits, which a 64-bit integer
// holds, so parse_fixed needs no overflow check.
constexpr int kMaxWholeDigits = 12;  // more cannot be a frequency, a tone or a channel

}  // namespace

// ---- the image ---------------------------------------------------------------------------

void decode(const image::Prom& image, const Tables& tables, Decoded& d) {
  // The stores give the codecs direct access to the image; decoding only reads through them.
  auto* prom = const_cast<image::Prom*>(&image);
  const radio::IdentStore ident_store{prom, image::kIdentBase, image::kIdentSize,
                                      image::PROM_ptr(prom, image::kIdentBase)};
  // The identification has to be decoded before the model lookup and the band, which both work
  // from d.ident.
  radio::RD_decode(d.ident, ident_store);
  Status found = kOk;
  image::MTAB_lookup(tables.models, d.ident.model, found);
  d.model_known = found == image::kMtabFound;
  d.band = radio::band_of(d.ident, tables.models);
  d.names = !d.ident.no_names;

  const channels::ChannelStore channel_store{
      prom,
      image::kChannelBase,
      image::kCheckBase,
      static_cast<std::uint16_t>(image::kChannelCount * image::kChannelSize),
      image::PROM_ptr(prom, image::kChannelBase),
      image::PROM_ptr(prom, image::kCheckBase)};
  // Starts from default entries at full size, so nothing from an earlier decode into the same d
  // remains.
  d.table.assign(image::kChannelCount, channels::ChannelEntry{});
  channels::CH_decode(d.table, channel_store, image::kChannelCount);

  const groups::ListStore list_store{prom, image::kPoolBase, image::kPoolSize,
                                     image::PROM_ptr(prom, image::kPoolBase)};
  groups::PoolTable pool(groups::kPoolEntries);
  groups::GS_decode(pool, list_store);
  d.lists = std::make_unique<groups::GroupLists>();
  groups::GS_build(*d.lists, pool);
}

// Needs the lists that decode builds. Groups come out in ascending order, numbered from 1 while
// the lists count from 0.
std::string groups_of(const Decoded& d, int channel) {
  std::string out;
  for (int g = 0; g < image::kGroupCount; ++g) {
    const auto index = static_cast<std::int16_t>(g);
    const int n = groups::GS_count(*d.lists, index);
    for (int i = 0; i < n; ++i) {
      if (groups::GS_channel(*d.lists, index, static_cast<std::int16_t>(i)) != channel) continue;
      if (!out.empty()) out += ' ';
      out += std::to_string(g + 1);
      // One match settles the group, so a channel listed twice in it is still named once.
      break;
    }
  }
  return out;
}

std::string model_of(const Decoded& d) {
  return std::string(trim(d.ident.model));
}

// ---- writing cells -------------------------------------------------------------------------

std::string mhz(std::int64_t units, int decimals) {
  // 100 Hz units are four decimals of a megahertz; six decimals add two zeros.
  const std::int64_t magnitude = units < 0 ? -units : units;
  char text[48];
  // The sign is written apart because the whole part can be zero: -5000 gives "-0.5000", where
  // dividing the negative number would lose the minus. The padding to four digits keeps 4500005 as
  // "450.0005" and not "450.5".
  std::snprintf(text, sizeof text, "%s%lld.%04lld%s", units < 0 ? "-" : "",
                static_cast<long long>(magnitude / 10000),
                static_cast<long long>(magnitude % 10000), decimals == 6 ? "00" : "");
  return text;
}

std::string tenths(std::int64_t value) {
  const std::int64_t magnitude = value < 0 ? -value : value;
  char text[48];
  // As in mhz, the sign stands apart so that -5 becomes "-0.5".
  std::snprintf(text, sizeof text, "%s%lld.%lld", value < 0 ? "-" : "",
                static_cast<long long>(magnitude / 10), static_cast<long long>(magnitude % 10));
  return text;
}

std::string name_cell(std::string_view name) {
  std::string out;
  for (char c : name) out += channels::name_character(c) ? c : '?';
  const std::size_t last = out.find_last_not_of(' ');
  // A name of blanks alone has no last character to keep and becomes an empty cell. Replacement
  // comes before this trim, so an unprintable character at the end stays visible as '?'.
  out.erase(last == std::string::npos ? 0 : last + 1);
  return out;
}

// The reference is in 100 Hz units, which are tenths of a kilohertz: 125 gives "12.5 kHz".
std::string step_text(std::int32_t reference) {
  return tenths(reference) + " kHz";
}

std::string band_text(const radio::Band& band) {
  return mhz(band.lower_limit, 4) + " to " + mhz(band.upper_limit, 4) + " MHz";
}

// ---- reading cells -------------------------------------------------------------------------

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool same_word(std::string_view a, std::string_view b) {
  a = trim(a);
  b = trim(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (channels::name_upper(a[i]) != channels::name_upper(b[i])) return false;
  }
  return true;
}

std::string shown(std::string_view cell) {
  std::string out;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    // Tested before a byte is added, so an escape is never cut in half; one that starts at 39
    // characters brings the text to 43 before the dots.
    if (out.size() >= kShownLength) {
      out += "...";
      break;
    }
    const auto c = static_cast<unsigned char>(cell[i]);
    // The backslash is escaped too, so a cell that literally contains \x41 cannot be mistaken for
    // an escaped byte.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// Collects whole and fraction digits in one integer and scales it at the end. With 4 decimals
// "-453.2" collects 4532, is padded by three zeros to 4532000 and returns -4532000. value is
// written on Ok alone.
Number parse_fixed(std::string_view text, int decimals, std::int64_t& value) {
  text = trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::int64_t v = 0;
  int whole_digits = 0;
  int fraction_digits = 0;
  bool point = false;
  bool precise = true;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    // A second point also ends up here and makes the text Bad.
    if (c < '0' || c > '9') return Number::Bad;
    if (!point) {
      // Leading zeros count towards the limit as well.
      if (++whole_digits > kMaxWholeDigits) return Number::Bad;
      v = v * 10 + (c - '0');
    } else if (fraction_digits < decimals) {
      ++fraction_digits;
      v = v * 10 + (c - '0');
    } else if (c != '0') {
      // Zeros beyond the wanted decimals do no harm: with 1 decimal "88.50" is 885, while "88.55"
      // is too precise. The loop goes on regardless, so a bad character further along still makes
      // the text Bad.
      precise = false;
    }
  }
  // Refuses an empty text, a lone sign and a lone point; "5." and ".5" both pass.
  if (whole_digits + fraction_digits == 0) return Number::Bad;
  for (; fraction_digits < decimals; ++fraction_digits) v *= 10;
  if (!precise) return Number::TooPrecise;
  value = negative ? -v : v;
  return Number::Ok;
}

// The signaling text alone decides the kind; any text other than these two reads as no tone, and
// signaling_valid is not consulted.
Tone tone_of(const channels::ChannelFields::Side& side) {
  Tone t;
  if (side.signaling_text == "CTCSS") {
    t.kind = Tone::Kind::Ctcss;
    t.ctcss = side.ctcss_frequency;
  } else if (side.signaling_text == "DCS") {
    t.kind = Tone::Kind::Dcs;
    channels::dcs_from_value(side.dcs_code, t.dcs);
  }
  return t;
}

void set_tone(channels::ChannelFields::Side& side, const Tone& tone) {
  // Both values are cleared first, so a side that changes from one kind to another keeps no value
  // of the old one.
  side.ctcss_frequency = 0;
  side.dcs_code = 0;
  switch (tone.kind) {
    case Tone::Kind::None:
      side.signaling_text = "None";
      side.signaling_valid = false;
      break;
    case Tone::Kind::Ctcss:
      side.signaling_text = "CTCSS";
      side.signaling_valid = true;
      side.ctcss_frequency = tone.ctcss;
      break;
    case Tone::Kind::Dcs:
      side.signaling_text = "DCS";
      side.signaling_valid = true;
      side.dcs_code = channels::dcs_to_value(tone.dcs);
      break;
  }
}

// ---- values read through the channel rules -----------------------------------------------

bool read_mhz(RowCheck& check, std::string_view column, std::string_view cell, std::int64_t& hz) {
  if (trim(cell).empty()) {
    hz = 0;
    return true;
  }
  // Six decimals of a megahertz are single hertz: "453.2125" becomes 453212500.
  switch (parse_fixed(cell, 6, hz)) {
    case Number::Ok:
      return true;
    case Number::TooPrecise:
      check.error(column, "\"" + shown(cell) + "\" has more than 6 decimals of a MHz");
      return false;
    case Number::Bad:
      break;
  }
  check.error(column, "\"" + shown(cell) + "\" is not a frequency in MHz");
  return false;
}

void take_frequency(RowCheck& check, std::string_view column, std::string_view said,
                    std::int64_t hz, channels::ChannelFields::Side& side, const Rules& rules) {
  // To 100 Hz units, the nearest; then the form's own check and rounding.
  const std::int64_t units = (hz >= 0 ? hz + 50 : hz - 50) / 100;
  if (units == 0) {
    side.frequency = 0;
    side.programmed = false;
    return;
  }
  // The range test must come first, since in_band takes a 32-bit value and the cast would
  // otherwise change a larger number.
  if (units < INT32_MIN || units > INT32_MAX ||
      !channels::in_band(static_cast<std::int32_t>(units), rules.band)) {
    check.unfit(column, std::string(said) + " MHz is outside the band of model " + rules.model +
                            ", " + band_text(rules.band));
    return;
  }
  const std::int32_t step = rules.band.synthesizer.reference;
  const std::int32_t snapped = channels::snap_to_step(static_cast<std::int32_t>(units), step);
  // Compared in hertz with what the row gave, so rounding to 100 Hz counts as a move too:
  // 453212540 becomes 4532125 units, which is 453212500. The product is 64-bit because hertz
  // outgrow 32 bits above about 2147 MHz.
  if (std::int64_t{snapped} * 100 != hz) {
    check.warning(column, std::string(said) + " MHz moved onto the " + step_text(step) +
                              " channel step: " + mhz(snapped, 4));
  }
  side.frequency = snapped;
  side.programmed = snapped != 0;
}

bool read_ctcss(RowCheck& check, std::string_view column, std::string_view cell, const Rules& rules,
                Tone& tone, std::string_view other) {
  std::int64_t value = 0;
  const Number n = parse_fixed(cell, 1, value);
  if (n == Number::Bad) {
    check.error(column, "\"" + shown(cell) + "\" is not a CTCSS tone in Hz" +
                            (other.empty() ? "" : " or " + std::string(other)));
    return false;
  }
  // A number with too many decimals is treated like a tone missing from the table: "88.55" is a
  // readable cell, so it makes the row unfit instead of being a bad cell. The bounds on value
  // protect the cast to 32 bits.
  Status st = kOk;
  const channels::CtcssEntry* entry =
      n == Number::Ok && value > 0 && value < INT32_MAX
          ? channels::CT_by_freq(rules.ctcss, static_cast<std::int32_t>(value), st)
          : nullptr;
  if (!entry || st != channels::kCtFound) {
    check.unfit(column, "the radio has no CTCSS tone " + shown(trim(cell)) + " Hz");
    return false;
  }
  // Replaces the whole tone, so a DCS code from before does not stay behind.
  tone = Tone{.kind = Tone::Kind::Ctcss, .ctcss = entry->frequency};
  return true;
}

bool read_dcs_digits(RowCheck& check, std::string_view column, std::string_view cell,
                     channels::DcsCode& code) {
  const std::string_view digits = trim(cell);
  if (digits.empty() || digits.size() > 3) {
    check.error(column, "\"" + shown(cell) + "\" is not a DCS code of three octal digits");
    return false;
  }
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '7') {
      check.error(column, "\"" + shown(cell) + "\" is not a DCS code of three octal digits");
      return false;
    }
    // The octal digits are read as if decimal, the form dcs_from_value is given: "023" and "23"
    // both make 23, and "754" makes 754.
    value = value * 10 + (c - '0');
  }
  channels::DcsCode parsed;
  channels::dcs_from_value(static_cast<std::int16_t>(value), parsed);
  // Copies the digits alone, so anything else the caller has set in code is kept.
  code.digits = parsed.digits;
  return true;
}

void take_name(RowCheck& check, std::string_view column, std::string_view cell,
               channels::ChannelFields& fields, Rules& rules) {
  // Blanks are removed at the end but not at the front, where they are part of the name.
  std::string_view text = cell;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // Looks at the full text before it is cut, so a bad character beyond the radio's length still
  // refuses the name.
  for (char c : text) {
    if (!channels::name_character(c)) {
      check.unfit(column, "the name \"" + shown(text) +
                              "\" holds a character the radio cannot show (it shows ASCII "
                              "letters, digits, spaces and signs)");
      return;
    }
  }
  std::string name;
  for (char c : text.substr(0, channels::kNameLength)) name += channels::name_upper(c);
  if (text.size() > static_cast<std::size_t>(channels::kNameLength)) {
    check.warning(column, "the name \"" + shown(text) + "\" is cut to the radio's " +
                              std::to_string(channels::kNameLength) + " characters: \"" + name +
                              "\"");
  }
  // Padded to full length, so the comparison below is between names of equal form and a shorter
  // name overwrites all of a longer one.
  name.resize(channels::kNameLength, ' ');
  if (!rules.names) {
    // A name equal to the channel's present one loses nothing by being ignored, so it raises no
    // warning. The flag lives in Rules, which outlasts the row, and that limits the warning to
    // once a table.
    if (name != fields.name && !rules.said_no_names) {
      rules.said_no_names = true;
      check.warning(column, "model " + rules.model +
                                " shows no channel names: the names of this table are not used");
    }
    return;
  }
  fields.name = name;
  // A blank name is stored as well, but leaves the channel marked as unnamed.
  fields.named = !base::blank(name.c_str(), name.size());
}

// ---- a table's header and rows --------------------------------------------------------------

int Header::find(std::string_view name) const {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (same_word(names[i], name)) return static_cast<int>(i);
  }
  return -1;
}

std::string_view cell_at(const Record& record, int index) {
  // The negative index is ruled out before the cast, which would turn it into a huge one. The view
  // returned points into the record and is valid no longer than its cells.
  if (index < 0 || static_cast<std::size_t>(index) >= record.cells.size()) return {};
  return record.cells[static_cast<std::size_t>(index)];
}

}  // namespace csv::parts
