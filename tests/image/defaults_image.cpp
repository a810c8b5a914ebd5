// What data/arv.clr sets. Everything not named here stays erased (0xFF):
//
// - Channels 1-320: erased (no name, no frequencies, no signaling, no burst tones), each with
//   the check byte the channel codec writes for an erased channel (0xE6).
// - Groups 1-16 and the channel-list pool: erased (no names, no priority channels, every pool
//   entry free).
// - Identification: model number, offsets, reference, divide constants, band limits, serial
//   number, customer and date erased; entering a model number fills in everything that
//   follows from it.
// - Options: half duplex, detent channel knob, names shown; DCS polarities programmed as
//   normal; beeps "High Volume" except push-button feedback "Low Volume"; squelch tails
//   noise 100 ms, CTCSS 150 ms, DCS 186 ms (25 x 7.44 ms); standard front panel, no option
//   port; auxiliary keys disabled; scan and priority sampling on, scan hold while off hook
//   on, receive not muted until called, one-touch group select and one-button scan off,
//   squelch tones and codes permitted both ways.
#include "defaults_image.h"

#include <cstdint>

#include "image/address_map.h"

namespace defaults {
namespace {

// Offsets in the identification block.
struct OptionByte {
  std::uint16_t offset;
  std::uint8_t value;
};

constexpr OptionByte kOptions[] = {
    {0x1A, 0xFE},  // bits 7-3 set; not full duplex (bit 2), detent knob (bit 1), names (bit 0 = 0)
    {0x50, 0x1E},  // polarities programmed, both normal, bits 4-2 set, beep E high (2)
    {0x51, 0xAE},  // beeps A high (2), B high (2), C low (3), D high (2)
    {0x52, 20},    // noise squelch tail: 20 x 5 ms
    {0x53, 30},    // CTCSS squelch tail: 30 x 5 ms
    {0x54, 25},    // DCS squelch tail: 25 x 7.44 ms
    {0x56, 0xFF},  // panel "Standard", port "None"
    {0x57, 0x00},  // auxiliary keys 1-8 disabled
    {0x58, 0x58},  // sampling on (6), not muted (5), no one-touch (4 = 1), no one-button
                   // (3 = 1), scan hold (2 = 0), Permit Both (1-0 = 0)
};

// The check byte that makes the frequency halves of an erased channel sum to zero.
constexpr std::uint8_t erased_check() {
  const unsigned sum = 0x0F + 0xFF + 0xFF + 0x0F + 0xFF + 0xFF;
  return static_cast<std::uint8_t>(-sum);
}
static_assert(erased_check() == 0xE6);

void poke(image::Prom* p, std::uint16_t address, std::uint8_t value) {
  Status st = kOk;
  image::PROM_poke(p, value, address, st);
}

}  // namespace

void build_defaults(image::Prom* configuration) {
  image::PROM_fill(configuration);
  for (int n = 1; n <= image::kChannelCount; ++n) {
    poke(configuration, image::check_address(n), erased_check());
  }
  for (const OptionByte& o : kOptions) {
    poke(configuration, static_cast<std::uint16_t>(image::kIdentBase + o.offset), o.value);
  }
}

}  // namespace defaults
