// The radio identification state: the model number last applied to the configuration image,
// whether the model table knows it, and the synthesizer constants, band limits and texts that
// go with it. Written only by applying a model number and by the three flag operations.
#pragma once

#include <cstdint>

#include "image/prom.h"
#include "radio/synthesizer.h"

namespace radio {

struct IdentState {
  bool valid = false;  // the model number last applied was found in the model table
  char model[9] = {};
  char serial[17] = {};
  char customer[17] = {};
  char date[17] = {};
  std::int32_t rx_offset = 0;  // 100 Hz units
  std::int32_t tx_offset = 0;
  std::uint32_t reference = 0;    // channel step, 100 Hz units
  std::uint16_t format = 0;       // 1: dual-modulus (64/65 prescaler) divide values
  bool names = false;             // the control head shows channel and group names
  std::uint32_t lower_limit = 0;  // band limits, 100 Hz units
  std::uint32_t upper_limit = 0;
};

// The run's state. Applying a model number writes everything here except `valid`, which only
// RD_set_valid and RD_clear_valid change.
IdentState& RD_state();
// The configuration image whose identification block RD_block gives access to.
void RD_attach_image(image::Prom* configuration);
// Back to the start-up state (flag false, every value 0, no image).
void RD_reset();

bool RD_valid();
void RD_set_valid();
void RD_clear_valid();
// The identification block of the configuration image (32 bytes from 0x1880 are used by the
// connection procedure) while the model-valid flag is set; otherwise none.
const std::uint8_t* RD_block();
std::int32_t RD_rx_offset();
std::int32_t RD_tx_offset();
std::uint32_t RD_reference();
bool RD_dual_modulus();
bool RD_names();
std::uint32_t RD_lower_limit();
std::uint32_t RD_upper_limit();
// The synthesizer, offsets and band limits last applied, for the channel conversions.
Band RD_band();
const char* RD_model();
const char* RD_serial();
const char* RD_customer();
const char* RD_date();

}  // namespace radio
