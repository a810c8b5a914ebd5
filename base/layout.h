// Tools for writing a record layout once, in the words of its table: bit ranges ("bits 18-0"),
// flags with their polarity ("0 = enabled"), and the big-endian words of the image.
#pragma once

#include <cstdint>

namespace base {

// Bits high..low of a byte or word; Bits{18, 0} reads as "bits 18-0".
struct Bits {
  unsigned high;
  unsigned low;

  constexpr std::uint32_t width() const { return high - low + 1; }
  // The largest value the range holds (all its bits 1).
  constexpr std::uint32_t max() const {
    return static_cast<std::uint32_t>((std::uint64_t{1} << width()) - 1);
  }
  // The range's bits in place.
  constexpr std::uint32_t mask() const { return max() << low; }
  constexpr std::uint32_t get(std::uint32_t word) const { return (word >> low) & max(); }
  // `value` cut to the range's width and moved into place.
  constexpr std::uint32_t put(std::uint32_t value) const { return (value & max()) << low; }
};

constexpr Bits bit(unsigned n) {
  return {n, n};
}

// One bit that means yes or no. Many flags are stored inverted so that 0 means enabled; the
// polarity is written here once and get/put always deal in the positive meaning.
struct Flag {
  unsigned bit;
  bool yes_when_set;

  constexpr bool get(std::uint32_t word) const {
    return (((word >> bit) & 1u) != 0) == yes_when_set;
  }
  constexpr std::uint32_t put(bool yes) const {
    return static_cast<std::uint32_t>(yes == yes_when_set) << bit;
  }
};

constexpr Flag yes_when_set(unsigned n) {
  return {n, true};
}
constexpr Flag yes_when_clear(unsigned n) {
  return {n, false};
}

// Multi-byte numbers in the image are big-endian: the high byte at the lower address.
constexpr std::uint16_t get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
constexpr std::uint32_t get32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
constexpr void put16(std::uint8_t* p, std::uint32_t value) {
  p[0] = static_cast<std::uint8_t>(value >> 8);
  p[1] = static_cast<std::uint8_t>(value);
}
constexpr void put32(std::uint8_t* p, std::uint32_t value) {
  p[0] = static_cast<std::uint8_t>(value >> 24);
  p[1] = static_cast<std::uint8_t>(value >> 16);
  p[2] = static_cast<std::uint8_t>(value >> 8);
  p[3] = static_cast<std::uint8_t>(value);
}

static_assert(Bits{18, 0}.mask() == 0x7FFFF);
static_assert(Bits{31, 0}.max() == 0xFFFFFFFF);
static_assert(Bits{12, 8}.put(0xFF) == 0x1F00);
static_assert(yes_when_clear(7).get(0x7F) && !yes_when_clear(7).get(0x80));
static_assert(yes_when_clear(15).put(false) == 0x8000);

}  // namespace base
