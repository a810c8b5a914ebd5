// A table exported and imported again gives the configuration back: byte for byte in the
// program's own columns, channel for channel (frequencies, tones, names, power) in CHIRP's.
// Over the demonstration radio and many random configurations of every model.
#include <gtest/gtest.h>

#include "csv/channel_sheet.h"
#include "tests/csv/random_image.h"
#include "tests/csv/sheet_fixture.h"

namespace {

using namespace sheet_test;

constexpr unsigned kSeed = 20270103;
constexpr int kImages = 150;

csv::Imported import(image::Prom& p, const std::string& text, const Tables& t) {
  return csv::import_channels(p, text, {.table_name = "t.csv", .image_name = "x.hex"}, t.view());
}

// Exported from `original`, imported into a copy whose channels of the table are erased: every
// byte back.
void expect_exact(const image::Prom& original, const csv::ExportOptions& options, const Tables& t,
                  const std::string& what) {
  const csv::Exported out = csv::export_channels(original, options, t.view());
  image::PromPtr target = without_channels(original, !options.all);
  const csv::Imported r = import(*target, out.text, t);
  ASSERT_TRUE(r.ok()) << what << "\n" << messages_of(r);
  ASSERT_TRUE(r.messages.empty()) << what << "\n" << messages_of(r);
  ASSERT_TRUE(same_bytes(*target, original))
      << what << ": first difference at " << first_difference(*target, original);
  // Into the configuration it came from, nothing changes.
  image::PromPtr same = copy_of(original);
  const csv::Imported again = import(*same, out.text, t);
  ASSERT_TRUE(again.ok() && again.changed.empty()) << what << "\n" << messages_of(again);
  ASSERT_TRUE(same_bytes(*same, original)) << what;
}

// The same channels: frequencies, tones, names and power; the rest stays the target's.
void expect_same_channels(const image::Prom& original, const Tables& t, const std::string& what) {
  const csv::Exported out =
      csv::export_channels(original, {.format = csv::Format::Chirp}, t.view());
  image::PromPtr target = without_channels(original, true);
  const csv::Imported r = import(*target, out.text, t);
  ASSERT_TRUE(r.ok()) << what << "\n" << messages_of(r);
  image::Prom& from = const_cast<image::Prom&>(original);
  for (int n = 1; n <= image::kChannelCount; ++n) {
    const channels::ChannelFields a = fields_of(from, n, t);
    const channels::ChannelFields b = fields_of(*target, n, t);
    if (!a.rx.programmed) {
      ASSERT_EQ(b, a) << what << " channel " << n;  // not in the table: as it was
      continue;
    }
    ASSERT_EQ(b.name, a.name) << what << " channel " << n;
    ASSERT_EQ(b.power_text, a.power_text) << what << " channel " << n;
    for (auto side : {&channels::ChannelFields::rx, &channels::ChannelFields::tx}) {
      const channels::ChannelFields::Side& x = a.*side;
      const channels::ChannelFields::Side& y = b.*side;
      ASSERT_EQ(y.programmed, x.programmed) << what << " channel " << n;
      if (x.programmed) {
        ASSERT_EQ(y.frequency, x.frequency) << what << " channel " << n;
      }
      ASSERT_EQ(y.signaling_text, x.signaling_text) << what << " channel " << n;
      ASSERT_EQ(y.ctcss_frequency, x.ctcss_frequency) << what << " channel " << n;
      ASSERT_EQ(y.dcs_code, x.dcs_code) << what << " channel " << n;
    }
  }
}

TEST(ChannelTableRoundTrip, DemoComesBackByteForByte) {
  Tables t;
  image::PromPtr demo = sheet_test::demo();
  expect_exact(*demo, {}, t, "demo");
  expect_exact(*demo, {.all = true}, t, "demo, all channels");
  expect_same_channels(*demo, t, "demo as CHIRP");
}

TEST(ChannelTableRoundTrip, RandomValidConfigurationsComeBack) {
  Tables t;
  RandomImages random(kSeed);
  for (int i = 0; i < kImages; ++i) {
    // Every fifth image full, so that all 320 rows are read.
    image::PromPtr p = random.make(t, i % 5 == 0 ? 100 : 60);
    const std::string what = "image " + std::to_string(i);
    expect_exact(*p, {}, t, what);
    expect_exact(*p, {.all = true}, t, what + ", all channels");
    expect_same_channels(*p, t, what + " as CHIRP");
    if (HasFatalFailure()) return;
  }
}

}  // namespace
