// Fields of a form, described as data. A form is a table of FieldSpec rows, one per field,
// each addressed by an id of the form's own (an enum), never by its place in the table:
//
//   enum Field { kBell, kPort, kColour, kSave };
//   // clang-format off
//   const kit::FieldSpec fields[] = {
//     {.id = kBell, .at = {2, 10, 52}, .label = "Ring Bell on Error? [Y,N]",
//      .value = kit::yes_no(&bell, "  !  "), .help = "*SET-BELL", .prompt = "Y = Bell ..."},
//     {.id = kColour, .when = colour_display, .at = {4, 10, 52}, .label = "Are you ...",
//      .value = kit::yes_no(&colour, "  !  "), .help = "*SET-COLOR"},
//   };
//   // clang-format on
//
// A field's value is made by a typed factory (number, text, yes_no, choice, shown) that fixes
// its kind, its picture, what it is bound to and, for numbers, its range check; binding a
// value of the wrong type does not compile.
//
// Pictures have one character per input position:
//   X any printable   ! any printable, upper-cased   A letters and space   9 digits, sign, space
//   # as 9 plus decimal point and exponent   H hexadecimal digit (upper-cased)
//   \ octal digit   Z any
// Printable is ASCII, 0x20 to 0x7E: a byte above it (part of a character of another alphabet)
// is refused as any other character the picture does not take; only Z takes everything.
// Every other character is a fixed literal shown in place and skipped by the cursor (the
// point of "9999.9999", the blanks around a Y/N answer in "  !  "); ^ makes the next
// character a literal even when it is a picture character ("^9^9-!!!!!" is "99-" and five).
// A number field's implied decimals are the digits after its '.' literal ("9999.9999" holds
// 151.4062 as 1514062); H positions make it hexadecimal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kit {

class Form;

// A field's id: a value of the form's own enum. Rows that nobody addresses (headings) keep
// kNoField.
using FieldId = int;
constexpr FieldId kNoField = -1;

enum class Kind {
  Text,   // bound to std::string (the input area, literals included, trailing blanks cut) or
          // to a fixed char buffer (the input area, blanks kept, cut to the buffer, NUL ended)
  YesNo,  // bound to bool; the answer is Y or N
  Int16,  // bound to std::int16_t
  Int32,  // bound to std::int32_t
  Label,  // no input: the label is a fixed text of the form (a heading); never visited
};

enum class Protection {
  None,
  Protected,    // the cursor enters, typing shows "This is a protected field - no edit
                // privileges"; F2 still works when there is a choice list
  ChoiceOnly,   // the value changes only through the choice list (F2); typing as Protected
  DisplayOnly,  // shown, never visited (unless it has an entry routine: then the cursor
                // stops there, the routine runs, and typing is refused as in Protected)
};

// What a check routine answers when the user leaves its field.
enum class Check {
  Accept,  // the cursor moves on
  Stay,    // the value was replaced (and the user told): the cursor stays on the field and
           // whatever the key that left it was about to do (move, step, accept) is called
           // off; in the second look an accept takes at every other field, the accept goes
           // on with the replaced value
  Refuse,  // the value cannot stand: the cursor stays, the value is not stored, and an
           // accept does not end the form
};

// Limits of a number field: its range check (kit/range_check.h).
struct Limits {
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::int32_t fallback = 0;  // the value put back when a limit is broken and not clamped
  std::int16_t decimals = 0;  // implied decimals, to print the limits
  bool clamp_low = false;
  bool clamp_high = false;
};

// A fixed character buffer of a codec's record (char model[9]): up to size - 1 characters.
struct CharBuffer {
  char* data = nullptr;
  std::size_t size = 0;
};

using Binding =
    std::variant<std::monostate, std::string*, CharBuffer, bool*, std::int16_t*, std::int32_t*>;

// An entry of a choice list the program makes rather than the choice-list file: the line the
// list shows, and the value choosing it enters (the input area as a whole, literals included,
// as set_input takes it).
struct ListEntry {
  std::string shown;
  std::string value;
};
using ListSource = std::function<std::vector<ListEntry>()>;

// A field's value: kind, picture, binding and what goes with them. Made by the factories
// below; the modifiers return the value changed:
//   kit::text(&name, "!!!!!!").protect(kit::Protection::Protected)
//   kit::number(&power, "9", kPowerLimits).list("*RFPOW")
class Value {
 public:
  Value() = default;  // no input: the row is a heading

  Value protect(Protection p) && {
    protection = p;
    return std::move(*this);
  }
  Value list(std::string_view key) && {
    choices = key;
    return std::move(*this);
  }
  // F2 shows the entries `source` gives when it is pressed.
  Value list(ListSource source) && {
    entries = std::move(source);
    return std::move(*this);
  }

