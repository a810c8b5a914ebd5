// Channel lists: the pool of 320 16-bit words at 0x1600 that all 16 groups share. Used entries
// come first, ordered by group and within a group by list position; 0xFFFF marks a free entry.
// Three levels again: the list store gives direct access to the pool words; the pool table
// holds the 320 entries decoded; the group lists hold one list of channel numbers per group,
// as the channel list grid edits them.
//
// GS_creat reads the pool (GS_decode) and builds the lists (GS_build); an accepted grid packs
// the lists back into the table (GS_pack) and writes the pool (GS_encode).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/dialog.h"
#include "groups/group_codec.h"
#include "image/prom.h"

namespace groups {

constexpr int kPoolEntries = 320;
constexpr int kPoolWordSize = 2;

struct ListStore {
  image::Prom* prom = nullptr;
  std::uint16_t base = 0;        // 0x1600
  std::uint16_t byte_count = 0;  // 0x280
  std::uint8_t* bytes = nullptr;
};

struct PoolEntry {
  bool in_use = false;
  std::uint16_t group_index = 0;   // group number - 1, 0..15
  std::uint16_t channel_code = 0;  // channel number - 1, 9 bits
  bool operator==(const PoolEntry&) const = default;
};

// The 320 entries in pool order.
using PoolTable = std::vector<PoolEntry>;

struct GroupLists {
  std::uint16_t total = 0;  // entries held by all 16 lists
  std::array<std::uint16_t, kGroups> count{};
  // Channel numbers 1..320 per group; 0 = an empty cell.
  std::array<std::array<std::int16_t, kPoolEntries>, kGroups> cells{};
};

using ListStorePtr = std::unique_ptr<ListStore>;
using PoolTablePtr = std::unique_ptr<PoolTable>;
using GroupListsPtr = std::unique_ptr<GroupLists>;

// Makes the store over the pool of `image`, a zeroed pool table and empty group lists; reads the
// pool and builds the lists. On failure nothing is left allocated and `dialog` has been told
// "Not enough memory." with "GS_creat(0001)", "GS_creat_data(0001)" or "GS_creat_fld(0001)".
bool GS_creat(image::Prom* image, ListStorePtr& store, PoolTablePtr& pool, GroupListsPtr& lists,
              base::Dialog& dialog);
void GS_free(ListStorePtr& store);
void GS_free_data(PoolTablePtr& pool);
void GS_free_fld(GroupListsPtr& lists);

// The 320 pool words into the table, and back.
void GS_decode(PoolTable& pool, const ListStore& store);
void GS_encode(ListStore& store, const PoolTable& pool);

// Lists from the pool: each group's channels in pool order, up to the first free entry. Sets the
// counts and the total; cells beyond a group's count are left as they are.
void GS_build(GroupLists& lists, const PoolTable& pool);
// The pool from the lists: every cell holding a channel number 1..320, group by group and cell
// by cell, so empty cells close up; then free entries. Counts are not consulted.
void GS_pack(PoolTable& pool, const GroupLists& lists);

// Number of channels in the list of group `group_index` (0 = group 1); 0 outside 0..15.
std::uint16_t GS_count(const GroupLists& lists, std::int16_t group_index);
// Channel number at `position` of that list; 0 outside the group range or the list.
std::int16_t GS_channel(const GroupLists& lists, std::int16_t group_index, std::int16_t position);

}  // namespace groups
