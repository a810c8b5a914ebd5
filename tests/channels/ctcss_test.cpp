/*
 * Exercises the CTCSS tone table from CT_init, its lookups by code and by frequency, and the
 * conversion between signed numbers and DCS digits. A lookup that misses still returns an entry,
 * the last one matched by the same kind of lookup, so rows of the lookup tests depend on the rows
 * before them. The DCS part needs no table and checks both directions of the conversion on the
 * same values.
 */
#include "channels/ctcss.h"

#include <gtest/gtest.h>

namespace channels {
namespace {

TEST(Ctcss, TableShape) {
  // Preset to a value other than kOk, so the check below passes only if CT_init wrote the status.
  Status st = 0xFFFF;
  CtcssTablePtr t = CT_init(st);
  ASSERT_EQ(st, kOk);
  // Tones sit at 0 to 37 and the end entry at 38. A fatal check, because the lines below index up
  // to 38.
  ASSERT_EQ(t->entries.size(), 39u);
  EXPECT_EQ(t->entries.front().frequency, 670);
  EXPECT_EQ(t->entries[37].frequency, 2503);
  EXPECT_EQ(t->entries[38].code, 0xFFFF);
  EXPECT_EQ(t->entries[38].frequency, -1);
  for (int i = 0; i < kCtcssTones; ++i) {
    EXPECT_EQ(t->entries[i].code & 0xF, 0) << i;
    if (i) {
      // Strictly ascending, so no frequency occurs twice; entry 0 has no predecessor to compare
      // with.
      EXPECT_LT(t->entries[i - 1].frequency, t->entries[i].frequency) << i;
    }
  }
}

TEST(Ctcss, Lookups) {
  Status st;
  CtcssTablePtr t = CT_init(st);
  struct ByCode {
    std::uint16_t code;
    Status status;
    std::int32_t freq;  // of the entry returned
  } by_code[] = {
      {0x0A0, kCtFound, 1230},
      {0x3FF, kCtNotFound, 1230},  // all ones: not a tone; previous match returned
      {0x000, kCtFound, 2503},     // 250.3 Hz is a real tone, not "none"
      {0x3F0, kCtFound, 670},
      {0xFFFF, kCtNotFound, 670},  // the end entry is never a match
  };
  for (const ByCode& c : by_code) {
    const CtcssEntry* e = CT_by_code(t.get(), c.code, st);
    EXPECT_EQ(st, c.status) << std::hex << c.code;
    // Must hold on a miss too: after 0x0A0 matched 1230, looking up 0x3FF gives kCtNotFound and
    // the 1230 entry again.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->frequency, c.freq) << std::hex << c.code;
  }
  struct ByFreq {
    std::int32_t freq;
    Status status;
    std::uint16_t code;
  } by_freq[] = {
      {1412, kCtFound, 0x080},  // tone 22 is 141.2 Hz here
      {1413, kCtNotFound, 0x080}, {-1, kCtNotFound, 0x080},
      {2503, kCtFound, 0x000},    {670, kCtFound, 0x3F0},
  };
  for (const ByFreq& c : by_freq) {
    const CtcssEntry* e = CT_by_freq(t.get(), c.freq, st);
    EXPECT_EQ(st, c.status) << c.freq;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->code, c.code) << c.freq;
  }
  // Without a table there is no earlier match to fall back on, so the result is null and the
  // status differs from a plain miss.
  EXPECT_EQ(CT_by_code(nullptr, 0, st), nullptr);
  EXPECT_EQ(st, kCtNoTable);
  EXPECT_EQ(CT_by_freq(nullptr, 670, st), nullptr);
  EXPECT_EQ(st, kCtNoTable);
}

// The table keeps one index per kind of lookup; the search by frequency must not move the one left
// by the search by code.
TEST(Ctcss, RememberedEntriesAreSeparate) {
  Status st;
  CtcssTablePtr t = CT_init(st);
  CT_by_code(t.get(), 0x100, st);
  CT_by_freq(t.get(), 719, st);
  EXPECT_EQ(t->entries[t->by_code].code, 0x100);
  EXPECT_EQ(t->entries[t->by_freq].frequency, 719);
}

TEST(Dcs, ValueToDigitsAndBack) {
  struct Case {
    std::int16_t value;
    bool ok;
    DcsCode code;
  } cases[] = {
      {-23, true, {{0, 2, 3}, true}},
      {777, true, {{7, 7, 7}, false}},
      {0, true, {{0, 0, 0}, false}},
      {754, true, {{7, 5, 4}, false}},
      {-754, true, {{7, 5, 4}, true}},
      {8, false, {}},
      {780, false, {}},
      {1000, false, {}},
      {-999, false, {}},
  };
  for (const Case& c : cases) {
    // 9 is not a valid digit here, so finding it afterwards shows that a refused value wrote
    // nothing.
    DcsCode code{{9, 9, 9}, false};
    EXPECT_EQ(dcs_from_value(c.value, code), c.ok) << c.value;
    if (!c.ok) {
      EXPECT_EQ(code.digits[0], 9) << "left alone on failure: " << c.value;
      continue;
    }
    EXPECT_EQ(code, c.code) << c.value;
    EXPECT_EQ(dcs_to_value(code), c.value);
  }
}

}  // namespace
}  // namespace channels
