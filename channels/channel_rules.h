// The rules every editor of a channel applies to the values it is given, whether they were
// typed into the CHANNEL DATA FORM or read from a table: the ranges, the rounding to what the
// radio can produce, and the shape of a name. The form and the table import both use these;
// nothing else writes them down.
#pragma once

#include <cstdint>

#include "radio/synthesizer.h"

namespace channels {

// A channel name: six characters, each a printable ASCII character (space to '~'), letters
// upper-cased as they are typed.
constexpr int kNameLength = 6;
constexpr bool name_character(char c) {
  return c >= ' ' && c <= '~';
}
constexpr char name_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The PTT burst / transpond tone, tenths of a hertz, and its duration, tenths of a second. A
// value outside the range is refused (the form puts the fallback in its place).
constexpr std::int32_t kBurstFrequencyMin = 6944;
constexpr std::int32_t kBurstFrequencyMax = 31250;
constexpr std::int32_t kBurstFrequencyFallback = 7022;
constexpr std::int32_t kBurstDurationMin = 1;
constexpr std::int32_t kBurstDurationMax = 32;
constexpr std::int32_t kBurstDurationFallback = 32;

// A DCS code as one signed number: the three octal digits read as decimal, negative when
// inverted.
constexpr std::int16_t kDcsMin = -777;
constexpr std::int16_t kDcsMax = 777;

// A frequency (100 Hz units) the band takes: 0 (not programmed) always, otherwise one within
// the band's limits.
constexpr bool in_band(std::int32_t frequency, const radio::Band& band) {
  if (frequency == 0) return true;
  return frequency >= static_cast<std::int64_t>(band.lower_limit) &&
         frequency <= static_cast<std::int64_t>(band.upper_limit);
}

// A frequency (100 Hz units) rounded to the nearest multiple of the channel step; 0 stays 0,
// and so does everything when the step is not set.
constexpr std::int32_t snap_to_step(std::int32_t frequency, std::int32_t step) {
  if (step <= 0) return frequency;
  return ((frequency + (step + 1) / 2) / step) * step;
}

// A burst tone (tenths of a hertz) moved to the nearest tone the radio produces: 625000 divided
// by a whole divisor. The range check keeps 0 from getting here; 0 stays 0.
constexpr std::int32_t snap_to_tone(std::int32_t tone) {
  constexpr std::int32_t kTenTimesBase = 6250000;
  if (tone <= 0) return tone;
  const std::int32_t divisor = (kTenTimesBase / tone + 5) / 10;
  return divisor > 0 ? kTenTimesBase / 10 / divisor : tone;
}

}  // namespace channels
