/*
 * Applies check_range to a live form field. A refused value is overwritten in the form before the
 * message appears, and Stay then holds the cursor there. The two public checks differ only in the
 * width they pass on.
 */
#include "screen/range_check.h"

#include "kit/form.h"
#include "kit/help.h"

namespace screen {
namespace {

kit::Check check_field(kit::Form& form, int field, FieldWidth width) {
  const fld_limits* limits = form.field_spec(field).limits;
  if (limits == nullptr) return kit::Check::Accept;
  const RangeOutcome outcome =
      check_range(static_cast<std::int32_t>(form.number(field)), *limits, width);
  if (!outcome.replaced) return kit::Check::Accept;
  form.set_number(field, outcome.value);
  kit::message(outcome.message);
  return kit::Check::Stay;
}

}  // namespace

kit::Check chk_int_range(kit::Form& form, int field) {
  return check_field(form, field, FieldWidth::Bits16);
}

kit::Check chk_long_range(kit::Form& form, int field) {
  return check_field(form, field, FieldWidth::Bits32);
}

}  // namespace screen
