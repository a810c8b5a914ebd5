// The CTCSS tone table (the radio's 10-bit tone codes for the 38 standard tones) and the DCS
// code conversions between the signed form value and three octal digits with a polarity.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/status.h"

namespace channels {

constexpr Status kCtNoTable = 0x0401;
constexpr Status kCtFound = 0x0402;
constexpr Status kCtNotFound = 0x0403;

struct CtcssEntry {
  std::uint16_t code;      // bits 29-20 of a receive or transmit word; low 4 bits always 0
  std::int32_t frequency;  // tenths of a hertz
};

constexpr CtcssEntry kCtcssEnd = {0xFFFF, -1};
constexpr int kCtcssTones = 38;

struct CtcssTable {
  std::vector<CtcssEntry> entries;  // ascending frequency, ends with kCtcssEnd
  std::size_t by_code = 0;          // remembered entry of the last lookup by code
  std::size_t by_freq = 0;          // remembered entry of the last lookup by frequency
};
using CtcssTablePtr = std::unique_ptr<CtcssTable>;

CtcssTablePtr CT_init(Status& status);
void CT_free(CtcssTablePtr& table);
// kCtFound: the entry is the match. kCtNotFound: the entry is the last previous match and
// must not be used. kCtNoTable: no entry.
const CtcssEntry* CT_by_code(CtcssTable* table, std::uint16_t code, Status& status);
const CtcssEntry* CT_by_freq(CtcssTable* table, std::int32_t frequency, Status& status);

// A DCS code: three octal digits and a polarity. On the forms it is one signed number whose
// decimal digits are the octal digits, negative when inverted (digits 0, 2, 3 inverted: -23).
struct DcsCode {
  std::array<std::uint8_t, 3> digits{};  // most significant first, each 0..7
  bool inverted = false;
  bool operator==(const DcsCode&) const = default;
};

// Digit by digit through the "%03d" form of the absolute value. A value whose digits are not
// all octal, or that has more than three digits, gives false and leaves `code` alone.
bool dcs_from_value(std::int16_t value, DcsCode& code);
std::int16_t dcs_to_value(const DcsCode& code);

// A DCS code as every printed text writes it: its three digits, then its polarity and a D
// ("023 +D", inverted "023 -D").
std::string dcs_text(std::int16_t value);

}  // namespace channels
