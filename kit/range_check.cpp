/*
 * Tests a number against its field's limits and picks the replacement when it breaks one. The two
 * public field checks differ only in width; both go through check_field(), which applies the
 * outcome of check_range() to the form.
 */
#include "kit/range_check.h"

#include "base/fixed_text.h"
#include "kit/form.h"
#include "kit/help.h"

namespace kit {
namespace {

// Keeps the low 16 bits as a signed number: 40000 becomes -25536.
std::int32_t low16(std::int32_t v) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

Check check_field(Form& form, FieldId field, FieldWidth width) {
  const Limits* limits = form.limits(field);
  if (limits == nullptr) return Check::Accept;
  const RangeOutcome outcome =
      check_range(static_cast<std::int32_t>(form.number(field)), *limits, width);
  if (!outcome.replaced) return Check::Accept;
  // The form already holds the replacement when the message appears.
  form.replace_number(field, outcome.value);
  message(outcome.message);
  return Check::Stay;
}

}  // namespace

RangeOutcome check_range(std::int32_t value, const fld_limits& limits, FieldWidth width) {
  std::int32_t v = value, lo = limits.minimum, hi = limits.maximum, def = limits.fallback;
  if (width == FieldWidth::Bits16) {
    // The limits are narrowed like the value, so a maximum of 65535 compares as -1, and the
    // message prints the narrowed limit.
    v = low16(v);
    lo = low16(lo);
    hi = low16(hi);
    def = low16(def);
  }
  RangeOutcome outcome{false, v, {}};
  if (v == def) return outcome;  // the default is accepted whatever the range says
  const char* text = nullptr;
  std::int32_t limit = 0;
  if (v < lo) {
    // With range 5 to 10 and default 7, a 3 becomes 5 when clamp_low is set and 7 otherwise.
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
  outcome.message = text + base::fixed_text(limit, limits.decimals);
  return outcome;
}

Check chk_int_range(Form& form, FieldId field) {
  return check_field(form, field, FieldWidth::Bits16);
}

Check chk_long_range(Form& form, FieldId field) {
  return check_field(form, field, FieldWidth::Bits32);
}

}  // namespace kit
