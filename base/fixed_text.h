// Numbers held with implied decimals (a frequency in 100 Hz steps, a time in tenths of a
// second) printed as their readers expect them: 1514000 with 4 decimals is "151.4000".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace base {

// Enough for any value with up to 18 decimals, the sign and the point.
constexpr std::size_t kFixedTextSize = 32;
// Prints `value` with `decimals` implied decimal places into `buffer` (at least
// kFixedTextSize bytes) and returns it: 300000 with 4 gives "30.0000", 8191 with 0 "8191".
// A negative value is printed as its sign and the magnitude ("-0.5").
char* fixed_text(std::int32_t value, int decimals, char* buffer);
std::string fixed_text(std::int32_t value, int decimals);
// `value` as fixed_text prints it, right-aligned in a column of `width` characters ("-10.7000"
// in 11 is "   -10.7000"). A value longer than the column fills it with '*', as a number field
// does, so that the columns after it stay where they are.
std::string fixed_column(std::int32_t value, int decimals, std::size_t width);

}  // namespace base
