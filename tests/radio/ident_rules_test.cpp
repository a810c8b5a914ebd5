// The rules the identification and option forms keep their fields to, and the gate in front
// of the Options command.
#include "radio/ui/ident_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "image/address_map.h"
#include "radio/ui/options.h"

namespace radio::ui {
namespace {

TEST(IdentRules, AValidModelNumberMayChangeOnlyItsControlHeadType) {
  struct Case {
    const char* current;
    const char* typed;
    ModelChange change;
  } cases[] = {
      {"47-5101A", "47-5101A", ModelChange::None},
      {"47-5101A", "47-5102A", ModelChange::HeadType},
      {"47-6101 ", "47-6103 ", ModelChange::HeadType},
      {"47-5101A", "47-5201A", ModelChange::Other},
      {"47-5101A", "47-5101B", ModelChange::Other},
      {"47-5101A", "47-5101 ", ModelChange::Other},  // the trailing space counts
      {"47-5101A", "47-6202A", ModelChange::Other},
      // A model number assumed valid that lacks the prefix: the field shows the prefix in its
      // place and cannot change it, so only the characters after it count.
      {"12-34567", "47-34567", ModelChange::None},
      {"12-34567", "47-34587", ModelChange::HeadType},
      {"47-51", "47-51   ", ModelChange::None},  // a short text reads blank-padded
  };
  for (const Case& c : cases)
    EXPECT_EQ(model_change(c.current, c.typed), c.change) << c.current << " -> " << c.typed;
  EXPECT_EQ(with_head_type("12-34567", "47-34587"), "12-34587") << "its own prefix kept";
  EXPECT_TRUE(head_shows_names("47-5102A"));
  for (const char* model : {"47-5101A", "47-5103A", "47-51"}) EXPECT_FALSE(head_shows_names(model));
}

TEST(IdentRules, ModelPrefixComesFromTheTable) {
  Status st = kOk;
  const image::ModelTablePtr table = image::MTAB_init(st);
  EXPECT_EQ(model_prefix(table.get()), "47-");
  EXPECT_EQ(model_prefix(nullptr), "47-");
}

// The Model Number field's list: every model of the table with its band and reference; a
// model number is known only as the table spells it.
TEST(IdentRules, ModelLinesAndKnownModels) {
  Status st = kOk;
  const image::ModelTablePtr table = image::MTAB_init(st);
  struct Line {
    const char* model;
    const char* line;
  } lines[] = {
      {"47-5102B", "47-5102B  450-470 MHz  12.5 kHz"},
      {"47-1101A", "47-1101A    30-36 MHz   2.5 kHz"},
      {"47-6101 ", "47-6101   806-870 MHz  12.5 kHz"},
  };
  for (const Line& l : lines) {
    const image::ModelRow* row = image::MTAB_lookup(table.get(), l.model, st);
    ASSERT_EQ(st, image::kMtabFound) << l.model;
    EXPECT_EQ(model_line(*row), l.line);
  }
  for (const char* model : {"47-5102B", "47-6101 ", "47-6101"})
    EXPECT_TRUE(model_known(table.get(), model)) << model;
  // An erased block reads as blanks; letter case and other prefixes count.
  for (const char* model : {"        ", "", "47-5102b", "12-5102B", "47-5104A"})
    EXPECT_FALSE(model_known(table.get(), model)) << model;
}

TEST(IdentRules, ReferenceChoices) {
  for (const char* model : {"47-5101A", "47-6403 "}) EXPECT_TRUE(reference_editable(model));
  for (const char* model : {"47-1101A", "47-2101B", "47-3101A", "47-", ""})
    EXPECT_FALSE(reference_editable(model)) << model;
  for (int v : {125, 50}) EXPECT_TRUE(reference_valid(v));
  for (int v : {62, 25, 0, 1250, -125}) EXPECT_FALSE(reference_valid(v)) << v;
}

TEST(IdentRules, TailDelaysRoundToTheNearestStepThenKeepToTheirLimits) {
  struct Case {
    std::int32_t typed, kept;
  } tails[] = {{1300, 1275}, {-3, 0}, {-40, 0},     {7, 5},       {8, 10},     {12, 10},
               {13, 15},     {0, 0},  {1275, 1275}, {1277, 1275}, {9999, 1275}},
    dcs[] = {{100000, 99696},  {10000, 9672},    {371, 0},         {372, 744},
             {189720, 189720}, {190000, 189720}, {999999, 189720}, {-500, 0}};
  for (const Case& c : tails) EXPECT_EQ(round_tail(c.typed), c.kept) << c.typed;
  for (const Case& c : dcs) EXPECT_EQ(round_dcs_tail(c.typed), c.kept) << c.typed;
}

// Options asks its gate first and ends with -1, touching nothing, when the gate stays shut.
TEST(OptionsCommand, AShutGateEndsItBeforeAnythingIsMade) {
  Status st = kOk;
  comm::Workspace ws;
  ws.configuration = image::PROM_creat(image::kImageSize, image::kImageFill, st);
  const image::PromPtr& prom = ws.configuration;
  const image::ModelTablePtr models = image::MTAB_init(st);
  const std::vector<std::uint8_t> before(image::PROM_ptr(prom.get(), 0),
                                         image::PROM_ptr(prom.get(), 0) + image::kImageSize);
  int asked = 0;
  const std::function<bool()> shut = [&] {
    ++asked;
    return false;
  };
  EXPECT_EQ(options_command(ws, models.get(), shut), -1);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), image::PROM_ptr(prom.get(), 0)));
}

}  // namespace
}  // namespace radio::ui
