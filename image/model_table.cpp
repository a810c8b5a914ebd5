/*
 * Expands a short list of families into one row for every combination of series, split and
 * variant, then searches those rows by model number. MTAB_init builds the table and hands its
 * ownership to the caller; MTAB_lookup scans it up to the empty end row, which must therefore stay
 * last. The table carries the last match from one lookup to the next, so a lookup changes it, and
 * a miss still returns a row.
 */
#include "image/model_table.h"

#include <cstring>
#include <new>

namespace image {
namespace {

struct Split {
  char letter;
  const char* low;
  const char* high;
};

struct Family {
  char digit;  // fourth character of the model number
  int series;  // series 10, 20, ... up to 10 x series
  std::int32_t rx_offset;
  std::uint16_t reference;
  std::uint8_t format;
  std::uint8_t rx_dcs_inverted;
  std::vector<Split> splits;
};

// Rows per family are series x splits x 3 variants: 48 + 12 + 24 + 48 + 12 = 144, the value of
// kModelRows; change both together.
const Family kFamilies[] = {
    {'1',
     4,
     +107000,
     25,
     1,
     1,
     {{'A', "0030", "0036"}, {'B', "0036", "0042"}, {'C', "0042", "0050"}, {'W', "0037", "0048"}}},
    {'2', 2, +214000, 25, 1, 1, {{'A', "0066", "0077"}, {'B', "0077", "0088"}}},
    {'3', 4, -214000, 25, 0, 0, {{'A', "0136", "0160"}, {'B', "0150", "0174"}}},
    {'5',
     4,
     -700000,
     125,
     0,
     1,
     {{'A', "0406", "0430"}, {'B', "0450", "0470"}, {'C', "0470", "0494"}, {'D', "0494", "0520"}}},
    {'6', 4, -700000, 125, 0, 1, {{' ', "0806", "0870"}}},
};

constexpr int kVariants = 3;  // sixth digit: control head type

}  // namespace

ModelTablePtr MTAB_init(Status& status) {
  status = kOk;
  try {
    auto table = std::make_unique<ModelTable>();
    table->rows.reserve(kModelRows + 1);
    for (const Family& f : kFamilies) {
      for (int series = 1; series <= f.series; ++series) {
        for (const Split& s : f.splits) {
          for (int variant = 1; variant <= kVariants; ++variant) {
            ModelRow row;
            // Digit '1', series 2, variant 3 and letter 'C' make "47-1203C": eight characters and
            // the terminator, which fill row.model exactly.
            const char model[9] = {'4',
                                   '7',
                                   '-',
                                   f.digit,
                                   static_cast<char>('0' + series),
                                   '0',
                                   static_cast<char>('0' + variant),
                                   s.letter,
                                   '\0'};
            std::memcpy(row.model, model, sizeof row.model);
            row.rx_offset = f.rx_offset;
            row.tx_offset = 0;
            row.reference = f.reference;
            row.format = f.format;
            // Copies four digits and the terminator, so the limits in kFamilies must be four
            // characters long.
            std::memcpy(row.band_low, s.low, sizeof row.band_low);
            std::memcpy(row.band_high, s.high, sizeof row.band_high);
            row.rx_dcs_inverted = f.rx_dcs_inverted;
            table->rows.push_back(row);
          }
        }
      }
    }
    table->rows.push_back(ModelRow{});  // the empty row that ends the table
    return table;
  } catch (const std::bad_alloc&) {
    status = kNoMemory;
    return nullptr;
  }
}

void MTAB_free(ModelTablePtr& table) {
  table.reset();
}

const ModelRow* MTAB_lookup(ModelTable* table, const char* model, Status& status) {
  if (!table) {
    status = kMtabNoTable;
    return nullptr;
  }
  // Counts the remembered row, which is tried first; the scan may compare it again, so a miss
  // counts 1 + 144 = 145.
  table->comparisons = 1;
  if (std::strcmp(table->rows[table->remembered].model, model) == 0) {
    status = kMtabFound;
    return &table->rows[table->remembered];
  }
  for (std::size_t i = 0; table->rows[i].model[0] != '\0'; ++i) {
    ++table->comparisons;
    if (std::strcmp(table->rows[i].model, model) == 0) {
      table->remembered = i;
      status = kMtabFound;
      return &table->rows[i];
    }
  }
  status = kMtabNotFound;
  return &table->rows[table->remembered];
}

}  // namespace image
