/*
 * Tests the trip of the groups' channel lists from the pool words in a configuration image to
 * per-group cells and back. A test writes raw words, calls create() to decode them and build the
 * lists, may change cells directly, then calls pack_and_encode() to carry the lists through the
 * pool table into the image. Results are read back as raw words, so a mistake shared by decoder
 * and encoder cannot hide itself. The last test repeats the trip over random pools and also
 * watches the bytes outside the pool.
 */
#include "groups/list_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/layout.h"
#include "image/address_map.h"
#include "tests/channels/alloc_failure.h"
#include "tests/dialog/recording_dialog.h"

namespace groups {
namespace {

class ListCodec : public ::testing::Test {
 protected:
  void SetUp() override {
    Status st;
    prom_ = image::PROM_creat(image::kImageSize, image::kImageFill, st);
  }
  // Entries are two bytes apart, so entry 319 starts 638 bytes after the pool's base.
  std::uint8_t* pool_word(int i) {
    return image::PROM_ptr(prom_.get(), static_cast<std::uint16_t>(image::kPoolBase + 2 * i));
  }
  // Words after the given ones keep what the image already held.
  void set_words(const std::vector<std::uint16_t>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) base::put16(pool_word(int(i)), words[i]);
  }
  std::vector<std::uint16_t> words() {
    std::vector<std::uint16_t> w(kPoolEntries);
    for (int i = 0; i < kPoolEntries; ++i) w[i] = base::get16(pool_word(i));
    return w;
  }
  void create() {
    test_dialog::RecordingDialog quiet = test_dialog::RecordingDialog::silent();
    ASSERT_TRUE(GS_creat(prom_.get(), store_, pool_, lists_, quiet));
  }
  // The order matters: packing carries the lists into pool_, and encoding then writes pool_ to the
  // image. Encoding first would write the entries as they were before the cells changed.
  void pack_and_encode() {
    GS_pack(*pool_, *lists_);
    GS_encode(*store_, *pool_);
  }
  // Takes a group number from 1, while the GS_ calls take an index from 0.
  std::vector<std::int16_t> list(int group) {
    std::vector<std::int16_t> l;
    for (int p = 0; p < GS_count(*lists_, static_cast<std::int16_t>(group - 1)); ++p)
      l.push_back(
          GS_channel(*lists_, static_cast<std::int16_t>(group - 1), static_cast<std::int16_t>(p)));
    return l;
  }

  // store_ writes into this image, so prom_ is declared first and destroyed last.
  image::PromPtr prom_;
  ListStorePtr store_;
  PoolTablePtr pool_;
  GroupListsPtr lists_;
};

// The group index sits above nine channel bits, both counted from 0: group 2, channel 9 gives 1 <<
// 9 | 8 = 0x0208.
std::uint16_t word(int group, int channel) {
  return static_cast<std::uint16_t>((group - 1) << 9 | (channel - 1));
}

TEST_F(ListCodec, BuildReadsUsedEntriesUpToTheFirstFreeOne) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> pool;
    std::vector<std::vector<std::int16_t>> lists;  // groups 1, 2, 3
    std::uint16_t total;
  } cases[] = {
      {"erased pool: sixteen empty lists", {}, {{}, {}, {}}, 0},
      {"groups interleaved keep pool order",
       {word(2, 9), word(1, 320), word(2, 1), word(1, 12), word(1, 12)},
       {{320, 12, 12}, {9, 1}, {}},
       5},
      {"a free first word hides later used ones",
       {0xFFFF, word(1, 4), word(3, 5)},
       {{}, {}, {}},
       0},
      {"bits 15-13 not all zero count as free",
       {word(3, 7), std::uint16_t(0x2000 | word(1, 1)), word(1, 2)},
       {{}, {}, {7}},
       1},
  };
  for (const Case& c : cases) {
    // Refilling clears the words an earlier, longer case left behind the current one's.
    image::PROM_fill(prom_.get());
    set_words(c.pool);
    create();
    EXPECT_EQ(lists_->total, c.total) << c.what;
    for (int g = 1; g <= 3; ++g) EXPECT_EQ(list(g), c.lists[g - 1]) << c.what << " group " << g;
    for (int g = 4; g <= kGroups; ++g) EXPECT_EQ(GS_count(*lists_, g - 1), 0) << c.what;
  }
}

TEST_F(ListCodec, PackClosesGapsOrdersByGroupAndFreesTheRest) {
  create();
  lists_->cells[0][0] = 5;
  lists_->cells[0][1] = 0;  // a cleared cell
  lists_->cells[0][2] = 7;
  lists_->cells[2][0] = 2;
  lists_->cells[1][4] = 400;  // not a channel number: dropped
  lists_->cells[1][5] = -3;
  pack_and_encode();
  std::vector<std::uint16_t> want(kPoolEntries, 0xFFFF);
  // Channel 5 of group 1 is stored as 4 and channel 7 as 6; channel 2 of group 3 becomes 2 << 9 |
  // 1 = 0x0401.
  want[0] = 0x0004;
  want[1] = 0x0006;
  want[2] = 0x0401;
  EXPECT_EQ(words(), want);
}

TEST_F(ListCodec, AFreeFirstWordFreesTheWholePoolOnceWrittenBack) {
  set_words({0xFFFF, word(1, 4), word(3, 5)});
  create();
  pack_and_encode();
  EXPECT_EQ(words(), std::vector<std::uint16_t>(kPoolEntries, 0xFFFF));
}

