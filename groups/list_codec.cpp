/*
 * Turns the pool of 16-bit words shared by the groups into one channel list per group, and back.
 * GS_creat decodes the words into a table and then builds the lists from it; saving runs GS_pack
 * before GS_encode, because the encoder sees only the table. GS_build stops at the first free
 * entry, so the used entries have to stay together at the front, which GS_pack ensures by closing
 * gaps.
 */
#include "groups/list_codec.h"

#include <algorithm>

#include "base/creator.h"
#include "base/layout.h"
#include "image/address_map.h"

namespace groups {
namespace {

using base::Bits;

// Pool word (16 bits, big-endian): a used entry has bits 15-13 = 000; a word with any of them
// set is free, and a free entry is written as 0xFFFF.
constexpr Bits kFreeMark{15, 13};
// Group 3 with channel 20 is stored as 2 x 512 + 19 = 0x0413.
constexpr Bits kGroupIndex{12, 9};  // group number - 1
constexpr Bits kChannelCode{8, 0};  // channel number - 1
constexpr std::uint16_t kFreeWord = 0xFFFF;

constexpr int kFirstChannel = 1;
constexpr int kLastChannel = 320;

}  // namespace

bool GS_creat(image::Prom* image, ListStorePtr& store, PoolTablePtr& pool, GroupListsPtr& lists,
              base::Dialog& dialog) {
  base::Creation made(dialog, "GS_creat", store, pool, lists);
  constexpr std::uint16_t kBytes = kPoolEntries * kPoolWordSize;
  if (const Status st = image::PROM_holds(image, image::kPoolBase, kBytes); st != kOk)
    return made.refuse(base::kBadImage, st);
  // The vector is made with all 320 entries, since GS_decode and GS_pack fill it but never
  // lengthen it.
  if (!made.make_store(
          ListStore{image, image::kPoolBase, kBytes, image::PROM_ptr(image, image::kPoolBase)}) ||
      !made.make_data(std::size_t{kPoolEntries}) || !made.make_fields())
    return false;
  GS_decode(*pool, *store);
  GS_build(*lists, *pool);
  return true;
}

void GS_free(ListStorePtr& store) {
  store.reset();
}
void GS_free_data(PoolTablePtr& pool) {
  pool.reset();
}
void GS_free_fld(GroupListsPtr& lists) {
  lists.reset();
}

void GS_decode(PoolTable& pool, const ListStore& store) {
  const std::size_t n = std::min<std::size_t>(pool.size(), kPoolEntries);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint16_t w = base::get16(store.bytes + kPoolWordSize * i);
    pool[i] = {kFreeMark.get(w) == 0, static_cast<std::uint16_t>(kGroupIndex.get(w)),
               static_cast<std::uint16_t>(kChannelCode.get(w))};
  }
}

void GS_encode(ListStore& store, const PoolTable& pool) {
  // Writes all 320 words each time; a table shorter than the pool is topped up with free words.
  for (std::size_t i = 0; i < kPoolEntries; ++i) {
    std::uint32_t w = kFreeWord;
    if (i < pool.size() && pool[i].in_use)
      w = kGroupIndex.put(pool[i].group_index) | kChannelCode.put(pool[i].channel_code);
    base::put16(store.bytes + kPoolWordSize * i, w);
  }
}

// Leaves old cells behind the counts, and GS_pack reads cells without looking at counts, so clear
// the cells before rebuilding lists that will be packed.
void GS_build(GroupLists& lists, const PoolTable& pool) {
  lists.total = 0;
  lists.count.fill(0);
  for (const PoolEntry& e : pool) {
    if (!e.in_use) break;
    const std::uint16_t g = e.group_index % kGroups;  // four bits: always 0..15
    if (lists.count[g] >= kPoolEntries) break;
    lists.cells[g][lists.count[g]] = static_cast<std::int16_t>(e.channel_code + 1);
    ++lists.count[g];
    ++lists.total;
  }
}

void GS_pack(PoolTable& pool, const GroupLists& lists) {
  std::size_t k = 0;
  for (int g = 0; g < kGroups; ++g) {
    for (std::int16_t cell : lists.cells[g]) {
      // A 9-bit code can reach 511, so GS_build may list channels above 320; they are dropped
      // here, as are empty cells.
      if (cell < kFirstChannel || cell > kLastChannel) continue;
      // The grid never offers more cells than the pool holds; should the lists hold more, the
      // pool keeps the first 320 and nothing is written past its end.
      if (k == pool.size()) return;
      pool[k++] = {true, static_cast<std::uint16_t>(g), static_cast<std::uint16_t>(cell - 1)};
    }
  }
  for (; k < pool.size(); ++k) pool[k] = PoolEntry{};
}

std::uint16_t GS_count(const GroupLists& lists, std::int16_t group_index) {
  if (group_index < 0 || group_index >= kGroups) return 0;
  return lists.count[static_cast<std::size_t>(group_index)];
}

std::int16_t GS_channel(const GroupLists& lists, std::int16_t group_index, std::int16_t position) {
  // GS_count returns 0 for a bad group, so this test also rejects it before cells is indexed.
  if (position < 0 || position >= GS_count(lists, group_index)) return 0;
  return lists.cells[static_cast<std::size_t>(group_index)][static_cast<std::size_t>(position)];
}

}  // namespace groups
