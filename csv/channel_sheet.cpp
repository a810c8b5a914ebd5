/*
 * Writes the channels of a radio image as a table and applies an edited table to an image, in the
 * program's own columns or in CHIRP's. Both directions decode the image first. Import then picks a
 * row reader from the header and lets it edit a copy of each named channel's fields; ArvReader
 * compares cells with the text export would write, so an unedited cell changes nothing. Encoded
 * results are collected until all rows have been checked, and the image is written only if no
 * error came up.
 */
#include "csv/channel_sheet.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "channels/channel_rules.h"
#include "csv/chirp_columns.h"
#include "csv/sheet_parts.h"
#include "image/address_map.h"

namespace csv {
namespace {

using channels::ChannelFields;
using parts::Decoded;
using parts::Header;
using parts::RowCheck;
using parts::Rules;
using parts::Tone;

// ---- the program's own columns -------------------------------------------------------------

enum class Col {
  Channel,
  Name,
  RxMhz,
  RxTone,
  TxMhz,
  TxTone,
  Burst,
  Transpond,
  BurstHz,
  BurstSeconds,
  Power,
  Scrambler,
  Aux,
  // Exported for reading only: an edited cell draws a warning on import and changes nothing.
  Groups,
};

// The order of kColumns is the order of the exported columns. Import looks columns up by header
// text, so a sheet may have them in another order or leave some out.
struct Column {
  Col id;
  std::string_view header;
};

// clang-format off
constexpr Column kColumns[] = {
    {Col::Channel, "Channel"},
    {Col::Name, "Name"},
    {Col::RxMhz, "Receive MHz"},
    {Col::RxTone, "Receive Tone"},
    {Col::TxMhz, "Transmit MHz"},
    {Col::TxTone, "Transmit Tone"},
    {Col::Burst, "Burst Tone"},
    {Col::Transpond, "Transpond Tone"},
    {Col::BurstHz, "Burst Hz"},
    {Col::BurstSeconds, "Burst Seconds"},
    {Col::Power, "Power"},
    {Col::Scrambler, "Scrambler"},
    {Col::Aux, "Aux Signaling"},
    {Col::Groups, "Groups"},
};
// clang-format on

constexpr const char* kAuxTexts[] = {"Type 1", "Type 2", "Type 3", "None"};
// read_word stores the spelling given here whatever the case in the cell: "low" becomes "Low".
constexpr const char* kPowerTexts[] = {"Normal", "Low"};

std::string yes_no(bool on) {
  return on ? "Y" : "N";
}

// A side's tone as a technician writes it: 107.2, D023N, D754I, or nothing.
std::string tone_cell(const ChannelFields::Side& side) {
  const Tone t = parts::tone_of(side);
  switch (t.kind) {
    case Tone::Kind::Ctcss:
      return parts::tenths(t.ctcss);
    case Tone::Kind::Dcs: {
      char text[16];
      // The digits are kept one by one, so leading zeros survive: 0, 2, 3 without inversion gives
      // D023N.
      std::snprintf(text, sizeof text, "D%d%d%d%c", t.dcs.digits[0], t.dcs.digits[1],
                    t.dcs.digits[2], t.dcs.inverted ? 'I' : 'N');
      return text;
    }
    case Tone::Kind::None:
      break;
  }
  return {};
}

std::string frequency_cell(const ChannelFields::Side& side) {
  // A side that is not programmed gives an empty cell, not a frequency of zero.
  return side.programmed ? parts::mhz(side.frequency, 4) : std::string();
}

// The text of one cell, for export and as the yardstick of import: ArvReader::apply takes a cell
// equal to this text as unedited. A change of format here makes the untouched cells of sheets
// exported earlier count as edits, which then have to pass the readers and limits below.
std::string cell_of(Col c, int channel, const ChannelFields& f, const Decoded& d) {
  switch (c) {
    case Col::Channel:
      return std::to_string(channel);
    case Col::Name:
      return parts::name_cell(f.name);
    case Col::RxMhz:
      return frequency_cell(f.rx);
    case Col::RxTone:
      return tone_cell(f.rx);
    case Col::TxMhz:
      return frequency_cell(f.tx);
    case Col::TxTone:
      return tone_cell(f.tx);
    case Col::Burst:
      return yes_no(f.burst_enabled);
    case Col::Transpond:
      return yes_no(f.transpond_enabled);
    // Both burst values are written even when the burst tone is off, so that a sheet shows what
    // the image holds.
    case Col::BurstHz:
      return parts::tenths(f.burst_frequency);
    case Col::BurstSeconds:
      return parts::tenths(f.burst_duration);
    case Col::Power:
      return f.power_text;
    case Col::Scrambler:
      return yes_no(f.scrambler);
    case Col::Aux:
      return f.aux_text;
    case Col::Groups:
      // Group membership is not among the channel's fields; it is looked up in the decoded image
      // by channel number.
      return parts::groups_of(d, channel);
  }
  return {};
}

// Leaves value alone when the cell is neither word. An empty cell is neither, so it is refused and
// not taken as N.
bool read_yes_no(RowCheck& check, std::string_view column, std::string_view cell, bool& value) {
  for (const char* yes : {"Y", "Yes"}) {
    if (parts::same_word(cell, yes)) {
      value = true;
      return true;
    }
  }
  for (const char* no : {"N", "No"}) {
    if (parts::same_word(cell, no)) {
      value = false;
      return true;
    }
  }
  check.error(column, "\"" + parts::shown(cell) + "\" is not Y or N");
  return false;
}

// One of a few words, any case, into `value` as the list spells it.
template <std::size_t N>
bool read_word(RowCheck& check, std::string_view column, std::string_view cell,
               const char* const (&words)[N], std::string& value) {
  for (const char* w : words) {
    if (parts::same_word(cell, w)) {
      value = w;
      return true;
    }
  }
  std::string list;
  // Joins the words for the message: four give "Type 1, Type 2, Type 3 or None", two give "Normal
  // or Low".
  for (std::size_t i = 0; i < N; ++i)
    list += std::string(i ? (i + 1 == N ? " or " : ", ") : "") + words[i];
  check.error(column, "\"" + parts::shown(cell) + "\" is not " + list);
  return false;
}

// A tone cell: empty, a CTCSS tone in Hz, or D and three octal digits with N or I.
bool read_tone(RowCheck& check, std::string_view column, std::string_view cell, const Rules& rules,
               Tone& tone) {
  const std::string_view t = parts::trim(cell);
  if (t.empty()) {
    tone = Tone{};
    return true;
  }
  // The first letter decides: without a D the cell is read as a CTCSS tone.
  if (t.front() != 'D' && t.front() != 'd')
    return parts::read_ctcss(check, column, t, rules, tone, "a DCS code such as D023N");
  std::string_view digits = t.substr(1);
  bool inverted = false;
  if (!digits.empty()) {
    const char polarity = channels::name_upper(digits.back());
    if (polarity == 'N' || polarity == 'I') {
      inverted = polarity == 'I';
      digits.remove_suffix(1);
    }
  }
  Tone dcs{.kind = Tone::Kind::Dcs};
  // The length is tested first, so read_dcs_digits gets exactly three characters. It is handed
  // check for what it finds wrong, which is why the message below is for a wrong length alone.
  if (digits.size() != 3 || !parts::read_dcs_digits(check, column, digits, dcs.dcs)) {
    if (digits.size() != 3)
      check.error(column, "\"" + parts::shown(cell) +
                              "\" is not a DCS code: D, three octal digits, N or I (D023N)");
    return false;
  }
  // Set after the digits are read, so that nothing read_dcs_digits stores in the code can undo it.
  dcs.dcs.inverted = inverted;
  tone = dcs;
  return true;
}

// Reads rows in the program's own columns. It keeps references to the header, the decoded image
// and the rules, so these must outlive it. For each row channel() comes first, and its result
// tells the caller which channel's fields to pass to apply().
class ArvReader : public parts::RowReader {
 public:
  ArvReader(const Header& header, const Decoded& d, Rules& rules)
      : header_(header), d_(d), rules_(rules) {
    // Each column gets an entry, a negative one when the sheet lacks it, so the lookup with at()
    // in name() does not throw.
    for (const Column& c : kColumns) index_[c.id] = header.find(c.header);
  }

