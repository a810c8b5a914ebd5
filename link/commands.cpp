#include "link/commands.h"

#include <algorithm>
#include <cstring>

namespace comm {
namespace {

// Sends one record from the frame record.
void send_record(Link* link, char type2, std::uint16_t address, const std::uint8_t* data,
                 int length, Status& status) {
  if (!link || !link->frame) {
    status = kNotValid;
    return;
  }
  LinkFrame& f = *link->frame;
  f.type1 = 'T';
  f.type2 = type2;
  f.address = address;
  // Clamped before the narrowing: the length field has 8 bits and the copy below must fit the 32
  // data bytes.
  f.length = static_cast<std::uint8_t>(std::clamp(length, 0, kMaxData));
  if (f.length > 0 && data) std::memcpy(f.data, data, f.length);
  LINK_send_frame(link, status);
}

void send_byte(Link* link, char type2, std::uint16_t address, std::uint8_t value, Status& status) {
  send_record(link, type2, address, &value, 1, status);
}

bool in_image(const image::Prom* image, std::uint16_t address, std::uint16_t count) {
  // Added in 32 bits, so 0xFFFF + 2 counts as 0x10001 instead of wrapping to 1. A range ending
  // exactly at the image's size passes.
  return std::uint32_t{address} + count <= image->size;
}

}  // namespace

void RC1_init(Link* link, const std::uint8_t* identification, Status& status) {
  if (!link) {
    status = kNotValid;
    return;
  }
  if (link->observer) link->observer(LinkEvent::ConnectionOpening);
  // LINK_begin returns no status. On a closed port it does nothing, and the send below then
  // reports kLinkOpenFailed.
  LINK_begin(link);
  if (identification) {
    send_record(link, '0', 0x0000, identification, kIdentBytes, status);
  } else {
    send_record(link, '0', 0x0000, reinterpret_cast<const std::uint8_t*>(kModelPrefix), 2, status);
  }
}

void RC1_term(Link* link, Status& status) {
  status = kOk;
  if (!link) return;
  LINK_end(link);
  if (link->observer) link->observer(LinkEvent::ConnectionClosed);
}

void PR1_write_radio(const image::Prom* image, std::uint16_t image_address,
                     std::uint16_t radio_address, std::uint16_t count, Link* link, Status& status) {
  if (!image::PROM_valid(image)) {
    status = kNotValid;
    return;
  }
  // Checked before anything is sent, so a bad range never leaves the radio with part of a run.
  if (!in_image(image, image_address, count)) {
    status = image::kPromBadAddress;
    return;
  }
  LINK_send_block(link, true, 'T', '1', count, radio_address, image::PROM_ptr(image, image_address),
                  status);
  if (status != kOk) return;
  // Reached only when every T1 record went out. A count of 0 makes LINK_send_block send one empty
  // record, which is how this T9 gets out with no data.
  LINK_send_block(link, false, 'T', '9', 0, 0x0000, nullptr, status);
}

void PR1_read_radio(image::Prom* image, std::uint16_t image_address, std::uint16_t radio_address,
                    std::uint16_t count, Link* link, Status& status) {
  if (!image::PROM_valid(image)) {
    status = kNotValid;
    return;
  }
  status = kOk;
  while (count > 0) {
    const int wanted = std::min<int>(count, kMaxReadRequest);
    send_byte(link, 'A', radio_address, static_cast<std::uint8_t>(wanted), status);
    if (status != kOk) return;
    int received = 0;
    int records = 0;
    LINK_recv_frame(link, status);
    while (status == kOk && link->frame->type1 == 'R' && link->frame->type2 == '1') {
      const LinkFrame& f = *link->frame;
      // Only the bytes asked for reach the image, and a reply that runs long fails as soon as
      // it does: R1 records without end end here.
      const int take = std::min(wanted - received, int{f.length});
      if (take > 0) {
        image::PROM_write(image, f.data, static_cast<std::uint16_t>(image_address + received),
                          static_cast<std::uint16_t>(take), status);
        if (status != kOk) return;
      }
      received += f.length;
      if (received > wanted || ++records > wanted) {
        status = kReadWrongCount;
        return;
      }
      LINK_recv_frame(link, status);
    }
    if (status != kOk) return;
    if (received != wanted) {
      status = kReadWrongCount;
      return;
    }
    count = static_cast<std::uint16_t>(count - received);
    radio_address = static_cast<std::uint16_t>(radio_address + received);
    image_address = static_cast<std::uint16_t>(image_address + received);
  }
}

void RC1_test_mode(Link* link, int mode, const std::uint8_t* channel, Status& status) {
  status = kOk;
  // An unknown mode returns with kOk, so the status does not tell the caller that nothing was
  // sent.
  if (mode != 0 && mode != 1) return;
  send_record(link, mode == 0 ? '2' : '3', 0x0000, channel, kTestChannelBytes, status);
}

void RC1_mute(Link* link, int mode, Status& status) {
  status = kOk;
  if (mode != 0 && mode != 1) return;
  send_record(link, mode == 0 ? '5' : '4', 0x0000, nullptr, 0, status);
}

void RC1_display(Link* link, int position, std::uint8_t character, Status& status) {
  // Lamp codes use the same T6 record at addresses 0x0E and 0x0F; keeping positions at 12 or below
  // keeps characters away from them.
  if (position > kDisplayPositions || position < 0) position = 0;
  send_byte(link, '6', static_cast<std::uint16_t>(position), character, status);
}

void RC1_lamp(Link* link, std::uint8_t code, std::uint16_t register_address, int hold_ticks,
              Status& status) {
  send_byte(link, '6', register_address, code, status);
  if (status != kOk || hold_ticks <= 0 || register_address != kLampRegister) return;
  LINK_wait_ticks(link, hold_ticks);
  send_byte(link, '6', kLampLatch, code, status);
}

void RC1_tone(Link* link, std::uint8_t pattern, int port_select, int hold_ticks, Status& status) {
  // The remainder of a negative number can be negative in C++; adding 2 and reducing again gives 0
  // or 1. For -1: -1 + 2 = 1, so the port is 3.
  const auto address = static_cast<std::uint16_t>(kTonePort + ((port_select % 2) + 2) % 2);
  send_byte(link, '8', address, static_cast<std::uint8_t>(~pattern), status);
  if (status != kOk || hold_ticks <= 0) return;
  LINK_wait_ticks(link, hold_ticks);
  send_byte(link, '8', address, 0xFF, status);
}

void RC1_key_request(Link* link, Status& status) {
  send_record(link, '7', 0x0000, nullptr, 0, status);
}

int RC1_read_key(Link* link, Status& status) {
  if (LINK_recv_frame(link, status) != 0) return 0;
  const LinkFrame& f = *link->frame;
  if (f.type1 == 'R' && f.type2 == '7' && f.length > 0) return f.data[0];
  return 0;
}

const char* RC1_key_name(int code) {
  static const char* const kNames[32] = {
      "INVALID", "",        "",        "",     "",      "ZERO", "NINE", "EIGHT",
      "SEVEN",   "SIX",     "FIVE",    "FOUR", "THREE", "TWO",  "ONE",  "",
      "CHSW DN", "CHSW UP", "",        "",     "AUX4",  "PRI",  "SCAN", "MON",
      "AUX8",    "DEL/CLR", "ADD/ENT", "",     "FUNC",  "",     "",     "RELEASE",
  };
  if (code == kKeyPtt) return "PTT";
  // The range test has to stand before the table lookup. Code 64 lies outside the 32 entries,
  // which is why PTT is handled ahead of it.
  if (code < 0 || code > 31 || kNames[code][0] == '\0') return "UNKNOWN";
  return kNames[code];
}

}  // namespace comm
