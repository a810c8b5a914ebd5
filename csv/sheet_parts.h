// The pieces both column sets are made of: the image decoded as the tables see it, the cells
// written and read, and the problems found in a row. For csv/ itself.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "channels/channel_codec.h"
#include "channels/ctcss.h"
#include "csv/channel_sheet.h"
#include "csv/csv_text.h"
#include "groups/list_codec.h"
#include "radio/ident_codec.h"
#include "radio/synthesizer.h"

namespace csv::parts {

// ---- the image ---------------------------------------------------------------------------

struct Decoded {
  radio::IdentRecord ident;
  radio::Band band;
  bool names = true;         // the control head shows channel names
  bool model_known = false;  // the model number is in the model table
  channels::ChannelTable table;
  std::unique_ptr<groups::GroupLists> lists;
};

// Decodes the identification block, every channel record and the channel lists of `image`.
void decode(const image::Prom& image, const Tables& tables, Decoded& d);
// The groups whose lists hold `channel`, "1 3"; empty for none.
std::string groups_of(const Decoded& d, int channel);
std::string model_of(const Decoded& d);  // the model number without its trailing blanks

// ---- writing cells -------------------------------------------------------------------------

// A frequency in 100 Hz units as MHz with 4 or 6 decimals: 4532125 -> "453.2125".
std::string mhz(std::int64_t units, int decimals);
// Tenths: 17361 -> "1736.1".
std::string tenths(std::int64_t value);
// A name as a cell: its trailing blanks left out, a character that is not printable ASCII
// written as '?'.
std::string name_cell(std::string_view name);
std::string step_text(std::int32_t reference);   // "12.5 kHz"
std::string band_text(const radio::Band& band);  // "450.0000 to 470.0000 MHz"

// ---- reading cells -------------------------------------------------------------------------

std::string_view trim(std::string_view text);
// Equal when trimmed, whatever the case of their letters.
bool same_word(std::string_view a, std::string_view b);
// A cell as a message quotes it: printable ASCII as it is, any other byte as \xNN, at most
// 40 characters.
std::string shown(std::string_view cell);

enum class Number { Ok, Bad, TooPrecise };
// A decimal number ("453.2125", "-5", "+0.6") as an integer with `decimals` implied decimals;
// TooPrecise when it has more decimals than that which are not zero.
Number parse_fixed(std::string_view text, int decimals, std::int64_t& value);

// A side's squelch signaling, as the tables spell it.
struct Tone {
  enum class Kind { None, Ctcss, Dcs };
  Kind kind = Kind::None;
  std::int32_t ctcss = 0;  // tenths of a hertz
  channels::DcsCode dcs;
  bool operator==(const Tone&) const = default;
};
Tone tone_of(const channels::ChannelFields::Side& side);
void set_tone(channels::ChannelFields::Side& side, const Tone& tone);

// ---- a row's problems ----------------------------------------------------------------------

struct Problem {
  Message::Kind kind = Message::Kind::Error;
  bool unfit = false;  // an error because the radio cannot hold the value, not a bad cell
  std::string column;
  std::string text;
};

class RowCheck {
 public:
  explicit RowCheck(int row) : row_(row) {}
  int row() const { return row_; }
  void error(std::string_view column, std::string text) {
    problems_.push_back({Message::Kind::Error, false, std::string(column), std::move(text)});
  }
  void unfit(std::string_view column, std::string text) {
    problems_.push_back({Message::Kind::Error, true, std::string(column), std::move(text)});
  }
  void warning(std::string_view column, std::string text) {
    problems_.push_back({Message::Kind::Warning, false, std::string(column), std::move(text)});
  }
  bool refused() const {
    for (const Problem& p : problems_)
      if (p.kind == Message::Kind::Error) return true;
    return false;
  }
  bool has_bad_cell() const {
    for (const Problem& p : problems_)
      if (p.kind == Message::Kind::Error && !p.unfit) return true;
    return false;
  }
  const std::vector<Problem>& problems() const { return problems_; }

 private:
  int row_;
  std::vector<Problem> problems_;
};

// ---- values read through the channel rules -----------------------------------------------

// What a row's values are checked against, and the things said once per table.
struct Rules {
  radio::Band band;
  channels::CtcssTable* ctcss = nullptr;
  bool names = true;
  std::string model;
  bool said_no_names = false;
};

// A frequency cell in MHz (up to 6 decimals) as hertz; an empty cell is 0. False, with the
// error noted, for anything else.
bool read_mhz(RowCheck& check, std::string_view column, std::string_view cell, std::int64_t& hz);
// A frequency (hertz) into a side: 0 for not programmed; otherwise within the band (else the
// row is unfit), then onto the channel step (a warning when it moved). `said` is how the row
// put it, for the messages.
void take_frequency(RowCheck& check, std::string_view column, std::string_view said,
                    std::int64_t hz, channels::ChannelFields::Side& side, const Rules& rules);
// A CTCSS tone cell in hertz ("88.5") that the CTCSS table must hold. `other` names what else
// the cell could have held, for the message about a cell that is no number.
bool read_ctcss(RowCheck& check, std::string_view column, std::string_view cell, const Rules& rules,
                Tone& tone, std::string_view other = {});
// A DCS code of three octal digits ("023", "23").
bool read_dcs_digits(RowCheck& check, std::string_view column, std::string_view cell,
                     channels::DcsCode& code);
// A name cell into the fields: printable ASCII only (else unfit), upper-cased, cut to the
// radio's length with a warning. On a radio that shows no names the cell is not used; the
// first row that tries says so.
void take_name(RowCheck& check, std::string_view column, std::string_view cell,
               channels::ChannelFields& fields, Rules& rules);

// ---- a table's header and rows --------------------------------------------------------------

struct Header {
  std::vector<std::string> names;  // as the table spells them, blanks around them left out
  // The index of the column `name` (any case), or -1.
  int find(std::string_view name) const;
};
// The cell at `index` of a record: empty for a cell past the record's end (a spreadsheet
// leaves out empty cells at the end of a row) and for index -1 (no such column).
std::string_view cell_at(const Record& record, int index);

// How one column set reads its rows.
class RowReader {
 public:
  virtual ~RowReader() = default;
  // The channel a row goes to, 1 to 320; 0 when it has none (`check` says why).
  virtual int channel(const Record& record, RowCheck& check) = 0;
  // The row's values into `next`, which starts as `current`, the channel as the image holds it.
  virtual void apply(const Record& record, int channel, const channels::ChannelFields& current,
                     channels::ChannelFields& next, RowCheck& check) = 0;
};

}  // namespace csv::parts