  // Returns 0 when the row names no usable channel; the import then has nothing to apply, but
  // still tells the problem noted in check.
  int channel(const Record& record, RowCheck& check) override {
    const int at = index_[Col::Channel];
    const std::string_view cell = parts::cell_at(record, at);
    std::int64_t n = 0;
    if (parts::parse_fixed(cell, 0, n) != parts::Number::Ok) {
      check.error(name(Col::Channel), "\"" + parts::shown(cell) + "\" is not a channel number");
      return 0;
    }
    // A proper number out of range is told through unfit and not error. The import can skip a row
    // for the first kind, never for the second.
    if (n < 1 || n > image::kChannelCount) {
      check.unfit(name(Col::Channel), "the radio has channels 1 to " +
                                          std::to_string(image::kChannelCount) + ", not " +
                                          std::to_string(n));
      return 0;
    }
    return static_cast<int>(n);
  }

  void apply(const Record& record, int channel, const ChannelFields& current, ChannelFields& next,
             RowCheck& check) override {
    for (const Column& c : kColumns) {
      const int at = index_[c.id];
      // A column missing from the sheet leaves its field as the image has it. The channel number
      // is read by channel() and is not a field to change.
      if (at < 0 || c.id == Col::Channel) continue;
      const std::string_view cell = parts::cell_at(record, at);
      // A cell that says what the image holds leaves the value as it is.
      if (cell == cell_of(c.id, channel, current, d_)) continue;
      apply_cell(c.id, name(c.id), cell, next, check);
    }
  }

