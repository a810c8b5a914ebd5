// The serial link to the radio: line settings, DTR and RTS, the RTS/CTS handshake of every
// frame, the text form of a frame, and the time-outs. The link shows no messages: every
// failure is a status code, and the caller regains control on every path.
//
// A frame on the wire is two type characters followed by upper-case hexadecimal fields laid
// out as in an S-record: count (length + 3), address (high byte first), the data bytes, and a
// checksum that is the one's complement of the low byte of the sum of every byte after the
// type characters; then CR LF. "T7030000FC\r\n" is the data-less T7 at address 0x0000.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/status.h"
#include "port/clock.h"
#include "port/com_ports.h"
#include "port/registry.h"
#include "port/serial_port.h"

namespace comm {

constexpr Status kLinkRxError = 0x0101;      // overrun, parity, framing or break on receive
constexpr Status kLinkRxTimeout = 0x0102;    // no character within the character time-out
constexpr Status kLinkBadChecksum = 0x0103;  // a received frame failed the checksum test
constexpr Status kLinkTxTimeout = 0x0104;    // the transmit buffer took no character in time
constexpr Status kLinkNoCts = 0x0105;        // CTS did not rise, or held the frame too long
constexpr Status kLinkCtsStuck = 0x0106;     // CTS did not drop after the frame
constexpr Status kLinkOpenFailed = 0x0107;   // the serial port could not be opened (or is not)
constexpr Status kLinkNoise = 0x0108;        // characters that are no frame kept coming instead
// A transfer the user stops ends as one whose radio has gone quiet: every wait of the link
// gives up at once with this status, and the command reports it as any failure at that point.
constexpr Status kLinkStopped = kLinkRxTimeout;

constexpr std::uint16_t kBaud = 2400;
constexpr int kMaxData = 32;                       // data bytes in one frame
constexpr int kMaxFrameChars = 12 + 2 * kMaxData;  // 76
constexpr int kEndTicks = 4;                       // LINK_end's wait, about 0.2 s
// Characters that are no part of a frame (anything but a hexadecimal digit where the digits of
// a field belong) one received frame may hold: twice the longest frame. A radio may put a
// blank between fields; a line that babbles instead of answering ends with kLinkNoise.
constexpr int kNoiseLimit = 2 * kMaxFrameChars;

struct LinkFrame {
  char type1 = 0;
  char type2 = 0;
  std::uint8_t length = 0;  // data bytes, 0 to 32
  std::uint16_t address = 0;
  std::uint8_t data[kMaxData] = {};
  std::uint8_t checksum = 0;  // as received; not used when sending
};

// What the link tells whoever watches it (the screen's COMM indicator, for one).
enum class LinkEvent {
  ConnectionOpening,  // RC1_init is about to start a connection
  ConnectionClosed,   // RC1_term has ended it
  FrameSent,          // LINK_send_frame finished (with any status)
  FrameReceived,      // LINK_recv_frame finished (with any status)
  StillWaiting,       // a wait under the character time-out has gone another second unanswered
};

// Makes the backend for a port target; the link opens it. The program's start-up chooses the
// backends (it adds the simulated radio); tests cable a link to a port of their own.
using PortOpener = port::Opener;

struct Link {
  std::uint16_t port_number = 0;  // 0 = COM1
  std::uint16_t baud = 0;
  std::unique_ptr<LinkFrame> frame;        // the one frame record, reused for every frame
  std::unique_ptr<port::SerialPort> port;  // present while the port is open
  port::Clock* clock = nullptr;            // time-outs and tick waits
  PortOpener opener;                       // default: default_port_opener
  std::function<void(LinkEvent)> observer;
  Status frame_status = kOk;  // how the frame an observer is told of ended
  // Set to stop what the link is doing (a transfer the user stops): the frame being sent is
  // abandoned and every send and receive fails with kLinkStopped until the next LINK_begin.
  bool stopped = false;
  // How many more characters that are no frame LINK_get_hex may skip before it fails with
  // kLinkNoise: LINK_recv_frame allows kNoiseLimit a frame; negative: no limit.
  int noise_left = -1;
  std::string device;       // what the last LINK_open tried to open
  std::string open_reason;  // why it failed: names the device ("... does not exist")
  // comm_ready: the port was made ready at start-up, after Setup or by the command line's
  // own opening (link/port_setup.h); every radio command tests it before it touches the link.
  bool ready = false;
};
using LinkPtr = std::unique_ptr<Link>;

// The backend LINK_open uses unless told otherwise: the termios device of the target. A target
// without a device gives a port that fails to open, saying why; it has nothing for the
// simulated radio ("COMn cannot be attached").
std::unique_ptr<port::SerialPort> default_port_opener(const port::PortTarget& target,
                                                      port::Clock& clock);

// Allocates the link and its frame record, all fields zero, on the real clock.
LinkPtr LINK_create(Status& status);
void LINK_destroy(LinkPtr& link);
// Closes any port still open, records port and baud, and opens COM (port_number + 1) with
// DTR and RTS off. kLinkOpenFailed on failure, with link->open_reason saying why.
void LINK_open(Link* link, std::uint16_t port_number, std::uint16_t baud, Status& status);
// The same for a port target given as it is (a device path, the simulated radio) rather than
// by COM number; port_number is recorded as given.
void LINK_open_target(Link* link, const port::PortTarget& target, std::uint16_t port_number,
                      std::uint16_t baud, Status& status);
void LINK_close(Link* link);
bool LINK_is_open(const Link* link);

void LINK_begin(Link* link);  // buffers emptied, CTS flow control on, DTR on
void LINK_end(Link* link);    // DTR off, RTS off, then four ticks

void LINK_send_frame(Link* link, Status& status);
// 0, or -1 when the status is not 0. Each character has its own time-out, and the frame may
// skip at most kNoiseLimit characters that are no part of it; nothing else bounds it.
int LINK_recv_frame(Link* link, Status& status);
void LINK_send_block(Link* link, bool align, char type1, char type2, std::uint16_t count,
                     std::uint16_t address, const std::uint8_t* data, Status& status);
bool LINK_rx_empty(Link* link);

// Waits for n changes of the 18.2 Hz tick count.
void LINK_wait_ticks(Link* link, int n);
// Waits up to `limit` for a received character (or anything else on the port); for polling
// loops that must also watch the keyboard, such as the key test.
void LINK_wait_event(Link* link, port::Clock::duration limit);

// The building blocks of frames, for the command layer and tests.
int LINK_getc(Link* link, Status& status);
unsigned LINK_get_hex(Link* link, int n, Status& status);
void LINK_puts(Link* link, const char* text, Status& status);

}  // namespace comm
