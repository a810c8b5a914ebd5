/*
 * Checks the PROM image calls: making, writing, reading, copying, filling and comparing. Besides
 * its bytes an image keeps an extent, one past the highest address written through PROM_write or
 * PROM_poke, which filling and duplicating leave alone. Calls report through a status argument or
 * return value, and refused ones are also checked for what they leave behind. Several tests look
 * at the bytes vector directly, so their result does not rest on PROM_peek.
 */
#include "image/prom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace image {
namespace {

PromPtr make(std::uint32_t size, std::uint8_t fill) {
  Status st = 0xFFFF;
  PromPtr p = PROM_creat(size, fill, st);
  EXPECT_EQ(st, kOk);
  return p;
}

// The accepted sizes are multiples of 16 that fit in 16 bits. 0x2008 is 8 over a multiple; 0x10000
// is a multiple but needs a 17th bit, so the table holds sizes in 32 bits.
TEST(PromCreat, SizesAndFill) {
  struct Case {
    std::uint32_t size;
    Status status;
  } cases[] = {
      {0x2000, kOk},
      {0x20, kOk},
      {0x10, kOk},
      {0xFFF0, kOk},
      {0x2008, kPromBadSize},
      {0xFFFF, kPromBadSize},
      {0x10000, kPromBadSize},
      {7, kPromBadSize},
  };
  for (const Case& c : cases) {
    Status st = 0xFFFF;
    PromPtr p = PROM_creat(c.size, 0xFF, st);
    EXPECT_EQ(st, c.status) << std::hex << c.size;
    EXPECT_EQ(p != nullptr, c.status == kOk) << std::hex << c.size;
  }
  PromPtr p = make(0x2000, 0xFF);
  EXPECT_EQ(PROM_size(p.get()), 0x2000);
  EXPECT_EQ(PROM_extent(p.get()), 0);
  EXPECT_TRUE(std::all_of(p->bytes.begin(), p->bytes.end(), [](auto b) { return b == 0xFF; }));
}

TEST(PromWrite, BoundsAndExtent) {
  struct Case {
    std::uint16_t address, count;
    Status status;
    // 16 bytes at 0x1FF0 end exactly at 0x2000, the new extent; at 0x1FF8 they would run 8 bytes
    // past the end. A count of 0 succeeds and leaves the extent at 0.
    std::uint16_t extent_after;
  } cases[] = {
      {0x1FF0, 16, kOk, 0x2000}, {0x1FF8, 16, kPromBadAddress, 0}, {0x0000, 0, kOk, 0},
      {0x0100, 4, kOk, 0x0104},  {0xFFFF, 2, kPromBadAddress, 0},  // address + count must not wrap
                                                                   // around
  };
  const std::array<std::uint8_t, 16> src{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (const Case& c : cases) {
    PromPtr p = make(0x2000, 0xFF);
    Status st = 0xFFFF;
    PROM_write(p.get(), src.data(), c.address, c.count, st);
    EXPECT_EQ(st, c.status) << std::hex << c.address;
    EXPECT_EQ(PROM_extent(p.get()), c.extent_after) << std::hex << c.address;
    if (c.status == kOk && c.count) {
      EXPECT_TRUE(std::equal(src.begin(), src.begin() + c.count, p->bytes.begin() + c.address));
    }
    if (c.status != kOk) {
      // A refused write stores nothing, not even the 8 bytes from 0x1FF8 that would have fitted.
      EXPECT_TRUE(std::all_of(p->bytes.begin(), p->bytes.end(), [](auto b) { return b == 0xFF; }));
    }
  }
}

TEST(PromWrite, ExtentNeverDecreases) {
  PromPtr p = make(0x100, 0);
  Status st;
  // The value comes before the address: this stores 1 at 0x80 and makes the extent 0x81, which the
  // lower poke at 0x10 must not pull back to 0x11.
  PROM_poke(p.get(), 1, 0x80, st);
  PROM_poke(p.get(), 2, 0x10, st);
  EXPECT_EQ(PROM_extent(p.get()), 0x81);
}

TEST(PromPoke, LastAddressAndBeyond) {
  PromPtr p = make(0x2000, 0xFF);
  Status st = 0xFFFF;
  PROM_poke(p.get(), 0x12, 0x1FFF, st);
  EXPECT_EQ(st, kOk);
  EXPECT_EQ(PROM_extent(p.get()), 0x2000);
  EXPECT_EQ(PROM_peek(p.get(), 0x1FFF, st), 0x12);

  PromPtr q = make(0x20, 0xFF);
  PROM_poke(q.get(), 0x12, 0x20, st);
  EXPECT_EQ(st, kPromBadAddress);
  EXPECT_EQ(PROM_extent(q.get()), 0);
  // A failed peek gives 0 although the image is filled with 0xFF, so the status is what tells a
  // failure from a stored 0.
  EXPECT_EQ(PROM_peek(q.get(), 0x20, st), 0);
  EXPECT_EQ(st, kPromBadAddress);
}

// The range check of the editors' creators.
TEST(PromHolds, RangesInsideAndPastTheEnd) {
  PromPtr p = make(0x20, 0xFF);
  // In the last row 0x10 + 0xFFFFFFF0 is 0x100000000, which cut to 32 bits is 0 and would seem to
  // fit.
  struct Case {
    std::uint32_t address, count;
    Status status;
  } cases[] = {
      {0x00, 0x20, kOk},
      {0x1F, 1, kOk},
      {0x20, 0, kOk},  // an empty range at the end
      {0x1F, 2, kPromBadAddress},
      {0x21, 0, kPromBadAddress},
      {0x10, 0xFFFFFFF0, kPromBadAddress},  // would wrap in 32 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PROM_holds(p.get(), c.address, c.count), c.status) << c.address << "+" << c.count;
  }
}

// A released image leaves its owner empty: what is left to hand on is no image.
TEST(PromHandles, NoneOrReleasedIsNotValid) {
  PromPtr p = make(0x20, 0xFF);
  PROM_free(p);
  EXPECT_EQ(p, nullptr);
  std::uint8_t b = 0;
  for (Prom* h : {static_cast<Prom*>(nullptr), p.get()}) {
    Status st = kOk;
    PROM_write(h, &b, 0, 1, st);
    EXPECT_EQ(st, kNotValid);
    // Set back to kOk so that the kNotValid left by the call before cannot satisfy the next check.
    st = kOk;
    PROM_poke(h, 1, 0, st);
    EXPECT_EQ(st, kNotValid);
    st = kOk;
    EXPECT_EQ(PROM_peek(h, 0, st), 0);
    EXPECT_EQ(st, kNotValid);
    EXPECT_EQ(PROM_holds(h, 0, 1), kNotValid);
  }
  Prom foreign;  // never made by PROM_creat
  foreign.size = 16;
  foreign.bytes.assign(16, 0);
  Status st = kOk;
  PROM_poke(&foreign, 1, 0, st);
  EXPECT_EQ(st, kNotValid);
}

TEST(PromDup, CopiesBytesOnly) {
  PromPtr a = make(0x2000, 0xFF);
  PromPtr b = make(0x2000, 0x0F);
  Status st;
  // Gives the source an extent of 0x11, so the 0 expected of the destination shows that the extent
  // was not copied.
  PROM_poke(a.get(), 0x42, 0x10, st);
  PROM_dup(b.get(), a.get(), st);
  EXPECT_EQ(st, kOk);
  EXPECT_EQ(b->bytes, a->bytes);
  EXPECT_EQ(PROM_extent(b.get()), 0);  // extent and fill stay the destination's
  EXPECT_EQ(b->fill, 0x0F);
}

TEST(PromDup, SizesDifferLeavesBoth) {
  PromPtr a = make(0x2000, 0xFF);
  PromPtr b = make(0x20, 0x00);
  Status st = kOk;
  PROM_dup(b.get(), a.get(), st);
  EXPECT_EQ(st, kPromSizesDiffer);
  EXPECT_TRUE(std::all_of(b->bytes.begin(), b->bytes.end(), [](auto x) { return x == 0; }));
  EXPECT_TRUE(std::all_of(a->bytes.begin(), a->bytes.end(), [](auto x) { return x == 0xFF; }));
  PROM_dup(nullptr, a.get(), st);
  EXPECT_EQ(st, kNotValid);
  PROM_dup(a.get(), nullptr, st);
  EXPECT_EQ(st, kNotValid);
}

TEST(PromFill, KeepsExtent) {
  PromPtr p = make(0x100, 0x00);
  Status st;
  PROM_poke(p.get(), 9, 0x40, st);
  // The 9 at 0x40 is overwritten with the fill value 0x00, yet the extent stays 0x41.
  PROM_fill(p.get());
  EXPECT_EQ(PROM_extent(p.get()), 0x41);
  EXPECT_EQ(PROM_peek(p.get(), 0x40, st), 0);
}

TEST(PromMatch, LeadingEqualBytes) {
  PromPtr a = make(0x100, 0xFF);
  PromPtr b = make(0x100, 0xFF);
  EXPECT_EQ(PROM_match(a.get(), 0, b.get(), 0, 0x100), 0x100);
  EXPECT_TRUE(PROM_equal(a.get(), 0, b.get(), 0, 0x100));
  Status st;
  PROM_poke(b.get(), 0, 0x00, st);
  EXPECT_EQ(PROM_match(a.get(), 0, b.get(), 0, 0x100), 0);
  PROM_poke(a.get(), 0, 0x00, st);
  // Address 0 is equal again, so the first difference is at 0x37 and 0x37 leading bytes match. A
  // comparison from 0x38 starts beyond it and finds its 0x10 bytes equal.
  PROM_poke(b.get(), 1, 0x37, st);
  EXPECT_EQ(PROM_match(a.get(), 0, b.get(), 0, 0x100), 0x37);
  EXPECT_FALSE(PROM_equal(a.get(), 0, b.get(), 0, 0x100));
  EXPECT_TRUE(PROM_equal(a.get(), 0x38, b.get(), 0x38, 0x10));
}

}  // namespace
}  // namespace image
