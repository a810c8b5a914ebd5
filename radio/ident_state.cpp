/*
 * Accessors over an identification state that the caller owns; no state is kept here. RD_band
 * builds its result anew on each call, so a band taken earlier does not follow a model number
 * applied later. The text getters point into the state itself and hold only while it lives.
 */
#include "radio/ident_state.h"

#include "image/address_map.h"

namespace radio {

bool RD_valid(const IdentState& s) {
  return s.valid;
}
void RD_set_valid(IdentState& s) {
  s.valid = true;
}
void RD_clear_valid(IdentState& s) {
  s.valid = false;
}

const std::uint8_t* RD_block(const IdentState& s, const image::Prom* configuration) {
  // The model-valid flag alone is not enough: the image must also be valid and hold the whole
  // block, otherwise the caller gets null.
  if (!s.valid || !image::PROM_valid(configuration) ||
      image::PROM_holds(configuration, image::kIdentBase, image::kIdentSize) != kOk)
    return nullptr;
  return image::PROM_ptr(configuration, image::kIdentBase);
}

std::int32_t RD_rx_offset(const IdentState& s) {
  return s.rx_offset;
}
std::int32_t RD_tx_offset(const IdentState& s) {
  return s.tx_offset;
}
std::uint32_t RD_reference(const IdentState& s) {
  return s.reference;
}
bool RD_dual_modulus(const IdentState& s) {
  return s.format == kDualModulusFormat;
}
bool RD_names(const IdentState& s) {
  return s.names;
}
std::uint32_t RD_lower_limit(const IdentState& s) {
  return s.lower_limit;
}
std::uint32_t RD_upper_limit(const IdentState& s) {
  return s.upper_limit;
}
Band RD_band(const IdentState& s) {
  // The cast is needed because brace initialization rejects narrowing from unsigned to signed.
  return {.synthesizer = {static_cast<std::int32_t>(s.reference), RD_dual_modulus(s)},
          .rx_offset = s.rx_offset,
          .tx_offset = s.tx_offset,
          .lower_limit = s.lower_limit,
          .upper_limit = s.upper_limit};
}
const char* RD_model(const IdentState& s) {
  return s.model;
}
const char* RD_serial(const IdentState& s) {
  return s.serial;
}
const char* RD_customer(const IdentState& s) {
  return s.customer;
}
const char* RD_date(const IdentState& s) {
  return s.date;
}

}  // namespace radio
