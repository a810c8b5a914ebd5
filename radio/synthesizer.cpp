#include "radio/synthesizer.h"

namespace radio {

std::int32_t synth_frequency(std::uint32_t divide, std::int32_t offset, const Synthesizer& s) {
  const std::uint32_t ratio =
      s.dual_modulus ? kNCount.get(divide) * kPrescaler + kACount.get(divide) : divide;
  // 64-bit so that an erased reference (0xFFFF) cannot overflow; the result is cut to 32 bits.
  const std::int64_t frequency = std::int64_t{ratio} * s.reference - offset;
  return static_cast<std::int32_t>(frequency);
}

std::uint32_t synth_divide(std::int32_t frequency, std::int32_t offset, const Synthesizer& s) {
  if (s.reference <= 0) return 0;
  const std::int64_t ratio = (std::int64_t{frequency} + offset + s.reference / 2) / s.reference;
  const auto r = static_cast<std::uint32_t>(ratio);
  if (!s.dual_modulus) return r;
  return kNCount.put(r / kPrescaler) | kACount.put(r % kPrescaler);
}

}  // namespace radio
