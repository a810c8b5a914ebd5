// Groups: the 16 group records of 32 bytes at 0x1400, on three levels. The group store gives
// direct access to the records; the group table holds one decoded entry per group (plain codes,
// flags with their positive meaning whatever their bit's polarity); the group fields hold the
// group currently shown or printed in the units the operator edits (tenths of a second,
// milliseconds, choice texts, Y/N).
//
// GR_creat decodes all 16 records and fills the fields from group 1; GR_to_fld and GR_from_fld
// move one group between table and fields; an accepted editor writes all 16 back with
// GR_encode. The channel lists of the groups live in the shared pool (groups/list_codec.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/dialog.h"
#include "image/prom.h"

namespace groups {

constexpr int kGroups = 16;
constexpr int kGroupRecordSize = 32;
constexpr int kIdDigits = 10;

// Busy channel lock-out codes; 0 to 3 read as None.
constexpr std::uint16_t kBusyNsq = 4;
constexpr std::uint16_t kBusySignaling = 5;
constexpr std::uint16_t kBusySpecial = 6;
constexpr std::uint16_t kBusyNone = 7;

// Multi-digit decode format codes; any other value means none.
constexpr std::uint16_t kFormat2805 = 0;
constexpr std::uint16_t kFormatDtmf = 1;
constexpr std::uint16_t kFormatNone = 0xFF;  // only the low four bits are written

struct GroupStore {
  image::Prom* prom = nullptr;
  std::uint16_t base = 0;        // 0x1400
  std::uint16_t byte_count = 0;  // 0x200
  std::uint8_t* bytes = nullptr;
};

// One decoded group record.
struct GroupEntry {
  char name[3] = "  ";
  bool pri1_present = false;
  std::uint16_t pri1_code = 0;  // channel number - 1, 9 bits
  bool pri2_present = false;
  std::uint16_t pri2_code = 0;
  std::uint16_t busy_code = 0;      // 3 bits
  std::uint16_t time_out_code = 0;  // 13 bits
  std::uint16_t interval_a_code = 0;
  std::uint16_t dcs_code = 0;    // interval B, 4 bits
  std::uint16_t ctcss_code = 0;  // interval B, 4 bits
  std::uint16_t rx_hold_code = 0;
  std::uint16_t tx_hold_code = 0;
  std::uint16_t unkey_code = 0;
  std::uint16_t rate_code = 0;   // priority sampling rate, tenths of a second, 5 bits
  std::uint16_t ratio_code = 0;  // priority sampling ratio - 1, 3 bits
  bool hold_when_busy = false;
  bool busy_if_decoded = false;
  bool tx_on_priority = false;
  bool clear_at_power_off = false;
  bool clear_at_scan_off = false;
  bool ani_in_use = false;
  bool ptt_ani = false;
  bool ani_transpond = false;
  bool ani_on_mon = false;
  std::uint16_t format_code = 0;
  std::uint16_t ani_rate_code = 0;  // 4 bits each
  std::uint16_t ani_repetitions = 0;
  std::uint16_t ani_delay_code = 0;
  std::uint16_t ani_interval_code = 0;
  std::uint16_t id_length = 0;                      // 1..10 digits; any other value: no id code
  std::array<std::uint8_t, kIdDigits> id_digits{};  // 4-bit digit codes
  bool operator==(const GroupEntry&) const = default;
};

// Indexed by group number - 1.
using GroupTable = std::array<GroupEntry, kGroups>;

// One group as the operator sees it.
struct GroupFields {
  std::string name;  // two characters
  bool pri1_present = false;
  std::int16_t priority1 = 0;  // channel number 1..320; 0 = none
  bool pri2_present = false;
  std::int16_t priority2 = 0;
  std::string busy_text;              // "None", "NSQ", "Signaling" or "Special"
  std::int32_t time_out = 0;          // tenths of a second; 0 = off
  std::int32_t interval_a = 0;        // hundredths of a millisecond
  std::int32_t interval_b_dcs = 0;    // code 0..15, steps of 7.44 ms
  std::int16_t interval_b_ctcss = 0;  // code 0..15, steps of 10 ms
  std::int32_t rx_hold = 0;           // tenths of a second
  std::int32_t tx_hold = 0;
  std::int16_t unkey_delay = 0;     // milliseconds
  std::int32_t sampling_rate = 0;   // tenths of a second
  std::int16_t sampling_ratio = 0;  // 1..8
  bool hold_when_busy = false;
  bool busy_if_decoded = false;
  bool tx_on_priority = false;
  bool clear_at_power_off = false;
  bool clear_at_scan_off = false;
  bool ani_in_use = false;  // any of the three ANI enables
  bool ptt_ani = false;
  bool ani_transpond = false;
  bool ani_on_mon = false;
  std::string format_text;    // "None", "2805" or "DTMF"
  std::int16_t ani_rate = 0;  // milliseconds
  std::int16_t ani_repetitions = 0;
  std::int16_t ani_delay = 0;     // milliseconds
  std::int16_t ani_interval = 0;  // seconds
  std::string id_code;            // ten characters: the id characters, then spaces
  bool operator==(const GroupFields&) const = default;
};

using GroupStorePtr = std::unique_ptr<GroupStore>;
using GroupTablePtr = std::unique_ptr<GroupTable>;
using GroupFieldsPtr = std::unique_ptr<GroupFields>;

// Makes the store over the group records of `image`, a zeroed table and zeroed fields; decodes
// all 16 records and converts group 1 into the fields. On failure nothing is left allocated and
// `dialog` has been told "Not enough memory." with "GR_creat(0001)", "GR_creat_data(0001)" or
// "GR_creat_fld(0001)".
bool GR_creat(image::Prom* image, GroupStorePtr& store, GroupTablePtr& table,
              GroupFieldsPtr& fields, base::Dialog& dialog);
void GR_free(GroupStorePtr& store);
void GR_free_data(GroupTablePtr& table);
void GR_free_fld(GroupFieldsPtr& fields);

void GR_decode(GroupTable& table, const GroupStore& store);
// Writes bytes 0x00-0x01 and 0x03-0x18 of every record; 0x02 and 0x19-0x1F keep their value.
void GR_encode(GroupStore& store, const GroupTable& table);

void GR_to_fld(GroupFields& fields, const GroupEntry& entry);
void GR_from_fld(GroupEntry& entry, const GroupFields& fields);

}  // namespace groups
