/*
 * Looks up CTCSS tones by radio code or by frequency, and converts DCS codes between a signed
 * number, three digits and printed text. CT_init ends the table with a marker, which the scan in
 * lookup needs in order to stop. The table remembers one position for each kind of search, so
 * repeating a search needs no scan, but a lookup may therefore write to the table. The DCS
 * functions use no table and keep no state.
 */
#include "channels/ctcss.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace channels {
namespace {

// Tone 22 is 141.2 Hz here, not 141.3 Hz: entered and stored values must match exactly.
constexpr CtcssEntry kTones[kCtcssTones] = {
    {0x3F0, 670},  {0x1F0, 719},  {0x3E0, 744},  {0x0F0, 770},  {0x3D0, 797},  {0x1E0, 825},
    {0x3C0, 854},  {0x0E0, 885},  {0x3B0, 915},  {0x1D0, 948},  {0x3A0, 974},  {0x0D0, 1000},
    {0x1C0, 1035}, {0x0C0, 1072}, {0x1B0, 1109}, {0x0B0, 1148}, {0x1A0, 1188}, {0x0A0, 1230},
    {0x190, 1273}, {0x090, 1318}, {0x180, 1365}, {0x080, 1412}, {0x170, 1462}, {0x070, 1514},
    {0x160, 1567}, {0x060, 1622}, {0x150, 1679}, {0x050, 1738}, {0x140, 1799}, {0x040, 1862},
    {0x130, 1928}, {0x030, 2035}, {0x120, 2107}, {0x020, 2181}, {0x110, 2257}, {0x010, 2336},
    {0x100, 2418}, {0x000, 2503},
};

bool is_end(const CtcssEntry& e) {
  return e.code == kCtcssEnd.code && e.frequency == -1;
}

// On a miss the result is the entry remembered earlier, at first entry 0 (67.0 Hz), so callers
// must test the status and not the pointer.
template <typename Match>
const CtcssEntry* lookup(CtcssTable* table, std::size_t& remembered, Match match, Status& status) {
  if (match(table->entries[remembered])) {
    status = kCtFound;
    return &table->entries[remembered];
  }
  // A linear scan serves both searches, since the entries are ordered by frequency and not by
  // code.
  for (std::size_t i = 0; !is_end(table->entries[i]); ++i) {
    if (match(table->entries[i])) {
      remembered = i;
      status = kCtFound;
      return &table->entries[i];
    }
  }
  status = kCtNotFound;
  return &table->entries[remembered];
}

}  // namespace

CtcssTablePtr CT_init(Status& status) {
  status = kOk;
  // Creating the table and filling its vector can both throw; either failure returns null with
  // kNoMemory.
  try {
    auto table = std::make_unique<CtcssTable>();
    table->entries.assign(std::begin(kTones), std::end(kTones));
    table->entries.push_back(kCtcssEnd);
    return table;
  } catch (const std::bad_alloc&) {
    status = kNoMemory;
    return nullptr;
  }
}

void CT_free(CtcssTablePtr& table) {
  table.reset();
}

const CtcssEntry* CT_by_code(CtcssTable* table, std::uint16_t code, Status& status) {
  if (!table) {
    status = kCtNoTable;
    return nullptr;
  }
  return lookup(
      table, table->by_code, [code](const CtcssEntry& e) { return !is_end(e) && e.code == code; },
      status);
}

const CtcssEntry* CT_by_freq(CtcssTable* table, std::int32_t frequency, Status& status) {
  if (!table) {
    status = kCtNoTable;
    return nullptr;
  }
  return lookup(
      table, table->by_freq,
      [frequency](const CtcssEntry& e) { return !is_end(e) && e.frequency == frequency; }, status);
}

bool dcs_from_value(std::int16_t value, DcsCode& code) {
  const int magnitude = std::abs(static_cast<int>(value));
  if (magnitude > 777) return false;
  // 754 splits into 7, 5 and 4; 189 passes the size test but is refused below for its 8.
  const std::uint8_t d[3] = {static_cast<std::uint8_t>(magnitude / 100),
                             static_cast<std::uint8_t>(magnitude / 10 % 10),
                             static_cast<std::uint8_t>(magnitude % 10)};
  for (auto digit : d)
    if (digit > 7) return false;
  // Written only after every check has passed, so a refused value leaves the caller's code
  // unchanged.
  code.digits = {d[0], d[1], d[2]};
  code.inverted = value < 0;
  return true;
}

std::int16_t dcs_to_value(const DcsCode& code) {
  // Digits 0, 2, 3 inverted give -23. Digits 0, 0, 0 give 0 with either polarity, as 0 carries no
  // sign.
  const int magnitude = code.digits[0] * 100 + code.digits[1] * 10 + code.digits[2];
  return static_cast<std::int16_t>(code.inverted ? -magnitude : magnitude);
}

std::string dcs_text(std::int16_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d %cD", std::abs(static_cast<int>(value)),
                value >= 0 ? '+' : '-');
  return text;
}

}  // namespace channels
