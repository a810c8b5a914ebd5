// The range check of number fields and the printing of numbers with implied decimals: the
// pure rules, without a screen.
#include <gtest/gtest.h>

#include "base/fixed_text.h"
#include "kit/range_check.h"

namespace kit {

using base::fixed_text;
using base::kFixedTextSize;
namespace {

// Each case compares the whole outcome at once: whether the value was replaced, the value to use,
// and the message, which is empty when nothing was replaced.
TEST(RangeCheck, ReplacesBrokenValuesAndNamesTheLimit) {
  // The initializers run minimum, maximum, default, decimals, clamp low, clamp high.
  const fld_limits address{0, 0x1FFF, 0, 0, true, true};
  const fld_limits byte_value{0, 0xFF, 0, 0, false, false};
  // With only the high clamp set the two sides differ: 299999 falls back to the default 1514000,
  // while 8700001 is pulled to the maximum 8700000. The limits print with the field's 4 decimals,
  // so 300000 reads 30.0000.
  const fld_limits frequency{300000, 8700000, 1514000, 4, false, true};
  // The default 99 lies outside 10..20. The check accepts 99 as a value and also gives it for 9
  // and 21, so a replacement need not be inside the range.
  const fld_limits odd_default{10, 20, 99, 1, false, false};
  struct Case {
    const char* name;
    fld_limits limits;
    FieldWidth width;
    std::int32_t value;
    RangeOutcome want;
  } cases[] = {
      {"address above range clamps",
       address,
       FieldWidth::Bits16,
       0x2000,
       {true, 0x1FFF, "Sorry, entered number is greater than 8191"}},
      {"address at maximum", address, FieldWidth::Bits16, 0x1FFF, {false, 0x1FFF, ""}},
      {"address at minimum", address, FieldWidth::Bits16, 0, {false, 0, ""}},
      {"byte above range gives default",
       byte_value,
       FieldWidth::Bits16,
       0x1FF,
       {true, 0, "Sorry, entered number is greater than 255"}},
      {"byte below range gives default",
       byte_value,
       FieldWidth::Bits16,
       -1,
       {true, 0, "Sorry, entered number is less than 0"}},
      {"frequency below, clamp low off",
       frequency,
       FieldWidth::Bits32,
       299999,
       {true, 1514000, "Sorry, entered number is less than 30.0000"}},
      {"frequency above, clamp high on",
       frequency,
       FieldWidth::Bits32,
       8700001,
       {true, 8700000, "Sorry, entered number is greater than 870.0000"}},
      {"frequency inside", frequency, FieldWidth::Bits32, 4500000, {false, 4500000, ""}},
      {"default outside the range is accepted",
       odd_default,
       FieldWidth::Bits32,
       99,
       {false, 99, ""}},
      {"above, default outside the range",
       odd_default,
       FieldWidth::Bits32,
       21,
       {true, 99, "Sorry, entered number is greater than 2.0"}},
      {"below with one decimal",
       odd_default,
       FieldWidth::Bits32,
       9,
       {true, 99, "Sorry, entered number is less than 1.0"}},
      // The 16-bit check sees only the low 16 bits: 0x10005 is 5, inside 0..0xFF.
      {"16-bit check ignores the high bits",
       byte_value,
       FieldWidth::Bits16,
       0x10005,
       {false, 5, ""}},
      {"32-bit check sees them",
       byte_value,
       FieldWidth::Bits32,
       0x10005,
       {true, 0, "Sorry, entered number is greater than 255"}},
      // 0xFFFF as a signed 16-bit number is -1: below a minimum of 0.
      {"16-bit value is signed",
       address,
       FieldWidth::Bits16,
       0xFFFF,
       {true, 0, "Sorry, entered number is less than 0"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check_range(c.value, c.limits, c.width), c.want) << c.name;
  }
}

// Zeros are padded in so that a digit stands before the point: 5 with 3 decimals is 0.005.
// Decimals of zero or less print a plain integer. The sign survives a zero whole part, and the
// smallest 32-bit value, which has no positive counterpart in its type, must print too.
TEST(RangeCheck, FixedText) {
  struct Case {
    std::int32_t value;
    int decimals;
    const char* want;
  } cases[] = {
      {300000, 4, "30.0000"},
      {125, 1, "12.5"},
      {8191, 0, "8191"},
      {5, 3, "0.005"},
      {0, 4, "0.0000"},
      {-5, 1, "-0.5"},
      {-1514000, 4, "-151.4000"},
      {42, -1, "42"},
      {-42, 0, "-42"},
      {2147483647, 9, "2.147483647"},
      {-2147483647 - 1, 4, "-214748.3648"},
  };
  for (const Case& c : cases) {
    char buffer[kFixedTextSize];
    // This form returns a C string, so the characters are compared; EXPECT_EQ on two char pointers
    // would compare addresses.
    EXPECT_STREQ(fixed_text(c.value, c.decimals, buffer), c.want) << c.value << "/" << c.decimals;
    EXPECT_EQ(fixed_text(c.value, c.decimals), c.want);
  }
}

}  // namespace
}  // namespace kit
