// Range checks of number fields. A number field made with limits (kit::number(&x, picture,
// limits)) refuses a value outside them when the user leaves it: the value is replaced at once
// (by the limit it broke, or by the field's default), the message line names the limit, and
// the cursor stays on the field. The form runs the check itself; the pure rule is here so that
// it can be tested, and used, without a screen.
#pragma once

#include <cstdint>
#include <string>

#include "kit/field.h"

namespace kit {

// The limits of one numeric field, kept with the field's value (see Limits in kit/field.h):
//   minimum, maximum  the accepted range
//   fallback          the default: put back when a limit is broken and that side's clamp flag
//                     is off; always accepted, even outside the range
//   decimals          implied decimal places, used to print the limits
//   clamp_low         below the minimum: true gives the minimum, false the default
//   clamp_high        above the maximum: true gives the maximum, false the default
using fld_limits = Limits;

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

// The checks a form runs on leaving a 16-bit and a 32-bit number field with limits (before the
// field's own check routine). A field without limits is accepted. A broken limit replaces the
// value typed (the bound data is stored afterwards, as on every leaving), shows the message,
// waits for a key and answers Check::Stay.
Check chk_int_range(Form& form, FieldId field);
Check chk_long_range(Form& form, FieldId field);

}  // namespace kit
