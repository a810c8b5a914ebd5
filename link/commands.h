// The radio's records and the operations that send and receive them. The program sends
// records whose first type character is T; the radio answers only TA (with R1 records and an
// ending record of another type) and T7 (with R7 key reports). For every other record the
// CTS handshake is the only acknowledgement.
//
//   T0  opens a connection: 32 bytes of the identification block, or the model prefix
//   T1  writes radio memory (address: radio address; frames end on 32-byte boundaries)
//   T9  ends a run of T1 records
//   TA  asks for 1 to 255 bytes of radio memory from the radio address
//   T2  receive test on a channel (16 bytes)     T3  transmit test on a channel (16 bytes)
//   T4  unmute                                   T5  mute
//   T6  display character (address 1-12) or lamp code (address 0x0E, 0x0F)
//   T7  report key presses (R7, one key code each)
//   T8  tone pattern, bit-inverted, to tone port 2 or 3
//
// Radio address = image address + 0x8000.
#pragma once

#include <cstdint>

#include "image/prom.h"
#include "link/link.h"

namespace comm {

// A read reply that ended with more or fewer bytes than the TA asked for.
constexpr Status kReadWrongCount = 0x0502;

// The two characters every model number of the model table begins with: what T0 carries when
// the configuration has no valid model number.
constexpr char kModelPrefix[3] = "47";

constexpr int kIdentBytes = 32;  // what T0 carries of the identification block
constexpr int kTestChannelBytes = 16;
constexpr int kMaxReadRequest = 255;
constexpr int kDisplayPositions = 12;
constexpr std::uint16_t kLampRegister = 0x000F;
constexpr std::uint16_t kLampLatch = 0x000E;
constexpr std::uint16_t kTonePort = 0x0002;  // + (port select modulo 2)
constexpr int kKeyRelease = 31;
constexpr int kKeyPtt = 64;

// Starts a connection: LINK_begin, then T0 with the 32 identification bytes when given, else
// with the model prefix.
void RC1_init(Link* link, const std::uint8_t* identification, Status& status);
// Ends it: LINK_end. No record is sent; the status is always 0.
void RC1_term(Link* link, Status& status);

// T1 run of `count` image bytes from `image_address` to `radio_address`, then one T9.
// kPromBadAddress, with nothing sent, when the range lies outside the image.
void PR1_write_radio(const image::Prom* image, std::uint16_t image_address,
                     std::uint16_t radio_address, std::uint16_t count, Link* link, Status& status);
// TA requests of up to 255 bytes; the R1 bytes go into the image from `image_address` on,
// one after another (their address fields are not used). kReadWrongCount when a reply ends
// with another number of bytes than asked, and at once when its R1 records bring more bytes
// than asked, or more records than bytes asked (each carries at least one): bytes beyond
// those asked are never written, and R1 records without end end the read. A reply may take
// as long as it takes while each character comes within its time-out.
void PR1_read_radio(image::Prom* image, std::uint16_t image_address, std::uint16_t radio_address,
                    std::uint16_t count, Link* link, Status& status);

// T2 (mode 0, receive) or T3 (mode 1, transmit) with 16 channel bytes; other modes send
// nothing.
void RC1_test_mode(Link* link, int mode, const std::uint8_t* channel, Status& status);
// T5 (mode 0, mute) or T4 (mode 1, unmute); other modes send nothing.
void RC1_mute(Link* link, int mode, Status& status);
// T6 at the display position (1-12; above 12 goes to 0) with the character.
void RC1_display(Link* link, int position, std::uint8_t character, Status& status);
// T6 at the register with the code; when the register is 0x000F and hold_ticks > 0, waits
// that many ticks and sends the code again to 0x000E.
void RC1_lamp(Link* link, std::uint8_t code, std::uint16_t register_address, int hold_ticks,
              Status& status);
// T8 with the bit-inverted pattern to tone port 2 + (port_select modulo 2); when hold_ticks
// > 0, waits that many ticks and sends 0xFF (nothing selected) to the same port.
void RC1_tone(Link* link, std::uint8_t pattern, int port_select, int hold_ticks, Status& status);
void RC1_key_request(Link* link, Status& status);  // T7
// Receives one record: its key code when it is an R7 and the status is 0, else 0.
int RC1_read_key(Link* link, Status& status);
// The key's name as the key test shows it; "UNKNOWN" for codes without one.
const char* RC1_key_name(int code);

}  // namespace comm
