// The synthesizer's divide value: how a channel frequency becomes the 19-bit value the radio
// loads into its synthesizer, and back. It depends on the reference frequency (the channel step)
// and on the divide-value format of the model; the injection offset is passed per call, the
// receive offset for receive frequencies and the transmit offset for transmit frequencies.
#pragma once

#include <cstdint>

#include "base/layout.h"

namespace radio {

// Synthesizer format code 1: dual-modulus (64/65 prescaler) divide values. Any other code means
// the divide value is the plain binary division ratio.
constexpr std::uint16_t kDualModulusFormat = 1;

// Dual-modulus divide value: bits 18-7 the N count, bit 6 zero, bits 5-0 the A count; the
// division ratio is N x 64 + A.
constexpr base::Bits kNCount{18, 7};
constexpr base::Bits kACount{5, 0};
constexpr std::uint32_t kPrescaler = 64;

struct Synthesizer {
  std::int32_t reference = 0;  // channel step, 100 Hz units (125 = 12.5 kHz)
  bool dual_modulus = false;
};

// The radio's band as channel frequencies are converted and checked against it: the
// synthesizer, the injection offsets (receive frequencies use the receive offset, transmit
// frequencies the transmit offset) and the band limits. The identification state gives the
// run's band (RD_band); the conversions take it as a parameter.
struct Band {
  Synthesizer synthesizer;
  std::int32_t rx_offset = 0;  // 100 Hz units
  std::int32_t tx_offset = 0;
  std::uint32_t lower_limit = 0;  // 100 Hz units
  std::uint32_t upper_limit = 0;
};

// Frequency (100 Hz units) = division ratio x reference - offset.
std::int32_t synth_frequency(std::uint32_t divide, std::int32_t offset, const Synthesizer& s);
// The divide value of the ratio nearest to frequency + offset: ratio = (frequency + offset +
// reference / 2) / reference. A reference of 0 or less converts nothing and gives 0.
std::uint32_t synth_divide(std::int32_t frequency, std::int32_t offset, const Synthesizer& s);

}  // namespace radio
