/*
 * Checks the identification state through its accessors: it starts empty, its block in the image
 * is given only while the valid flag is set and the image exists, and its values come back
 * unchanged, singly or gathered into a Band. Each test gets a fresh state and a filled image from
 * the fixture.
 */
#include "radio/ident_state.h"

#include <gtest/gtest.h>

#include "image/address_map.h"

namespace radio {
namespace {

class IdentStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Status st;
    image_ = image::PROM_creat(image::kImageSize, image::kImageFill, st);
  }
  image::PromPtr image_;
  IdentState state_;
};

TEST_F(IdentStateTest, StartsEmptyWithNoBlock) {
  EXPECT_FALSE(RD_valid(state_));
  EXPECT_EQ(RD_block(state_, image_.get()), nullptr);
  EXPECT_EQ(RD_rx_offset(state_), 0);
  EXPECT_EQ(RD_reference(state_), 0u);
  EXPECT_EQ(RD_lower_limit(state_), 0u);
  EXPECT_FALSE(RD_dual_modulus(state_));
  EXPECT_STREQ(RD_model(state_), "");
}

TEST_F(IdentStateTest, BlockOnlyWhileValid) {
  // The image holds only its fill here, so the block depends on the flag and not on what the bytes
  // say.
  RD_set_valid(state_);
  EXPECT_EQ(RD_block(state_, image_.get()), image::PROM_ptr(image_.get(), image::kIdentBase));
  RD_clear_valid(state_);
  EXPECT_EQ(RD_block(state_, image_.get()), nullptr);
  // Set again so that the null below can come only from the released image, not from the cleared
  // flag.
  RD_set_valid(state_);
  image::PROM_free(image_);  // a released image gives no block either
  EXPECT_EQ(RD_block(state_, image_.get()), nullptr);
}

TEST_F(IdentStateTest, ApplyingValuesKeepsTheFlag) {
  RD_set_valid(state_);
  IdentState& s = state_;
  // Negative and too large for 16 bits, so a lost sign or a narrowed value would show.
  s.rx_offset = -700000;
  s.reference = 125;
  s.format = 1;
  EXPECT_TRUE(RD_valid(state_));
  EXPECT_EQ(RD_rx_offset(state_), -700000);
  EXPECT_EQ(RD_reference(state_), 125u);
  EXPECT_TRUE(RD_dual_modulus(state_));
}

// What the channel conversions are given: the synthesizer (dual-modulus for format 1 only),
// the offsets and the band limits of the state.
TEST_F(IdentStateTest, BandOfTheState) {
  struct Case {
    std::uint16_t format;
    bool dual_modulus;
  } cases[] = {{1, true}, {0, false}, {2, false}, {3, false}};
  for (const Case& c : cases) {
    // The valid flag is never set here: the band is built without it. Format 1 runs first, so
    // format 0 must turn dual modulus off again on the same state.
    IdentState& s = state_;
    s.rx_offset = -214000;
    s.tx_offset = 7;
    s.reference = 25;
    s.format = c.format;
    s.lower_limit = 1360000;
    s.upper_limit = 1740000;
    const Band band = RD_band(state_);
    EXPECT_EQ(band.synthesizer.reference, 25) << c.format;
    EXPECT_EQ(band.synthesizer.dual_modulus, c.dual_modulus) << c.format;
    EXPECT_EQ(band.rx_offset, -214000) << c.format;
    EXPECT_EQ(band.tx_offset, 7) << c.format;
    EXPECT_EQ(band.lower_limit, 1360000u) << c.format;
    EXPECT_EQ(band.upper_limit, 1740000u) << c.format;
  }
}

}  // namespace
}  // namespace radio
