// Differences between two configurations as fields: one table row per kind of field, each a
// change made through the codecs the way an editor would make it.
#include "cli/field_diff.h"

#include <gtest/gtest.h>

#include "tests/cli/edits.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "channels/channel_codec.h"
#include "groups/list_codec.h"
#include "image/address_map.h"
#include "image/record_file.h"
#include "radio/ident_codec.h"
#include "radio/ident_state.h"

namespace {

using namespace edits;

// Each row starts from a new base image, so the rows are independent. The common edit gives both
// sides a known old value, and the change then makes the difference to be reported.
TEST(FieldDiff, EachKindOfFieldIsNamedWithBothValues) {
  struct Case {
    const char* name;
    Edit common;  // applied to both images first
    Edit change;  // applied to the second only
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a channel's frequency",
       rx_frequency(12, 1514000),
       rx_frequency(12, 1514125),
       {"channel 12 receive frequency: 151.4000 -> 151.4125"}},
      {"a channel defined",
       {},
       rx_frequency(7, 1520000),
       {"channel 7 receive frequency: not programmed -> 152.0000"}},
      // A DCS code as the channel report prints it: three digits, the polarity, a D.
      {"a channel's DCS code",
       channel_edit(4,
                    [](channels::ChannelFields& c) {
                      c.rx.programmed = true;
                      c.rx.frequency = 1514000;
                      c.rx.signaling_text = "DCS";
                      // The sign carries the polarity: 23 is printed as 023 +D, and -754 in the
                      // second edit as 754 -D.
                      c.rx.dcs_code = 23;
                    }),
       channel_edit(4, [](channels::ChannelFields& c) { c.rx.dcs_code = -754; }),
       {"channel 4 receive signaling: DCS 023 +D -> DCS 754 -D"}},
      {"a group's channel list",
       group_list(3, {1, 2, 5}),
       group_list(3, {1, 2, 6}),
       {"group 3 channel list: 1 2 5 -> 1 2 6"}},
      {"an option",
       ident_edit([](radio::IdentRecord& r) { r.beep[0] = radio::kBeepHigh; }),
       ident_edit([](radio::IdentRecord& r) { r.beep[0] = radio::kBeepSilent; }),
       {"option Beep Volume Message Detected: High Volume -> Silent"}},
      {"an identification text",
       {},
       ident_edit([](radio::IdentRecord& r) { std::memcpy(r.serial, "SN 0043         ", 16); }),
       {"identification Serial Number: \"\" -> \"SN 0043\""}},
      {"a spare byte no field explains",
       poke(0x1900, 0x12),
       poke(0x1900, 0x34),
       {"byte 1900: 12 -> 34"}},
      {"a check byte alone", {}, poke(image::check_address(5), 0x00), {"byte 1EC0: E6 -> 00"}},
  };
  Tables t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    image::PromPtr a = base_image();
    // A row's {} is an empty std::function, which tests false and is skipped. The change below is
    // called without such a test, so every row must have one.
    if (c.common) c.common(a.get(), t);
    // Copied after the common edit, so that both images hold it and it never shows up as a
    // difference.
    image::PromPtr b = copy_of(a.get());
    c.change(b.get(), t);
    // The whole list is compared, so an edit reported twice, once as a field and again as a raw
    // byte, fails the row.
    EXPECT_EQ(cli::field_differences(a.get(), b.get(), t.models.get(), t.ctcss.get()), c.lines);
    // An image compared with itself must give no lines at all, whatever the row has put in it.
    EXPECT_TRUE(cli::field_differences(a.get(), a.get(), t.models.get(), t.ctcss.get()).empty());
  }
}

TEST(FieldDiff, SeveralChangesComeInImageOrderAndBothWays) {
  Tables t;
  image::PromPtr a = base_image();
  image::PromPtr b = copy_of(a.get());
  // rx_frequency only builds the edit; the second pair of parentheses runs it on b.
  rx_frequency(2, 1515000)(b.get(), t);
  group_list(1, {2})(b.get(), t);
  // The last address changed, in a byte reported raw, so its line is expected after the two named
  // fields.
  poke(0x1FFD, 0x00)(b.get(), t);
  const std::vector<std::string> forth =
      cli::field_differences(a.get(), b.get(), t.models.get(), t.ctcss.get());
  // With the images swapped the same field is reported, but old and new value change places.
  const std::vector<std::string> back =
      cli::field_differences(b.get(), a.get(), t.models.get(), t.ctcss.get());
  // An ASSERT, because the lines below index the list and must not run past a shorter one.
  ASSERT_EQ(forth.size(), 3u);
  EXPECT_EQ(forth[0], "channel 2 receive frequency: not programmed -> 151.5000");
  EXPECT_EQ(forth[1], "group 1 channel list: (none) -> 2");
  EXPECT_EQ(forth[2], "byte 1FFD: FF -> 00");
  EXPECT_EQ(back[0], "channel 2 receive frequency: 151.5000 -> not programmed");
}

}  // namespace
