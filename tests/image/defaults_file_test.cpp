/*
 * Checks the shipped defaults file in two ways: its text must equal what build_defaults() produces
 * when stored now, and loading it must give a blank radio. The second test reads the loaded bytes
 * directly, then applies the model lookup and the channel checksum to them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "defaults_image.h"
#include "image/address_map.h"
#include "image/model_table.h"
#include "image/record_file.h"
#include "temp_dir.h"

namespace image {
namespace {

const std::string kShipped = std::string(ARV_TEST_SOURCE_DIR) + "/data/arv.clr";

PromPtr configuration() {
  Status st = 0xFFFF;
  PromPtr p = PROM_creat(kImageSize, kImageFill, st);
  PROM_poke(p.get(), kImageFill, kImageSize - 1, st);
  return p;
}

// Covers from up to but not including from + size; there is no bounds check, so the range must lie
// inside the image.
bool all(const Prom* p, std::uint16_t from, std::uint16_t size, std::uint8_t value) {
  return std::all_of(p->bytes.begin() + from, p->bytes.begin() + from + size,
                     [value](std::uint8_t b) { return b == value; });
}

TEST(DefaultsFile, ShippedFileIsTheGeneratedOne) {
  testing_files::TempDir dir;
  PromPtr p = configuration();
  defaults::build_defaults(p.get());
  Status st = 0xFFFF;
  PR1_stf(p.get(), dir.file("arv.clr").c_str(), st);
  ASSERT_EQ(st, kOk);
  EXPECT_EQ(testing_files::read_text(kShipped), testing_files::read_text(dir.file("arv.clr")))
      << "regenerate with: arv_make_defaults data/arv.clr";
}

// The image is zeroed before the load so that each 0xFF found afterwards must come from the file,
// not from the fill value the image was created with.
TEST(DefaultsFile, ABlankRadio) {
  PromPtr p = configuration();
  std::fill(p->bytes.begin(), p->bytes.end(), 0x00);
  Status st = 0xFFFF;
  PR1_lff(p.get(), kShipped.c_str(), st);
  ASSERT_EQ(st, kOk);
  EXPECT_TRUE(all(p.get(), kChannelBase, kChannelCount * kChannelSize, 0xFF)) << "channels";
  EXPECT_TRUE(all(p.get(), kGroupBase, kGroupCount * kGroupSize, 0xFF)) << "groups";
  EXPECT_TRUE(all(p.get(), kPoolBase, kPoolSize, 0xFF)) << "every list entry free";
  EXPECT_TRUE(all(p.get(), kIdentBase, kModelSize, 0xFF)) << "model number left blank";
  // Covers offsets 0x20 to 0x4F, ending just before the option bytes at 0x50.
  EXPECT_TRUE(all(p.get(), kIdentBase + 0x20, 0x30, 0xFF)) << "serial, customer, date blank";
  EXPECT_TRUE(all(p.get(), kCheckBase, kCheckSize, 0xE6)) << "check bytes of erased channels";

  // The blank model number is not one the table knows, so the technician must enter one.
  ModelTablePtr table = MTAB_init(st);
  char model[9] = {};
  for (int i = 0; i < 8; ++i) {
    const std::uint8_t b = p->bytes[kIdentBase + i];
    // An erased 0xFF has its top bit set and becomes a space, so the lookup gets eight spaces.
    model[i] = (b & 0x80) ? ' ' : static_cast<char>(b);
  }
  MTAB_lookup(table.get(), model, st);
  EXPECT_EQ(st, kMtabNotFound);

  // The frequency halves and check byte of every channel sum to zero.
  for (int n = 1; n <= kChannelCount; ++n) {
    const std::uint8_t* c = &p->bytes[channel_address(n)];
    // For an erased channel: 15 + 255 + 255 + 15 + 255 + 255 = 1050, plus 0xE6 (230) is 1280, or 5
    // x 256.
    const unsigned sum =
        (c[7] & 0x0F) + c[8] + c[9] + (c[11] & 0x0F) + c[12] + c[13] + p->bytes[check_address(n)];
    EXPECT_EQ(sum % 256, 0u) << n;
  }
}

}  // namespace
}  // namespace image
