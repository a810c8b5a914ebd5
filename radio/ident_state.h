// The radio identification state: the model number last applied to a configuration image,
// whether the model table knows it, and the synthesizer constants, band limits and texts that
// go with it. A value: each workspace holds its own (link/workspace.h). Written only by
// applying a model number and by the three flag operations.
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

// Applying a model number writes everything in the state except `valid`, which only
// RD_set_valid and RD_clear_valid change. A fresh IdentState{} is the start-up state.
bool RD_valid(const IdentState& s);
void RD_set_valid(IdentState& s);
void RD_clear_valid(IdentState& s);
// The identification block of `configuration` (32 bytes from 0x1880 are used by the
// connection procedure) while the model-valid flag is set; otherwise none.
const std::uint8_t* RD_block(const IdentState& s, const image::Prom* configuration);
std::int32_t RD_rx_offset(const IdentState& s);
std::int32_t RD_tx_offset(const IdentState& s);
std::uint32_t RD_reference(const IdentState& s);
bool RD_dual_modulus(const IdentState& s);
bool RD_names(const IdentState& s);
std::uint32_t RD_lower_limit(const IdentState& s);
std::uint32_t RD_upper_limit(const IdentState& s);
// The synthesizer, offsets and band limits last applied, for the channel conversions.
Band RD_band(const IdentState& s);
const char* RD_model(const IdentState& s);
const char* RD_serial(const IdentState& s);
const char* RD_customer(const IdentState& s);
const char* RD_date(const IdentState& s);

}  // namespace radio
