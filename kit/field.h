// Fields of a form, described as data. A form is a table of FieldSpec rows; designated
// initializers keep each row readable against its layout table:
//
//   const kit::FieldSpec fields[] = {
//       {.row = 2, .label_col = 10, .input_col = 52, .label = "Ring Bell on Error? [Y,N]",
//        .picture = "  !  ", .kind = kit::Kind::YesNo, .data = &answers.bell,
//        .help = "*SET-BELL", .prompt = "Y = Bell rings on error,  N = Quiet."},
//   };
//
// Pictures have one character per input position:
//   X any printable   ! any, upper-cased   A letters and space   9 digits, sign, space
//   # as 9 plus decimal point and exponent   H hexadecimal digit (upper-cased)
//   \ octal digit   Z any
// Every other character is a fixed literal shown in place and skipped by the cursor (the
// point of "9999.9999", the blanks around a Y/N answer in "  !  "); ^ makes the next
// character a literal even when it is a picture character ("^9^9-!!!!!" is "99-" and five).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>

namespace kit {

class Form;

enum class Kind {
  Text,   // data: std::string (the whole input area, literals included, trailing blanks cut)
  YesNo,  // data: bool; the answer is Y or N; picture " ! " unless given
  Int16,  // data: std::int16_t
  Int32,  // data: std::int32_t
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
  Stay,    // the value was replaced (and the user told): the cursor stays on the field; an
           // accept still ends the form, with the replaced value
  Refuse,  // the value cannot stand: the cursor stays, and an accept does not end the form
};

// Limits of a numeric field, kept with the field for its check routine (the kit itself does
// not use them).
struct Limits {
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::int32_t fallback = 0;  // the value put back when a limit is broken and not clamped
  std::int16_t decimals = 0;  // implied decimals, to print the limits
  bool clamp_low = false;
  bool clamp_high = false;
};

using Data = std::variant<std::monostate, std::string*, bool*, std::int16_t*, std::int32_t*>;

// Routines get the running form and the index of their field in the table.
using EntryRoutine = std::function<bool(Form&, int field)>;  // false: move on at once
using CheckRoutine = std::function<Check(Form&, int field)>;
using AfterRoutine = std::function<void(Form&, int field)>;  // skipped when left with Esc

struct FieldSpec {
  int row = 0;         // inside the form window
  int label_col = 0;   // where the label starts
  int input_col = -1;  // where the input area starts; -1: one column after the label
  int input_row = 0;   // input area's row relative to the label's: 1 below, -1 above
  std::string label;
  std::string picture;  // input positions; empty for Label
  Kind kind = Kind::Text;
  Data data;  // bound value: loaded into the field when the form starts or a field is
              // redisplayed, stored from it when the user leaves the field
  Protection protection = Protection::None;
  std::string help;     // F1 help key; empty: "*DATA HELP"
  std::string choices;  // F2 choice-list key; empty: none
  std::string prompt;   // shown on the prompt line while the field is current
  const Limits* limits = nullptr;
  int decimals = -1;  // implied decimals of a number; -1: the digits after a '.' literal
  EntryRoutine entry;
  CheckRoutine check;
  AfterRoutine after;
};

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