 private:
  // The column's name as the sheet spells it, so that messages match what the user sees; empty
  // when the sheet lacks the column.
  std::string name(Col c) const {
    const int at = index_.at(c);
    return at < 0 ? std::string() : header_.names[static_cast<std::size_t>(at)];
  }

  void apply_cell(Col c, const std::string& column, std::string_view cell, ChannelFields& next,
                  RowCheck& check) {
    switch (c) {
      // Not reached from apply, which passes over this column; the case keeps the switch complete.
      case Col::Channel:
        break;
      case Col::Name:
        parts::take_name(check, column, cell, next, rules_);
        break;
      case Col::RxMhz:
      case Col::TxMhz: {
        std::int64_t hz = 0;
        // Two steps: the text has to read as MHz before the value in Hz is put to the rules. The
        // receive and transmit cells differ only in the side that is handed over.
        if (parts::read_mhz(check, column, cell, hz))
          parts::take_frequency(check, column, parts::shown(parts::trim(cell)), hz,
                                c == Col::RxMhz ? next.rx : next.tx, rules_);
        break;
      }
      case Col::RxTone:
      case Col::TxTone: {
        Tone tone;
        // An empty cell is a good read too and hands set_tone a default Tone. After a bad read the
        // side keeps its tone, and the problem is in check.
        if (read_tone(check, column, cell, rules_, tone))
          parts::set_tone(c == Col::RxTone ? next.rx : next.tx, tone);
        break;
      }
      case Col::Burst:
        read_yes_no(check, column, cell, next.burst_enabled);
        break;
      case Col::Transpond:
        read_yes_no(check, column, cell, next.transpond_enabled);
        break;
      case Col::Scrambler:
        read_yes_no(check, column, cell, next.scrambler);
        break;
      case Col::BurstHz:
        read_burst_tone(column, cell, next, check);
        break;
      case Col::BurstSeconds:
        read_burst_duration(column, cell, next, check);
        break;
      case Col::Power:
        read_word(check, column, cell, kPowerTexts, next.power_text);
        break;
      case Col::Aux:
        read_word(check, column, cell, kAuxTexts, next.aux_text);
        break;
      case Col::Groups:
        // One reader serves the whole import, so this flag limits the warning to one, however many
        // rows have edited groups.
        if (!said_groups_) {
          said_groups_ = true;
          check.warning(column,
                        "the Groups column is only shown: an import does not change channel "
                        "lists (the Groups editor does)");
        }
        break;
    }
  }

  void read_burst_tone(const std::string& column, std::string_view cell, ChannelFields& next,
                       RowCheck& check) {
    // Counted in tenths of a hertz, as are the limits: "1750.0" is 17500 here.
    std::int64_t tone = 0;
    const parts::Number n = parts::parse_fixed(cell, 1, tone);
    if (n != parts::Number::Ok) {
      check.error(column, "\"" + parts::shown(cell) + "\" is not a tone in Hz with one decimal");
      return;
    }
    // Both limits are themselves allowed. The test is made in 64 bits, so a huge number is refused
    // before the cast below could cut it short.
    if (tone < channels::kBurstFrequencyMin || tone > channels::kBurstFrequencyMax) {
      check.unfit(column, parts::tenths(tone) + " Hz is outside the burst tones " +
                              parts::tenths(channels::kBurstFrequencyMin) + " to " +
                              parts::tenths(channels::kBurstFrequencyMax) + " Hz");
      return;
    }
    const std::int32_t made = channels::snap_to_tone(static_cast<std::int32_t>(tone));
    // A tone between two the radio makes is not refused: the row goes on with the nearest one, and
    // the warning says which.
    if (made != tone) {
      check.warning(column, parts::tenths(tone) + " Hz is not a tone the radio makes: " +
                                parts::tenths(made) + " Hz, the nearest");
    }
    next.burst_frequency = made;
  }

