// The identification and option block: 101 bytes at 0x1880 that describe the radio as a whole
// (model number, synthesizer constants, band limits, free texts, usage options). Three levels:
// the identification store gives direct access to the block; the identification record holds
// it decoded (flags with their positive meaning); the identification fields hold the items the
// forms show as texts or display units. The record's own texts and yes/no options are edited
// in the record directly.
//
// Applying the record's model number (RD_apply, RD_from_fld) refreshes an identification
// state (radio/ident_state.h) whose band the channel conversions are given and the reports read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/dialog.h"
#include "image/model_table.h"
#include "image/prom.h"
#include "radio/ident_state.h"

namespace radio {

constexpr int kBeeps = 5;                   // A to E
constexpr int kAuxKeys = 8;                 // keys 1 to 8
constexpr std::int32_t kOffsetNotSet = -1;  // FF FF FF FF
constexpr std::uint16_t kReferenceNotSet = 0xFFFF;

// Beep volume codes (two bits); the editor writes 0 for Silent.
constexpr std::uint8_t kBeepSilent = 0;  // 1 also reads as Silent
constexpr std::uint8_t kBeepHigh = 2;
constexpr std::uint8_t kBeepLow = 3;
// Panel configuration and option port type codes 0-3; any other code means Standard or None.
constexpr std::uint8_t kPanelStandard = 0xF;
constexpr std::uint8_t kPortNone = 0xF;
// Squelch tones and codes permission.
constexpr std::uint8_t kPermitBoth = 0;
constexpr std::uint8_t kPermitDecode = 1;
constexpr std::uint8_t kPermitEncode = 2;
constexpr std::uint8_t kDisableBoth = 3;

struct IdentStore {
  image::Prom* prom = nullptr;
  std::uint16_t base = 0;    // 0x1880
  std::uint16_t length = 0;  // 101
  std::uint8_t* bytes = nullptr;
};

// The block decoded.
struct IdentRecord {
  char model[9] = {};          // characters with bit 7 set read as spaces
  std::int32_t rx_offset = 0;  // 100 Hz units; + high-side, - low-side injection
  std::int32_t tx_offset = 0;
  std::uint16_t reference = 0;          // channel step, 100 Hz units; 0xFFFF = not set
  std::uint8_t format = 0;              // synthesizer format code 0-3; 1 = dual-modulus
  std::uint16_t reference_divider = 0;  // 14 bits: 128000 / reference
  std::uint16_t band_start_code = 0;    // lower band limit / 25.6 kHz
  std::uint16_t rx_centre_code = 0;     // 11 bits: band-centre divide value >> 8
  std::uint16_t tx_centre_code = 0;
  bool full_duplex = false;
  bool momentary_knob = false;
  bool no_names = false;    // control head without channel and group names
  char upper_band[5] = {};  // MHz, four digit characters
  char lower_band[5] = {};
  char serial[17] = {};
  char customer[17] = {};
  char date[17] = {};
  bool dcs_polarity_programmed = false;
  bool tx_dcs_inverted = false;
  bool rx_dcs_inverted = false;             // "Alternate Aspect Different?" on the option form
  std::array<std::uint8_t, kBeeps> beep{};  // A to E
  std::uint8_t noise_tail_code = 0;         // 5 ms units
  std::uint8_t ctcss_tail_code = 0;         // 5 ms units
  std::uint16_t dcs_tail_code = 0;          // 7.44 ms units (one byte in the block)
  std::uint8_t kept_55 = 0;                 // preserved as read
  std::uint8_t panel_config = 0;            // 0-3 Config 1-4, else Standard
  std::uint8_t port_type = 0;               // 0-3 Type 1-4, else None
  std::array<bool, kAuxKeys> aux_key{};     // enabled
  bool scan_sampling = false;
  bool mute_until_called = false;
  bool one_touch_group = false;
  bool one_button_priority = false;
  bool scan_hold = false;  // scan hold while the microphone is off hook
  std::uint8_t squelch_permission = 0;
  std::int32_t duplex_steps = 0;  // (tx offset - rx offset) / reference
  std::uint8_t kept_5f = 0;       // preserved as read
  bool operator==(const IdentRecord&) const = default;
};

// The items the forms show as texts or in display units.
struct IdentFields {
  std::string injection;       // "Low Side", "High Side", or nine spaces when the offset is not set
  std::int32_t reference = 0;  // 100 Hz units, shown as kHz with one decimal; 0 when not set
  std::array<std::string, kBeeps> beep_text;  // "Silent", "High Volume", "Low Volume"
  std::int16_t noise_tail = 0;                // milliseconds
  std::int16_t ctcss_tail = 0;                // milliseconds
  std::int32_t dcs_tail = 0;                  // hundredths of a millisecond
  std::string panel_text;                     // "Config 1".."Config 4" or "Standard"
  std::string port_text;                      // "Type 1".."Type 4" or "None"
  std::string permission_text;  // "Permit Both", "Permit Decode", "Permit Encode", "Disable Both"
  bool operator==(const IdentFields&) const = default;
};

using IdentStorePtr = std::unique_ptr<IdentStore>;
using IdentRecordPtr = std::unique_ptr<IdentRecord>;
using IdentFieldsPtr = std::unique_ptr<IdentFields>;

// Makes the store over the block of `image`, then the record, then the fields; decodes the
// block and converts the record to fields. On failure nothing is left allocated and `dialog`
// has been told "Not enough memory." with "RD_creat(0001)", "RD_creat_data(0001)" or
// "RD_creat_fld(0001)".
bool RD_creat(image::Prom* image, IdentStorePtr& store, IdentRecordPtr& record,
              IdentFieldsPtr& fields, base::Dialog& dialog);
void RD_free(IdentStorePtr& store);
void RD_free_data(IdentRecordPtr& record);
void RD_free_fld(IdentFieldsPtr& fields);

void RD_decode(IdentRecord& record, const IdentStore& store);
// Writes the block except bytes 0x1B, 0x5D-0x5E and 0x60-0x64, which keep their value.
void RD_encode(IdentStore& store, const IdentRecord& record);

void RD_to_fld(IdentFields& fields, const IdentRecord& record);
// The fields back into the record, then the model number re-applied: when it is (or was
// already) valid, the identification state is refreshed from the updated record. When the
// accepted injection side or reference differs from the record's and the model table knows the
// record's model number (one just entered, or one applied), the constants derived from them
// (reference divider, centre codes, duplex steps) are computed again from the model's band;
// for any other model number (an erased block, a radio's own unknown model) the decoded
// constants are kept.
void RD_from_fld(IdentState& state, IdentRecord& record, const IdentFields& fields,
                 image::ModelTable* models);

// Looks the record's model number up; sets the model-valid flag when found (never clears it);
// copies offsets, reference, format, names, band limits and texts into the identification
// state whether found or not.
void RD_apply(IdentState& state, const IdentRecord& record, image::ModelTable* models);

// The band a record's model number gives (its synthesizer, offsets and band limits), as
// applying it to a fresh identification state would: for decoding an image on its own.
Band band_of(const IdentRecord& record, image::ModelTable* models);

// Rebuilds the identification state from the configuration image after the image was replaced
// as a whole (Load, Clear, Upload): makes the identification data, clears the model-valid flag
// when asked, re-applies the image's model number (the flag is set again when the model table
// knows it) and releases the data. False when the data could not be made (`dialog` has been
// told).
bool RD_refresh(IdentState& state, image::Prom* configuration, image::ModelTable* models,
                bool clear_valid, base::Dialog& dialog);

// Fills the model-dependent items of the record from a model table row: offsets, reference,
// format, names (from the seventh character of the record's model number), band texts, receive
// DCS polarity, and the constants derived from them.
void RD_from_model(IdentRecord& record, const image::ModelRow& row);

}  // namespace radio