  Kind kind = Kind::Label;
  std::string picture;
  Binding binding;
  Protection protection = Protection::None;
  std::string choices;           // F2 choice-list key; empty: none
  ListSource entries;            // F2 list the program makes (instead of a choice-list key)
  std::optional<Limits> limits;  // number fields only
};

// Number fields: 16- or 32-bit from the pointer's type. With limits, leaving the field runs
// the range check of that width (chk_int_range, chk_long_range) before the field's own check.
Value number(std::int16_t* data, std::string_view picture);
Value number(std::int32_t* data, std::string_view picture);
Value number(std::int16_t* data, std::string_view picture, const Limits& limits);
Value number(std::int32_t* data, std::string_view picture, const Limits& limits);
// Text fields.
Value text(std::string* data, std::string_view picture);
template <std::size_t N>
Value text(char (*data)[N], std::string_view picture) {
  Value v = text(static_cast<std::string*>(nullptr), picture);
  v.binding = CharBuffer{*data, N};
  return v;
}
// A Y/N answer; the picture places the answer among blanks ("  !  ").
Value yes_no(bool* data, std::string_view picture = " ! ");
// A text that changes only through the choice list `list` (F2).
Value choice(std::string* data, std::string_view picture, std::string_view list);
template <std::size_t N>
Value choice(char (*data)[N], std::string_view picture, std::string_view list) {
  Value v = choice(static_cast<std::string*>(nullptr), picture, list);
  v.binding = CharBuffer{*data, N};
  return v;
}
// A text shown in `width` columns and never edited (display-only).
Value shown(std::string* data, int width);

// Where a field sits inside the form window: its label's row and column, and its input
// area's column (-1: one column after the label) and row relative to the label (1 below,
// -1 above). A form laid out in side-by-side columns gives each field its column's number:
// a row that is absent moves up only the rows below it in its own column.
struct Place {
  int row = 0;
  int label_col = 0;
  int input_col = -1;
  int input_row = 0;
  int column = 0;
};

// Routines get the running form and the id of their field.
using EntryRoutine = std::function<bool(Form&, FieldId)>;  // false: move on at once
using CheckRoutine = std::function<Check(Form&, FieldId)>;
using AfterRoutine = std::function<void(Form&, FieldId)>;   // skipped when left with Esc
using ChangeRoutine = std::function<void(Form&, FieldId)>;  // the user changed the input

// One row of a form's table. A row whose `when` is false does not exist for the run: it is
// not drawn, visited or checked, and the rows below it move up by the rows it leaves empty.
struct FieldSpec {
  FieldId id = kNoField;
  bool when = true;
  Place at;
  std::string label;
  Value value;            // kind, picture, binding; none: the label is a heading
  std::string help;       // F1 help key; empty: "*DATA HELP"
  std::string prompt;     // shown on the prompt line while the field is current
  EntryRoutine entry;     // the cursor enters the field
  CheckRoutine check;     // the user leaves it (after the range check of its limits)
  AfterRoutine after;     // after the value was checked and stored
  ChangeRoutine changed;  // after each edit the user makes (typing, deleting, a choice)
};

// The label row of each field of a table once the absent rows are taken out: a row of an
// absent field that no present field of the same column uses is freed, and every present
// field moves up by the freed rows above it in its column. -1 for an absent field.
std::vector<int> present_rows(std::span<const FieldSpec> fields);

// Pure picture rules, also used by the kit's tests.
namespace picture {
// The picture with ^-escapes resolved: `mask` has one entry per position, true for an input
// position; `chars` holds the picture character or the literal.
struct Layout {
  std::string chars;
  std::string mask;  // 'i' input, 'l' literal
  int width() const { return static_cast<int>(chars.size()); }
  bool input(int pos) const { return mask[pos] == 'i'; }
};
Layout layout(const std::string& picture);
// The character to store for `ch` typed at a position with picture character `pic`, or 0
// when the picture refuses it (`!` and `H` upper-case; Y/N fields accept only Y and N).
char accept(char pic, char ch, Kind kind);
// Digits after the first '.' literal (0 when none).
int implied_decimals(const Layout& layout);
// Base of a number field's digits: 16 when the picture has H positions, else 10.
int number_base(const Layout& layout);
// A number shown in the input area: right-aligned, with the implied decimals placed at the
// '.' literal; "*" fill when it does not fit.
std::string format_number(std::int64_t value, const Layout& layout, int decimals, int base);
// The value of the input area's text (blanks ignored, missing decimals as 0). False when the
// text is not a number; `value` then holds 0.
bool parse_number(const std::string& text, const Layout& layout, int decimals, int base,
                  std::int64_t& value);
}  // namespace picture

}  // namespace kit