  void read_burst_duration(const std::string& column, std::string_view cell, ChannelFields& next,
                           RowCheck& check) {
    // Counted in tenths of a second: "1.5" is 15 here.
    std::int64_t duration = 0;
    if (parts::parse_fixed(cell, 1, duration) != parts::Number::Ok) {
      check.error(column, "\"" + parts::shown(cell) + "\" is not seconds with one decimal");
      return;
    }
    if (duration < channels::kBurstDurationMin || duration > channels::kBurstDurationMax) {
      check.unfit(column, parts::tenths(duration) + " s is outside the burst durations " +
                              parts::tenths(channels::kBurstDurationMin) + " to " +
                              parts::tenths(channels::kBurstDurationMax) + " s");
      return;
    }
    next.burst_duration = static_cast<std::int32_t>(duration);
  }

  const Header& header_;
  const Decoded& d_;
  Rules& rules_;
  std::map<Col, int> index_;
  bool said_groups_ = false;
};

// ---- messages ------------------------------------------------------------------------------

class Messages {
 public:
  // Collects messages straight into the result being built, so that result must outlive this
  // object.
  Messages(Imported& out, std::string table) : out_(out), table_(std::move(table)) {}

  void file_error(const std::string& file, const std::string& text) {
    add(Message::Kind::Error, file + ": error: " + text);
  }
  void row(int row, const parts::Problem& p, Message::Kind kind) {
    // Gives lines such as "list.csv: row 4, Power: error: ..."; the column is left out for a
    // problem of the whole row.
    std::string where = table_ + ": row " + std::to_string(row);
    if (!p.column.empty()) where += ", " + p.column;
    const char* word = kind == Message::Kind::Error     ? "error"
                       : kind == Message::Kind::Warning ? "warning"
                                                        : "skipped";
    add(kind, where + ": " + word + ": " + p.text);
  }
  const std::string& table() const { return table_; }

