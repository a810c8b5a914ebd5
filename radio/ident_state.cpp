/*
 * Keeps one identification state and one image pointer for the whole run, in a single object
 * behind the functions here. Writers fill the values through the reference from RD_state and the
 * getters read that same object, so a newly applied model number shows in the next call.
 */
#include "radio/ident_state.h"

#include "image/address_map.h"

namespace radio {
namespace {

struct Holder {
  IdentState state;
  image::Prom* configuration = nullptr;
};

Holder& holder() {
  static Holder h;
  return h;
}

}  // namespace

IdentState& RD_state() {
  return holder().state;
}
void RD_attach_image(image::Prom* configuration) {
  holder().configuration = configuration;
}
void RD_reset() {
  // Assigns in place, so references and text pointers handed out earlier stay usable and read the
  // cleared values.
  holder() = Holder{};
}

bool RD_valid() {
  return holder().state.valid;
}
void RD_set_valid() {
  holder().state.valid = true;
}
void RD_clear_valid() {
  holder().state.valid = false;
}

const std::uint8_t* RD_block() {
  const Holder& h = holder();
  // The flag can be set while no image is attached, so the image is checked too before its address
  // is taken.
  if (!h.state.valid || !image::PROM_valid(h.configuration)) return nullptr;
  return image::PROM_ptr(h.configuration, image::kIdentBase);
}

std::int32_t RD_rx_offset() {
  return holder().state.rx_offset;
}
std::int32_t RD_tx_offset() {
  return holder().state.tx_offset;
}
std::uint32_t RD_reference() {
  return holder().state.reference;
}
bool RD_dual_modulus() {
  return holder().state.format == kDualModulusFormat;
}
bool RD_names() {
  return holder().state.names;
}
std::uint32_t RD_lower_limit() {
  return holder().state.lower_limit;
}
std::uint32_t RD_upper_limit() {
  return holder().state.upper_limit;
}
Band RD_band() {
  // The result is a copy: a Band taken earlier keeps its old values.
  const IdentState& s = holder().state;
  return {.synthesizer = {static_cast<std::int32_t>(s.reference), RD_dual_modulus()},
          .rx_offset = s.rx_offset,
          .tx_offset = s.tx_offset,
          .lower_limit = s.lower_limit,
          .upper_limit = s.upper_limit};
}
const char* RD_model() {
  return holder().state.model;
}
const char* RD_serial() {
  return holder().state.serial;
}
const char* RD_customer() {
  return holder().state.customer;
}
const char* RD_date() {
  return holder().state.date;
}

}  // namespace radio
