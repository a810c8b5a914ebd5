// Channels: the 16-byte channel record and its check byte, on three levels. The channel store
// gives direct access to the records in an image; the channel table holds one decoded entry per
// channel (plain codes, flags with their positive meaning); the channel fields hold the channel
// currently shown or printed, in the units the operator sees (MHz, tenths, texts, Y/N).
//
// Every user follows one pattern: CH_creat decodes all records into the table and fills the
// fields from channel 1; single channels move between table and fields with CH_to_fld and
// CH_from_fld; an accepted editor writes the whole table back with CH_encode; reports only
// decode. The three objects live for one command and are released with the CH_free family.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/dialog.h"
#include "channels/ctcss.h"
#include "image/prom.h"
#include "radio/synthesizer.h"

namespace channels {

constexpr int kChannelRecordSize = 16;

// Direct access to the channel records and check bytes of one image.
struct ChannelStore {
  image::Prom* prom = nullptr;
  std::uint16_t base = 0;        // image address of channel 1's record
  std::uint16_t check_base = 0;  // image address of channel 1's check byte
  std::uint16_t byte_count = 0;  // 16 x number of channels
  std::uint8_t* records = nullptr;
  std::uint8_t* checks = nullptr;
};

enum class SignalingKind : std::uint16_t { Ctcss = 0, Dcs = 1 };

// Auxiliary signaling type codes: 0 "Type 1", 1 "Type 2", 2 "Type 3", 3 "None".
constexpr std::uint16_t kAuxNone = 3;

// One decoded channel record.
struct ChannelEntry {
  // One receive or transmit word: the squelch signaling half and the frequency half.
  struct Side {
    bool signaling_on = false;
    SignalingKind kind = SignalingKind::Ctcss;
    std::uint16_t code = 0;  // CTCSS: the 10-bit tone code; DCS: 1 = inverted polarity
    std::array<std::uint8_t, 3> dcs_digits{};  // DCS: the three octal digits, first first
    bool programmed = false;                   // the frequency is programmed
    std::uint32_t divide = 0;     // synthesizer divide value as stored (19 bits); 0 when not
    std::uint16_t check_sum = 0;  // the word's share of the check byte; set by CH_encode
    bool operator==(const Side&) const = default;
  };

  bool named = false;  // the name is not blank; recomputed from the name on encode
  std::uint16_t aux_type = kAuxNone;
  bool normal_power = true;
  bool scrambler = false;   // scrambler enabled
  char name[7] = "      ";  // six spaces when the channel has no name
  Side rx;                  // rx.programmed is also the channel-defined flag
  Side tx;
  bool burst_enabled = false;
  bool transpond_enabled = false;
  std::uint16_t duration_code = 0;  // 0..31: (code + 1) tenths of a second
  std::uint16_t divisor_code = 0;   // 0..255: tone = 625000 / (code + 1) tenths of a hertz
  bool operator==(const ChannelEntry&) const = default;
};

// Indexed by channel number - 1.
using ChannelTable = std::vector<ChannelEntry>;

// One channel as the operator sees it.
struct ChannelFields {
  struct Side {
    bool signaling_valid = false;  // signaling present and, for CTCSS, a tone of the table
    bool programmed = false;
    std::int32_t frequency = 0;        // 100 Hz units; 0 when not programmed
    std::string signaling_text;        // "CTCSS", "DCS" or "None"
    std::string signaling_shown;       // seven characters: "  123.0", "   -754", or spaces
    std::int32_t ctcss_frequency = 0;  // tenths of a hertz; 0 when no CTCSS tone
    std::int16_t dcs_code = 0;         // octal digits read as decimal, negative when inverted
    bool operator==(const Side&) const = default;
  };

  bool named = false;
  std::string name;      // six characters
  std::string aux_text;  // "Type 1", "Type 2", "Type 3" or "None"
  bool scrambler = false;
  std::string power_text;  // "Normal" or "Low"
  Side rx;
  Side tx;
  bool burst_enabled = false;
  bool transpond_enabled = false;
  bool tones_on = false;             // burst or transpond tone enabled
  std::int32_t burst_duration = 0;   // tenths of a second, 1..32
  std::int32_t burst_frequency = 0;  // tenths of a hertz, 6944..31250
  bool operator==(const ChannelFields&) const = default;
};

using ChannelStorePtr = std::unique_ptr<ChannelStore>;
using ChannelTablePtr = std::unique_ptr<ChannelTable>;
using ChannelFieldsPtr = std::unique_ptr<ChannelFields>;

// Makes the store over `count` records from `base` and check bytes from `check_base` of
// `image`, then the table and the fields; decodes every record and converts channel 1 into the
// fields with `band`. Every caller of the configuration image passes 0x0000, 0x1EBC and 320; the
// RX/TX test channel passes 0x00, 0x10 and 1. On failure nothing is left allocated, all three
// pointers are empty, and `dialog` has been told the message and trace line: "Not enough memory."
// with "CH_creat(0001)", "CH_creat_data(0001)" or "CH_creat_fld(0001)" for the step that failed.
bool CH_creat(image::Prom* image, std::uint16_t base, std::uint16_t check_base, int count,
              CtcssTable* ctcss, const radio::Band& band, ChannelStorePtr& store,
              ChannelTablePtr& table, ChannelFieldsPtr& fields, base::Dialog& dialog);
void CH_free(ChannelStorePtr& store);
void CH_free_data(ChannelTablePtr& table);
void CH_free_fld(ChannelFieldsPtr& fields);

// Records 1..count into entries 1..count. Every bit pattern decodes.
void CH_decode(ChannelTable& table, const ChannelStore& store, int count);
// Entries 1..count into records 1..count, with their check bytes and the entries' check sums.
void CH_encode(ChannelStore& store, ChannelTable& table, int count);

// One entry for display: frequencies from the divide values with the band's synthesizer and
// offsets (callers pass their workspace's radio::RD_band), tones from the CTCSS table.
void CH_to_fld(ChannelFields& fields, const ChannelEntry& entry, CtcssTable* ctcss,
               const radio::Band& band);
// Edited fields back into one entry, with the same band.
void CH_from_fld(ChannelEntry& entry, const ChannelFields& fields, CtcssTable* ctcss,
                 const radio::Band& band);

// A channel is defined when its receive frequency is programmed.
bool CH_defined(const ChannelEntry& entry);
// CH_defined of channel `number` (1..table size); false for any other number.
bool CH_defined_n(const ChannelTable& table, int number);

// Frequency (100 Hz units) of a divide value, and the divide value of a frequency, with the
// given synthesizer.
std::int32_t CH_freq(std::uint32_t divide, std::int32_t offset, const radio::Synthesizer& s);
std::uint32_t CH_divide(std::int32_t frequency, std::int32_t offset, const radio::Synthesizer& s);

}  // namespace channels
