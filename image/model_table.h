// The built-in list of model numbers the program accepts, with each model's band limits,
// injection offsets, reference frequency and synthesizer format.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/status.h"

namespace image {

constexpr Status kMtabNoTable = 0x0601;
constexpr Status kMtabFound = 0x0602;
constexpr Status kMtabNotFound = 0x0603;

struct ModelRow {
  char model[9] = {};          // "47-FSSVB": family, series, variant, band letter or space
  std::int32_t rx_offset = 0;  // 100 Hz units, + high-side injection, - low-side
  std::int32_t tx_offset = 0;
  std::uint16_t reference = 0;  // 100 Hz units: 25 = 2.5 kHz, 125 = 12.5 kHz
  std::uint8_t format = 0;      // 1: dual-modulus divide values
  char band_low[5] = {};        // MHz, four digits with leading zeros
  char band_high[5] = {};
  std::uint8_t rx_dcs_inverted = 0;
};

struct ModelTable {
  std::vector<ModelRow> rows;   // ends with an empty row (model number of zero length)
  std::size_t remembered = 0;   // the last match; starts at the first row
  std::size_t comparisons = 0;  // model numbers compared by the last lookup
};
using ModelTablePtr = std::unique_ptr<ModelTable>;

constexpr int kModelRows = 144;

ModelTablePtr MTAB_init(Status& status);
void MTAB_free(ModelTablePtr& table);
// The remembered row after the search: status kMtabFound when `model` matched a row exactly
// (the row is then the match), kMtabNotFound when not (the row is the previous match).
const ModelRow* MTAB_lookup(ModelTable* table, const char* model, Status& status);

}  // namespace image
