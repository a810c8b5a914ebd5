// Range checks for numeric form fields. A field with limits refuses a value outside them when
// the user leaves it: the value is replaced at once (by the limit it broke, or by the field's
// default), a one-line message names the limit, and the cursor stays on the field.
#pragma once

#include <cstdint>
#include <string>

namespace shell {

// The limits of one numeric field, owned by the form that defines the field.
struct fld_limits {
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::int32_t fallback = 0;  // the default: put back when a limit is broken and that side's
                              // clamp flag is off; always accepted, even outside the range
  std::int16_t decimals = 0;  // implied decimal places, used to print the limits
  bool clamp_low = false;     // below the minimum: true gives the minimum, false the default
  bool clamp_high = false;    // above the maximum: true gives the maximum, false the default
};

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

// Enough for any value with up to 18 decimals, the sign and the point.
constexpr std::size_t kFixedTextSize = 32;
// Prints `value` with `decimals` implied decimal places into `buffer` (at least
// kFixedTextSize bytes) and returns it: 300000 with 4 gives "30.0000", 8191 with 0 "8191".
// A negative value is printed as its sign and the magnitude ("-0.5").
char* fixed_text(std::int32_t value, int decimals, char* buffer);
std::string fixed_text(std::int32_t value, int decimals);

}  // namespace shell