 private:
  void add(Message::Kind kind, std::string text) {
    // Warnings and skipped rows are not counted, so they do not make the import fail.
    if (kind == Message::Kind::Error) ++out_.errors;
    out_.messages.push_back({kind, std::move(text)});
  }
  Imported& out_;
  std::string table_;
};

// The channel record and check byte an entry encodes to.
struct Encoded {
  std::array<std::uint8_t, image::kChannelSize> record{};
  std::uint8_t check = 0;
};

Encoded encode_one(const channels::ChannelEntry& entry) {
  Encoded e;
  // The store points at e's own record and check byte and not into an image, so the real encoder
  // can be run on one entry without touching the image. The table holds that entry alone, hence
  // the count of 1.
  channels::ChannelStore store{nullptr, 0, 0, image::kChannelSize, e.record.data(), &e.check};
  channels::ChannelTable one{entry};
  channels::CH_encode(store, one, 1);
  return e;
}

// Cells holding only blanks count as empty, so a row of bare separators is blank too.
bool blank_record(const Record& r) {
  for (const std::string& c : r.cells)
    if (!parts::trim(c).empty()) return false;
  return true;
}

}  // namespace

Exported export_channels(const image::Prom& image, const ExportOptions& options,
                         const Tables& tables) {
  Exported out;
  Decoded d;
  parts::decode(image, tables, d);
  // An unknown model does not stop the export; the caller learns of it from the result.
  out.model_known = d.model_known;
  out.model = parts::model_of(d);
  std::vector<std::string> cells;
  if (options.format == Format::Chirp) {
    chirp::append_header(out.text);
  } else {
    for (const Column& c : kColumns) cells.emplace_back(c.header);
    append_record(out.text, cells);
  }
  for (int n = 1; n <= image::kChannelCount; ++n) {
    // Channels count from 1 and the table from 0: channel 1 is entry 0.
    const channels::ChannelEntry& entry = d.table[static_cast<std::size_t>(n - 1)];
    const bool defined = channels::CH_defined(entry);
    // Undefined channels are left out unless all are asked for, and even then a CHIRP table does
    // not get them.
    if (!defined && !(options.all && options.format == Format::Arv)) continue;
    ChannelFields f;
    channels::CH_to_fld(f, entry, tables.ctcss, d.band);
    if (options.format == Format::Chirp) {
      append_record(out.text, chirp::row_of(n, f, d));
    } else {
      cells.clear();
      for (const Column& c : kColumns) cells.push_back(cell_of(c.id, n, f, d));
      append_record(out.text, cells);
    }
    ++out.rows;
  }
  return out;
}

// Goes through the file as a whole, then the header, then the rows, then the writing. Each stage
// may rely on the ones before it, and errors in the rows are gathered so that one run tells them
// all.
Imported import_channels(image::Prom& image, std::string_view text, const ImportOptions& options,
                         const Tables& tables) {
  Imported out;
  Messages say(out, options.table_name);

  std::vector<Record> records;
  ReadError bad;
  if (!read_records(text, records, bad)) {
    say.row(bad.row, {.column = "cell " + std::to_string(bad.cell), .text = bad.what},
            Message::Kind::Error);
    return out;
  }
  if (records.empty()) {
    say.file_error(options.table_name, "the file is empty: it needs a header row");
    return out;
  }

  Decoded d;
  parts::decode(image, tables, d);
  const std::string model = parts::model_of(d);
  if (!d.model_known) {
    say.file_error(options.image_name,
                   "model number \"" + parts::shown(model) +
                       "\" is not in the model table, so its band is not known; enter a valid "
                       "model number (Edit, Radio-ID) first");
    return out;
  }
  // Tested before any row is read, since the conversions between entries and fields below all work
  // with this band.
  if (d.band.synthesizer.reference <= 0 ||
      d.band.synthesizer.reference == radio::kReferenceNotSet) {
    say.file_error(options.image_name, "the identification holds no channel step (PLL reference)");
    return out;
  }
  Rules rules{.band = d.band, .ctcss = tables.ctcss, .names = d.names, .model = model};

  // The header: which columns, and whose.
  Header header;
  for (const std::string& c : records.front().cells) header.names.emplace_back(parts::trim(c));
  out.format = chirp::is_header(header) ? Format::Chirp : Format::Arv;
  // The program's own format is also the fallback for a header that is not CHIRP's, so a table of
  // neither kind ends here; the message therefore names both.
  if (out.format == Format::Arv && header.find("Channel") < 0) {
    say.row(1,
            {.text = "the header has no Channel column (the program's columns) and no "
                     "Location and Frequency columns (CHIRP's)"},
            Message::Kind::Error);
    return out;
  }
  if (out.format == Format::Arv && options.first) {
    say.file_error(options.table_name,
                   "--first is for CHIRP tables; this one has the program's own columns");
    return out;
  }
  std::vector<std::string> ignored;
  for (std::size_t i = 0; i < header.names.size(); ++i) {
    const std::string& name = header.names[i];
    if (name.empty()) continue;
    const int first = header.find(name);
    // find gives the first column of that name, so another position means a repeat: in
    // "Power,Name,Power" the third is told as columns 1 and 3. Which of the two cells should count
    // could not be told.
    if (first != static_cast<int>(i)) {
      say.row(1,
              {.column = name,
               .text = "the column appears twice (columns " + std::to_string(first + 1) + " and " +
                       std::to_string(i + 1) + ")"},
              Message::Kind::Error);
      continue;
    }
    bool known = false;
    if (out.format == Format::Chirp) {
      known = chirp::is_column(name);
    } else {
      for (const Column& c : kColumns) known = known || parts::same_word(c.header, name);
    }
    // Gathered into a single warning. Unknown columns do not stop the import, so a sheet may carry
    // notes of its own.
    if (!known) ignored.push_back("\"" + parts::shown(name) + "\"");
  }
  if (!ignored.empty()) {
    std::string list;
    for (const std::string& n : ignored) list += (list.empty() ? "" : ", ") + n;
    say.row(1, {.text = "columns not used: " + list}, Message::Kind::Warning);
  }
  // A header error ends the import here, before rows are read by columns that are in doubt.
  if (!out.ok()) return out;

  std::unique_ptr<parts::RowReader> reader;
  if (out.format == Format::Chirp) {
    reader = chirp::reader(header, records, options.first, rules);
  } else {
    reader = std::make_unique<ArvReader>(header, d, rules);
  }

  // Each row against the channel it names, as the image holds it.
  std::map<int, int> row_of_channel;
  std::map<int, Encoded> changed;
  // Record 0 is the header, so the channels start at 1.
  for (std::size_t r = 1; r < records.size(); ++r) {
    const Record& record = records[r];
    // Blank rows are passed over before counting, so out.rows holds only rows with something in
    // them.
    if (blank_record(record)) continue;
    ++out.rows;
    RowCheck check(record.row);
    // Blank cells beyond the header are accepted. The first one with text is told and the search
    // ends, so a row gets this error once.
    for (std::size_t c = header.names.size(); c < record.cells.size(); ++c) {
      if (!parts::trim(record.cells[c]).empty()) {
        check.error("cell " + std::to_string(c + 1), "the row has more cells than the header");
        break;
      }
    }
    const int n = reader->channel(record, check);
    ChannelFields current;
    ChannelFields next;
    if (n > 0) {
      // emplace keeps an entry that is already there, so seen holds the first row of the channel:
      // if rows 3 and 7 both name channel 5, row 7 is told it is also on row 3. The first row
      // counts even if it was itself refused or skipped.
      const auto [seen, first] = row_of_channel.emplace(n, record.row);
      if (!first) {
        check.error(
            {}, "channel " + std::to_string(n) + " is also on row " + std::to_string(seen->second));
      }
      channels::CH_to_fld(current, d.table[static_cast<std::size_t>(n - 1)], tables.ctcss, d.band);
      // Starts as a copy, so fields without a column or with an unedited cell keep their values.
      next = current;
      reader->apply(record, n, current, next, check);
    }

    // A row is skipped only if that was asked for and its values are readable but do not suit the
    // radio. One unreadable cell refuses the row even then.
    const bool skip = check.refused() && options.skip_unfit && !check.has_bad_cell();
    for (const parts::Problem& p : check.problems()) {
      if (skip) {
        // The errors of a skipped row are told as skipped, which keeps them out of the error
        // count. Its warnings are dropped, since the row changes nothing.
        if (p.kind == Message::Kind::Error) say.row(record.row, p, Message::Kind::Skipped);
        continue;
      }
      say.row(record.row, p, p.kind);
      if (p.kind == Message::Kind::Error && p.unfit) out.unfit_refused = true;
    }
    if (skip) {
      ++out.skipped;
      continue;
    }
    // A refused row has its error recorded, so nothing will be written after the loop; going on
    // serves to find the errors of later rows. The test for 0 also guards the index n - 1 below.
    if (check.refused() || n == 0) continue;

    // What the channel becomes: its entry from the fields, as the form makes it; a channel
    // whose fields come out as they were keeps its record.
    channels::ChannelEntry candidate = d.table[static_cast<std::size_t>(n - 1)];
    channels::CH_from_fld(candidate, next, tables.ctcss, d.band);
    ChannelFields back;
    channels::CH_to_fld(back, candidate, tables.ctcss, d.band);
    // Compared after a trip through the entry and back, so a difference that the entry cannot hold
    // does not count as a change.
    if (back == current) continue;
    const Encoded e = encode_one(candidate);
    const std::uint8_t* now = image::PROM_ptr(&image, image::channel_address(n));
    const std::uint8_t now_check = image.bytes[image::check_address(n)];
    // Fields may differ and still encode to the bytes already there; such a channel is not
    // reported as changed.
    if (std::equal(e.record.begin(), e.record.end(), now) && e.check == now_check) continue;
    // Held back until every row has passed. The map also sorts by number, so channels are written
    // and listed in ascending order whatever the order of the rows.
    changed[n] = e;
  }
  if (!out.ok()) return out;

  for (const auto& [n, e] : changed) {
    Status st = kOk;
    // The record and its check byte come from the same encoding and have to be written together: a
    // new record beside the old check byte would not agree with it.
    image::PROM_write(&image, e.record.data(), image::channel_address(n), image::kChannelSize, st);
    image::PROM_write(&image, &e.check, image::check_address(n), 1, st);
    out.changed.push_back(n);
  }
  return out;
}

}  // namespace csv
