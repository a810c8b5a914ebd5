// Where each kind of record lives in the 8 KB configuration image. The codecs take their
// ranges from here; nothing else in the program hard-codes an image address.
#pragma once

#include <cstdint>

namespace image {

constexpr std::uint16_t kImageSize = 0x2000;  // the configuration image
constexpr std::uint8_t kImageFill = 0xFF;
constexpr std::uint16_t kRadioBase = 0x8000;  // radio address = image address + 0x8000

constexpr std::uint16_t kChannelBase = 0x0000;  // channel N (1..320) at 16 x (N - 1)
constexpr std::uint16_t kChannelSize = 16;
constexpr int kChannelCount = 320;

constexpr std::uint16_t kGroupBase = 0x1400;  // group N (1..16) at 0x1400 + 32 x (N - 1)
constexpr std::uint16_t kGroupSize = 32;
constexpr int kGroupCount = 16;

constexpr std::uint16_t kPoolBase = 0x1600;  // channel-list pool shared by all groups
constexpr int kPoolEntries = 320;
constexpr std::uint16_t kPoolSize = 2 * kPoolEntries;

constexpr std::uint16_t kIdentBase = 0x1880;     // identification and option parameters
constexpr std::uint16_t kIdentSize = 101;        // 0x1880-0x18E4
constexpr std::uint16_t kModelSize = 8;          // the model number: the block's first 8 bytes
constexpr std::uint16_t kIdentConnectSize = 32;  // what the connection record carries
// The block's free texts: serial number, customer, date and time, 16 bytes each in that order.
constexpr std::uint16_t kIdentTextsBase = kIdentBase + 0x20;  // 0x18A0
constexpr std::uint16_t kIdentTextsSize = 3 * 16;

constexpr std::uint16_t kSpareBase = 0x18E5;  // 0x18E5-0x1EBB: kept as loaded, never edited
constexpr std::uint16_t kSpareSize = 0x1EBC - 0x18E5;

constexpr std::uint16_t kCheckBase = 0x1EBC;  // check byte of channel N at 0x1EBC + N - 1
constexpr std::uint16_t kCheckSize = kChannelCount;

constexpr std::uint16_t kTailBase = 0x1FFC;  // 0x1FFC-0x1FFF: never edited
constexpr std::uint16_t kTailSize = 4;

constexpr std::uint16_t channel_address(int n) {
  return static_cast<std::uint16_t>(kChannelBase + kChannelSize * (n - 1));
}
constexpr std::uint16_t group_address(int n) {
  return static_cast<std::uint16_t>(kGroupBase + kGroupSize * (n - 1));
}
constexpr std::uint16_t check_address(int n) {
  return static_cast<std::uint16_t>(kCheckBase + n - 1);
}

static_assert(channel_address(kChannelCount + 1) == kGroupBase);
static_assert(group_address(kGroupCount + 1) == kPoolBase);
static_assert(kPoolBase + kPoolSize == kIdentBase);
static_assert(kIdentBase + kIdentSize == kSpareBase);
static_assert(check_address(kChannelCount + 1) == kTailBase);
static_assert(kTailBase + kTailSize == kImageSize);

// The other images the program keeps.
constexpr std::uint16_t kRxTxSize = 0x20;       // RX/TX test channel, fill 0xFF
constexpr std::uint16_t kSettingsSize = 0x100;  // settings image, fill 0x00
constexpr std::uint8_t kManualFill = 0x0F;      // manual edit copy

}  // namespace image
