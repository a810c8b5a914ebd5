// Range checks for numeric form fields. A field with limits refuses a value outside them when
// the user leaves it: the value is replaced at once (by the limit it broke, or by the field's
// default), a one-line message names the limit, and the cursor stays on the field.
#pragma once

#include <cstdint>
#include <string>

#include "kit/field.h"

namespace kit {
class Form;
}

namespace screen {

// The limits of one numeric field, owned by the form that defines the field and hung on it
// (FieldSpec::limits):
//   minimum, maximum  the accepted range
//   fallback          the default: put back when a limit is broken and that side's clamp flag
//                     is off; always accepted, even outside the range
//   decimals          implied decimal places, used to print the limits
//   clamp_low         below the minimum: true gives the minimum, false the default
//   clamp_high        above the maximum: true gives the maximum, false the default
using fld_limits = kit::Limits;

// How much of the field's value and limits take part: a 16-bit field compares its value as a
// signed 16-bit number with the low 16 bits of the limits and the default.
enum class FieldWidth { Bits16, Bits32 };

struct RangeOutcome {
  bool replaced = false;   // the value broke a limit and was replaced
  std::int32_t value = 0;  // the value the field keeps
  std::string message;     // "Sorry, entered number is less than 30.0000" when replaced
  bool operator==(const RangeOutcome&) const = default;
};

// The check of one value against `limits`. A value equal to the default is always accepted.
RangeOutcome check_range(std::int32_t value, const fld_limits& limits, FieldWidth width);

// Check routines for a field's FieldSpec::check, for 16-bit and 32-bit number fields. A field
// without limits is accepted. A value outside its limits is replaced and redisplayed, the
// message window says which limit it broke and waits for a key, and the cursor stays on the
// field (Check::Stay: an accept still ends the form, with the replaced value).
kit::Check chk_int_range(kit::Form& form, int field);
kit::Check chk_long_range(kit::Form& form, int field);

// Enough for any value with up to 18 decimals, the sign and the point.
constexpr std::size_t kFixedTextSize = 32;
// Prints `value` with `decimals` implied decimal places into `buffer` (at least
// kFixedTextSize bytes) and returns it: 300000 with 4 gives "30.0000", 8191 with 0 "8191".
// A negative value is printed as its sign and the magnitude ("-0.5").
char* fixed_text(std::int32_t value, int decimals, char* buffer);
std::string fixed_text(std::int32_t value, int decimals);

}  // namespace screen
