/*
 * Checks the model table that MTAB_init builds and the search that MTAB_lookup makes through it.
 * The first test walks the 144 model rows against figures kept here per family and split, a second
 * copy of the data. The other tests follow the state a lookup works with: the remembered row, the
 * comparison count and the empty row that ends the search.
 */
#include "image/model_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace image {
namespace {

struct Expected {
  const char* low;
  const char* high;
  std::int32_t rx_offset;
  std::uint16_t reference;
  std::uint8_t format;
  std::uint8_t dcs_inverted;
};

// Keyed by family digit and band letter, straight from the family table.
const std::map<std::string, Expected> kSplits = {
    {"1A", {"0030", "0036", 107000, 25, 1, 1}},   {"1B", {"0036", "0042", 107000, 25, 1, 1}},
    {"1C", {"0042", "0050", 107000, 25, 1, 1}},   {"1W", {"0037", "0048", 107000, 25, 1, 1}},
    {"2A", {"0066", "0077", 214000, 25, 1, 1}},   {"2B", {"0077", "0088", 214000, 25, 1, 1}},
    {"3A", {"0136", "0160", -214000, 25, 0, 0}},  {"3B", {"0150", "0174", -214000, 25, 0, 0}},
    {"5A", {"0406", "0430", -700000, 125, 0, 1}}, {"5B", {"0450", "0470", -700000, 125, 0, 1}},
    {"5C", {"0470", "0494", -700000, 125, 0, 1}}, {"5D", {"0494", "0520", -700000, 125, 0, 1}},
    {"6 ", {"0806", "0870", -700000, 125, 0, 1}},
};

TEST(ModelTable, EveryRowAgainstTheFamilyTable) {
  Status st = 0xFFFF;
  ModelTablePtr t = MTAB_init(st);
  ASSERT_EQ(st, kOk);
  ASSERT_EQ(t->rows.size(), 145u);  // 144 models and the empty end row
  EXPECT_STREQ(t->rows.front().model, "47-1101A");
  EXPECT_STREQ(t->rows[143].model, "47-6403 ");
  EXPECT_EQ(t->rows[144].model[0], '\0');

  std::map<char, int> per_family;
  std::set<std::string> seen;
  std::string previous;
  for (int i = 0; i < kModelRows; ++i) {
    const ModelRow& r = t->rows[i];
    const std::string m = r.model;
    // Fatal, because the checks below index characters 3 to 7 of the model without looking at its
    // length again.
    ASSERT_EQ(m.size(), 8u) << i;
    EXPECT_EQ(m.substr(0, 3), "47-") << m;
    EXPECT_TRUE(m[5] == '0' && m[4] >= '1' && m[4] <= '4') << m;  // series 10..40
    EXPECT_TRUE(m[6] >= '1' && m[6] <= '3') << m;                 // variant
    EXPECT_TRUE(seen.insert(m).second) << "duplicate " << m;
    // Order: family, series, split, variant. Splits are listed in table order, which is
    // alphabetical except W, so compare family+series then check variants cycle 1-2-3.
    EXPECT_EQ(m[6], '1' + i % 3) << m;
    if (!previous.empty()) {
      // Characters 3 to 5 are family and series, 110 in 47-1101A; neighbours may be equal because
      // splits and variants share them.
      EXPECT_LE(previous.substr(3, 3), m.substr(3, 3)) << m;
    }
    previous = m;
    // Family and band letter make the key, so 47-1101A looks up 1A. Family 6 models end in a
    // space, which the key "6 " keeps.
    auto it = kSplits.find(std::string{m[3], m[7]});
    ASSERT_NE(it, kSplits.end()) << m;
    const Expected& e = it->second;
    EXPECT_STREQ(r.band_low, e.low) << m;
    EXPECT_STREQ(r.band_high, e.high) << m;
    EXPECT_EQ(r.rx_offset, e.rx_offset) << m;
    EXPECT_EQ(r.tx_offset, 0) << m;
    EXPECT_EQ(r.reference, e.reference) << m;
    EXPECT_EQ(r.format, e.format) << m;
    EXPECT_EQ(r.rx_dcs_inverted, e.dcs_inverted) << m;
    ++per_family[m[3]];
  }
  // Family 1 has 4 splits by 4 series by 3 variants, 48 rows; the five counts add up to 144.
  EXPECT_EQ(per_family,
            (std::map<char, int>{{'1', 48}, {'2', 12}, {'3', 24}, {'5', 48}, {'6', 12}}));
  EXPECT_STREQ(t->rows[12].model, "47-1201A");  // series 20 follows the 12 rows of series 10
  EXPECT_STREQ(t->rows[9].model, "47-1101W");
  EXPECT_EQ(t->remembered, 0u);
}

TEST(ModelTable, LookupsAndTheRememberedRow) {
  Status st;
  ModelTablePtr t = MTAB_init(st);
  // The cases share one table and must run in this order: a miss returns the row of the last hit,
  // which an earlier case has set.
  struct Case {
    const char* model;
    Status status;
    const char* row;  // the row returned
  } cases[] = {
      {"47-3202B", kMtabFound, "47-3202B"},
      {"47-3202b", kMtabNotFound, "47-3202B"},  // case matters; previous match returned
      {"47-6403", kMtabNotFound, "47-3202B"},   // the trailing space matters
      {"47-6403 ", kMtabFound, "47-6403 "},
      {"", kMtabNotFound, "47-6403 "},
      {"47-1101A", kMtabFound, "47-1101A"},
      {"47-1101AX", kMtabNotFound, "47-1101A"},
  };
  for (const Case& c : cases) {
    const ModelRow* r = MTAB_lookup(t.get(), c.model, st);
    EXPECT_EQ(st, c.status) << c.model;
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->model, c.row) << c.model;
  }
  EXPECT_EQ(MTAB_lookup(nullptr, "47-1101A", st), nullptr);
  EXPECT_EQ(st, kMtabNoTable);
}

TEST(ModelTable, RepeatedLookupNeedsOneComparison) {
  Status st;
  ModelTablePtr t = MTAB_init(st);
  MTAB_lookup(t.get(), "47-5303D", st);
  EXPECT_GT(t->comparisons, 1u);
  // The count covers one call, not a running sum: the remembered row is tried first, so this
  // search ends after 1 comparison.
  MTAB_lookup(t.get(), "47-5303D", st);
  EXPECT_EQ(st, kMtabFound);
  EXPECT_EQ(t->comparisons, 1u);
}

TEST(ModelTable, EndIsTheEmptyRowNotACount) {
  Status st;
  ModelTablePtr t = MTAB_init(st);
  t->rows.insert(t->rows.begin() + 2, ModelRow{});  // an early end row hides what follows
  // 47-1101C stood at index 6 and now stands at 7, behind the blank row at index 2 where the
  // search ends.
  MTAB_lookup(t.get(), "47-1101C", st);
  EXPECT_EQ(st, kMtabNotFound);
}

}  // namespace
}  // namespace image