TEST_F(ListCodec, AFullPoolSurvivesBuildAndPack) {
  std::vector<std::uint16_t> full;
  // Twenty entries for each of the 16 groups, already in group order, so packing has to reproduce
  // them exactly. The last, i = 319, is group 16 with channel 1.
  for (int i = 0; i < kPoolEntries; ++i) full.push_back(word(1 + i / 20, 320 - i));
  set_words(full);
  create();
  EXPECT_EQ(lists_->total, 320);
  EXPECT_EQ(GS_count(*lists_, 15), 20);
  EXPECT_EQ(GS_channel(*lists_, 15, 19), 1);
  pack_and_encode();
  EXPECT_EQ(words(), full);
  EXPECT_EQ(image::kPoolBase + 2 * (kPoolEntries - 1), 0x187E);
}

TEST_F(ListCodec, PackNeverWritesPastThePool) {
  create();
  // Cells are numbered on through the groups: ten groups of 30 supply channels 1 to 300, and group
  // 11 reaches 320 at its 20th cell.
  for (int g = 0; g < kGroups; ++g)
    for (int i = 0; i < 30; ++i) lists_->cells[g][i] = static_cast<std::int16_t>(g * 30 + i + 1);
  pack_and_encode();
  const std::vector<std::uint16_t> w = words();
  EXPECT_EQ(w[0], word(1, 1));
  EXPECT_EQ(w[319], word(11, 320)) << "group 11's 20th cell is the last that fits";
}

TEST_F(ListCodec, CountAndChannelOutsideTheirRanges) {
  set_words({word(1, 8), word(16, 9)});
  create();
  // Groups here are indexes, so 15 is the last and 16 is already outside. A bad group or position
  // yields 0, which is no channel number.
  struct Case {
    std::int16_t group, position;
    std::uint16_t count;
    std::int16_t channel;
  } cases[] = {
      {0, 0, 1, 8},  {15, 0, 1, 9}, {0, 1, 1, 0}, {0, -1, 1, 0},
      {16, 0, 0, 0}, {-1, 0, 0, 0}, {1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GS_count(*lists_, c.group), c.count) << c.group;
    EXPECT_EQ(GS_channel(*lists_, c.group, c.position), c.channel) << c.group << "/" << c.position;
  }
}

TEST_F(ListCodec, CreatorReportsEachFailingStepAndKeepsNothing) {
  const std::vector<std::string> seen = test_support::creator_failure_traces(
      [&](base::Dialog& dialog) { return GS_creat(prom_.get(), store_, pool_, lists_, dialog); },
      [&] { return !store_ && !pool_ && !lists_; });
  EXPECT_EQ(seen, (std::vector<std::string>{"GS_creat(0001)", "GS_creat_data(0001)",
                                            "GS_creat_fld(0001)"}));
  GS_free_fld(lists_);
  GS_free_data(pool_);
  GS_free(store_);
  // The store was released by the call before, so freeing it again has to be harmless.
  GS_free(store_);
}

// Over random pools: decode and encode touch only the pool; build then pack keeps each group's
// channels in their order (dropping codes that are no channel), puts the groups in order and
// frees everything after them; doing it again changes nothing.
TEST_F(ListCodec, RandomPoolsRoundTrip) {
  // The fixed seed gives the same pools on every run, so a failing round can be repeated.
  std::mt19937 random(1600);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::uint8_t> before(image::kImageSize);
    for (auto& b : before) b = static_cast<std::uint8_t>(random());
    std::uint8_t* image_bytes = image::PROM_ptr(prom_.get(), 0);
    std::memcpy(image_bytes, before.data(), before.size());
    const int used = static_cast<int>(random() % (kPoolEntries + 1));
    // The mask clears bits 15-13, which makes these words count as used. Nine channel bits still
    // allow codes up to 511, so some are no channel. Words after them stay random, and decoding
    // may find further used entries there.
    for (int i = 0; i < used; ++i) base::put16(pool_word(i), random() & 0x1FFF);

    create();
    // A copy, because packing later overwrites pool_.
    const PoolTable decoded = *pool_;
    std::vector<std::vector<std::uint16_t>> expected(kGroups);
    // Works out the lists without GS_build, by the same rules: stop at the first free entry and
    // skip codes of 320 and above.
    for (const PoolEntry& e : decoded) {
      if (!e.in_use) break;
      if (e.channel_code < 320) expected[e.group_index].push_back(e.channel_code);
    }

    PoolTable again(kPoolEntries);
    GS_encode(*store_, *pool_);
    GS_decode(again, *store_);
    for (int i = 0; i < kPoolEntries; ++i) {
      // For a free entry only the flag has to survive; its other fields are not compared.
      ASSERT_EQ(again[i].in_use, decoded[i].in_use) << i;
      if (decoded[i].in_use) {
        ASSERT_EQ(again[i], decoded[i]) << i;
      }
    }
    for (std::size_t a = 0; a < before.size(); ++a) {
      if (a < image::kPoolBase || a >= image::kIdentBase) {
        ASSERT_EQ(image_bytes[a], before[a]) << "wrote " << std::hex << a;
      }
    }

    pack_and_encode();
    std::vector<std::uint16_t> want;
    for (int g = 0; g < kGroups; ++g)
      for (std::uint16_t ch : expected[g]) want.push_back(static_cast<std::uint16_t>(g << 9 | ch));
    // At most 320 channels were collected, so this only pads with free words and never cuts any
    // off.
    want.resize(kPoolEntries, 0xFFFF);
    ASSERT_EQ(words(), want) << "round " << round;

    // Starts again from the words just written: a packed pool must come back unchanged.
    create();
    pack_and_encode();
    ASSERT_EQ(words(), want) << "round " << round << ", second pass";
  }
}

}  // namespace
}  // namespace groups
