/*
 * Decides whether a number lies within a field's limits and words the refusal, without touching a
 * form or the screen. check_range chooses the replacement and has fixed_text print the broken
 * limit with its implied decimal point.
 */
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "screen/range_check.h"

namespace screen {
namespace {

// Keeps the low 16 bits and extends their sign: 65535 becomes -1 and 40000 becomes -25536.
std::int32_t low16(std::int32_t v) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

}  // namespace

RangeOutcome check_range(std::int32_t value, const fld_limits& limits, FieldWidth width) {
  std::int32_t v = value, lo = limits.minimum, hi = limits.maximum, def = limits.fallback;
  if (width == FieldWidth::Bits16) {
    v = low16(v);
    lo = low16(lo);
    hi = low16(hi);
    def = low16(def);
  }
  // Starts as an acceptance; with Bits16 the value carried is already the narrowed one.
  RangeOutcome outcome{false, v, {}};
  if (v == def) return outcome;  // the default is accepted whatever the range says
  const char* text = nullptr;
  std::int32_t limit = 0;
  if (v < lo) {
    outcome.value = limits.clamp_low ? lo : def;
    text = "Sorry, entered number is less than ";
    limit = lo;
  } else if (v > hi) {
    outcome.value = limits.clamp_high ? hi : def;
    text = "Sorry, entered number is greater than ";
    limit = hi;
  } else {
    return outcome;
  }
  outcome.replaced = true;
  outcome.message = text + fixed_text(limit, limits.decimals);
  return outcome;
}

char* fixed_text(std::int32_t value, int decimals, char* buffer) {
  if (decimals <= 0) {
    std::snprintf(buffer, kFixedTextSize, "%" PRId32, value);
    return buffer;
  }
  // Ten to the 18th still fits in 64 bits; one more decimal would overflow d.
  if (decimals > 18) decimals = 18;
  std::int64_t d = 1;
  for (int i = 0; i < decimals; ++i) d *= 10;
  std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(value));
  // The sign is printed apart because -5 with 1 decimal has a whole part of 0, which would lose
  // it. The remainder is padded with zeros, so 300005 with 4 gives "30.0005".
  std::snprintf(buffer, kFixedTextSize, "%s%" PRId64 ".%0*" PRId64, value < 0 ? "-" : "",
                magnitude / d, decimals, magnitude % d);
  return buffer;
}

std::string fixed_text(std::int32_t value, int decimals) {
  char buffer[kFixedTextSize];
  return fixed_text(value, decimals, buffer);
}

}  // namespace screen
