/*
 * Frames are exchanged with the radio over one serial port, in loops that test their condition,
 * then the time-out, then wait on the port. Sending raises RTS, waits for CTS, writes the shared
 * frame record as text, lets the buffer drain and expects CTS to fall. Receiving fills that same
 * record, so a reply overwrites the frame sent before it. A port has to be opened first;
 * LINK_begin then clears old input and the stopped flag before frames pass, and LINK_end lowers
 * the lines but leaves the port open.
 */
#include "link/link.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <span>

#include "base/text.h"
#include "port/registry.h"

namespace comm {
namespace {

using port::CharTimeout;
using port::Clock;
using port::TxState;

Clock& clock_of(Link* link) {
  return link->clock ? *link->clock : port::real_clock();
}

void notify(Link* link, LinkEvent e) {
  if (link->observer) link->observer(e);
}

// Waits on the port until `deadline`, a second at a time: each second that passes with
// nothing arriving tells the observer, so that a progress display stays alive through a
// time-out of several seconds.
void wait_port(Link* link, Clock::time_point deadline) {
  Clock& clock = clock_of(link);
  const Clock::time_point slice_end = clock.now() + std::chrono::seconds(1);
  // A deadline at most a second away gets a single wait and no StillWaiting event. Either way the
  // function may return early, so callers loop and test their own condition again.
  if (deadline <= slice_end) {
    link->port->wait_event(deadline);
    return;
  }
  link->port->wait_event(slice_end);
  // The clock tells a silent second from a wait cut short by something happening on the port.
  if (clock.now() >= slice_end) notify(link, LinkEvent::StillWaiting);
}

// RTS off and the transmit buffer emptied: a partly queued frame is discarded.
void abandon_frame(Link* link) {
  link->port->set_rts(false);
  link->port->purge(port::Direction::Tx);
}

// Waits, under the character time-out, for CTS to read `level`.
bool wait_for_cts(Link* link, bool level) {
  Clock& clock = clock_of(link);
  const CharTimeout timeout(clock);
  // CTS is read before the time-out is tested, so a level reached right at the deadline still
  // counts.
  while (link->port->cts() != level) {
    if (timeout.expired() || link->stopped) return false;
    wait_port(link, timeout.deadline());
  }
  return true;
}

// Step 4 of sending a frame: the frame has to leave the transmit buffer. While characters
// leave, there is no limit; while CTS holds them, the character time-out runs.
bool wait_until_sent(Link* link) {
  Clock& clock = clock_of(link);
  std::optional<CharTimeout> held;
  for (;;) {
    if (link->stopped) return false;
    const TxState s = link->port->tx_state();
    if (s == TxState::Empty) return true;
    if (s == TxState::Sending) {
      // Progress drops the running time-out, so a later hold by CTS starts with a full one.
      held.reset();
      link->port->wait_event(Clock::time_point::max());
      continue;
    }
    if (!held) {
      held.emplace(clock);
    } else if (held->expired()) {
      return false;
    }
    wait_port(link, held->deadline());
  }
}

void put_hex2(Link* link, unsigned value, Status& status) {
  // Room for two digits and the terminator; the mask below keeps the value to one byte, so the
  // text always fits.
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  LINK_puts(link, text, status);
}

}  // namespace

std::unique_ptr<port::SerialPort> default_port_opener(const port::PortTarget& target,
                                                      port::Clock& clock) {
  return port::open_device(target, clock);
}

LinkPtr LINK_create(Status& status) {
  LinkPtr link(new (std::nothrow) Link);
  if (!link) {
    status = kNoMemory;
    return nullptr;
  }
  link->frame.reset(new (std::nothrow) LinkFrame);
  if (!link->frame) {
    status = kNoMemory;
    return nullptr;
  }
  link->clock = &port::real_clock();
  link->opener = default_port_opener;
  status = kOk;
  return link;
}

void LINK_destroy(LinkPtr& link) {
  if (!link) return;
  LINK_close(link.get());
  link.reset();
}

void LINK_open(Link* link, std::uint16_t port_number, std::uint16_t baud, Status& status) {
  LINK_open_target(link, port::resolve_com(port_number + 1), port_number, baud, status);
}

void LINK_open_target(Link* link, const port::PortTarget& target, std::uint16_t port_number,
                      std::uint16_t baud, Status& status) {
  // Failure is set first, so every early return below reports it. The status becomes kOk only
  // after the opened port has moved into the link; a port that fails to open is destroyed with the
  // local pointer and link->port stays empty.
  status = kLinkOpenFailed;
  if (!link) return;
  LINK_close(link);
  link->port_number = port_number;
  link->baud = baud;
  link->open_reason.clear();
  link->device = target.simulated() ? port::kSimScheme : target.device;
  std::unique_ptr<port::SerialPort> p =
      link->opener ? link->opener(target, clock_of(link)) : nullptr;
  if (!p) {
    link->open_reason = "COM" + std::to_string(target.com) + " cannot be attached";
    return;
  }
  std::string reason;
  if (!p->open(baud, reason)) {
    // A default device that is not there: say how to choose another.
    if (!target.from_environment && !target.device.empty() &&
        (reason.ends_with("does not exist") || reason.ends_with("hardware behind it"))) {
      reason += "; set " + target.variable + " to choose another";
    }
    link->open_reason = reason;
    return;
  }
  link->port = std::move(p);
  status = kOk;
}

void LINK_close(Link* link) {
  // Without a port there is nothing to do, so closing twice is harmless, and LINK_open_target can
  // call this unconditionally.
  if (!link || !link->port) return;
  link->port->set_dtr(false);
  link->port->set_rts(false);
  link->port->close();
  link->port.reset();
}

bool LINK_is_open(const Link* link) {
  return link && link->port && link->port->is_open();
}

void LINK_begin(Link* link) {
  if (!LINK_is_open(link)) return;
  link->port->purge(port::Direction::Both);
  // A receive error from before the connection (a radio powering up, a cable plugged in)
  // belongs to characters just thrown away: it must not fail the first reply.
  link->port->take_line_error();
  link->port->set_cts_flow(true);
  link->port->set_dtr(true);
  link->stopped = false;
}

void LINK_end(Link* link) {
  if (!LINK_is_open(link)) return;
  link->port->set_dtr(false);
  link->port->set_rts(false);
  link->port->set_cts_flow(false);
  link->stopped = false;
  LINK_wait_ticks(link, kEndTicks);
}

void LINK_wait_ticks(Link* link, int n) {
  if (!link || n <= 0) return;
  Clock& clock = clock_of(link);
  // The target is a tick number, not a duration. With n = 4 in the middle of tick 100, the wait
  // ends at the start of tick 104, so it lasts more than three tick periods and at most four.
  const std::uint64_t target = port::ticks(clock.now()) + static_cast<std::uint64_t>(n);
  const Clock::time_point until = port::tick_start(target);
  // Activity on the port can end a wait early, so the loop goes back to waiting until the tick has
  // really come.
  while (clock.now() < until) {
    if (LINK_is_open(link)) {
      link->port->wait_event(until);
    } else {
      clock.sleep_until(until);
    }
  }
}

void LINK_wait_event(Link* link, Clock::duration limit) {
  if (!link) return;
  Clock& clock = clock_of(link);
  const Clock::time_point until = clock.now() + limit;
  if (!LINK_is_open(link)) {
    clock.sleep_until(until);
    return;
  }
  // When a character is already buffered, the function returns at once rather than waiting for
  // another event.
  if (link->port->rx_empty()) link->port->wait_event(until);
}

bool LINK_rx_empty(Link* link) {
  return !LINK_is_open(link) || link->port->rx_empty();
}

int LINK_getc(Link* link, Status& status) {
  if (!LINK_is_open(link)) {
    status = kLinkOpenFailed;
    return -1;
  }
  port::SerialPort& p = *link->port;
  Clock& clock = clock_of(link);
  std::optional<CharTimeout> timeout;
  for (;;) {
    if (link->stopped) {
      status = kLinkStopped;
      return -1;
    }
    const int c = p.take_byte();
    // The error is tested after the byte is taken but before it is returned: a character that
    // arrived with a line error is dropped along with everything still in the receive buffer.
    if (p.take_line_error()) {
      p.purge(port::Direction::Rx);
      status = kLinkRxError;
      return -1;
    }
    if (c >= 0) {
      status = kOk;
      return c;
    }
    // The time-out starts only once a read has found nothing, and it is tested only after another
    // read, so a character that arrives just at the deadline is still returned.
    if (!timeout) {
      timeout.emplace(clock);
    } else if (timeout->expired()) {
      status = kLinkRxTimeout;
      return -1;
    }
    wait_port(link, timeout->deadline());
  }
}

unsigned LINK_get_hex(Link* link, int n, Status& status) {
  // Five digits make at most 20 bits, which fit the result. With n at 0 or below nothing is read,
  // and the value is 0 with kOk.
  n = std::clamp(n, 0, 5);
  unsigned value = 0;
  status = kOk;
  for (int i = 0; i < n; ++i) {
    int digit = -1;
    for (;;) {
      const int c = LINK_getc(link, status);
      if (status != kOk) return 0;
      digit = base::hex_value(c);
      if (digit >= 0) break;
      // The allowance is shared by all the fields of a frame. With kNoiseLimit at 152, the 152nd
      // stray character is still skipped and the 153rd fails; a negative count neither fails nor
      // changes.
      if (link->noise_left == 0) {
        status = kLinkNoise;
        return 0;
      }
      if (link->noise_left > 0) --link->noise_left;
    }
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

int LINK_recv_frame(Link* link, Status& status) {
  if (!link || !link->frame) {
    status = kNotValid;
    return -1;
  }
  LinkFrame& f = *link->frame;
  link->noise_left = kNoiseLimit;
  // Every exit after this point goes through `done`, which lifts the noise limit again for direct
  // calls of LINK_get_hex and stores frame_status before the observer is told, so that the
  // observer can read it.
  const auto done = [&](Status st) {
    link->noise_left = -1;
    status = st;
    link->frame_status = st;
    notify(link, LinkEvent::FrameReceived);
    return st == kOk ? 0 : -1;
  };
  int c = LINK_getc(link, status);
  if (status != kOk) return done(status);
  f.type1 = static_cast<char>(c);
  c = LINK_getc(link, status);
  if (status != kOk) return done(status);
  f.type2 = static_cast<char>(c);

  const unsigned count = LINK_get_hex(link, 2, status);
  if (status != kOk) return done(status);
  unsigned sum = count;
  // The count includes two address bytes and the checksum: 0x23 gives 32 data bytes. A count below
  // 3 wraps round, 2 giving 255, and like any length above 32 it becomes 0, which keeps the data
  // loop inside the array.
  f.length = static_cast<std::uint8_t>((count - 3) & 0xFF);
  if (f.length > kMaxData) f.length = 0;

  const unsigned high = LINK_get_hex(link, 2, status);
  if (status != kOk) return done(status);
  const unsigned low = LINK_get_hex(link, 2, status);
  if (status != kOk) return done(status);
  sum += high + low;
  f.address = static_cast<std::uint16_t>(high << 8 | low);

  for (int i = 0; i < f.length; ++i) {
    const unsigned b = LINK_get_hex(link, 2, status);
    if (status != kOk) return done(status);
    f.data[i] = static_cast<std::uint8_t>(b);
    sum += b;
  }
  f.checksum = static_cast<std::uint8_t>(LINK_get_hex(link, 2, status));
  if (status != kOk) return done(status);
  for (int i = 0; i < 2; ++i) {  // the CR LF ending, whatever it holds
    // LINK_getc is used because LINK_get_hex would skip CR and LF as noise and wait for digits.
    LINK_getc(link, status);
    if (status != kOk) return done(status);
  }
  // For T7030000FC the sum is 0x03 and the checksum 0xFC, which add up to 0xFF. The record is
  // already filled when this test fails, so callers must go by the status before using it.
  return done(((sum + f.checksum) & 0xFF) == 0xFF ? kOk : kLinkBadChecksum);
}

void LINK_puts(Link* link, const char* text, Status& status) {
  if (!LINK_is_open(link)) {
    status = kLinkOpenFailed;
    return;
  }
  status = kOk;
  auto rest = std::span(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
  std::optional<CharTimeout> timeout;
  while (!rest.empty()) {
    if (link->stopped) {
      abandon_frame(link);
      status = kLinkStopped;
      return;
    }
    // The port may take only part of the text; the span then moves past that part and the loop
    // offers the rest.
    const std::size_t taken = link->port->write_some(rest);
    if (taken > 0) {
      rest = rest.subspan(taken);
      timeout.reset();  // each character has its own time-out
      continue;
    }
    if (!timeout) {
      timeout.emplace(clock_of(link));
    } else if (timeout->expired()) {
      abandon_frame(link);
      status = kLinkTxTimeout;
      return;
    }
    wait_port(link, timeout->deadline());
  }
}

void LINK_send_frame(Link* link, Status& status) {
  if (!link || !link->frame) {
    status = kNotValid;
    return;
  }
  if (!LINK_is_open(link)) {
    status = kLinkOpenFailed;
    return;
  }
  const auto done = [&](Status st) {
    // wait_for_cts and wait_until_sent return false for a stop as well as for a time-out, so a CTS
    // status is replaced here when the user stopped the transfer.
    if (st != kOk && link->stopped) st = kLinkStopped;
    status = st;
    link->frame_status = st;
    notify(link, LinkEvent::FrameSent);
  };
  if (link->stopped) return done(kLinkStopped);
  LinkFrame& f = *link->frame;
  // A length above 32 is cut for this frame, in the count field as well as the data, while the
  // record keeps its value.
  const int length = std::min<int>(f.length, kMaxData);

  link->port->set_rts(true);
  if (!wait_for_cts(link, true)) {
    abandon_frame(link);
    return done(kLinkNoCts);
  }
  const char types[3] = {f.type1, f.type2, '\0'};
  LINK_puts(link, types, status);
  if (status != kOk) return done(status);
  char head[7];
  std::snprintf(head, sizeof head, "%02X%04X", static_cast<unsigned>(length + 3),
                static_cast<unsigned>(f.address));
  LINK_puts(link, head, status);
  if (status != kOk) return done(status);
  unsigned sum = static_cast<unsigned>(length + 3) + (f.address >> 8) + (f.address & 0xFF);
  for (int i = 0; i < length; ++i) {
    put_hex2(link, f.data[i], status);
    if (status != kOk) return done(status);
    sum += f.data[i];
  }
  // One data byte 0x41 at address 0x0001 gives 0x04 + 0x00 + 0x01 + 0x41 = 0x46, so the checksum
  // sent is 0xB9.
  put_hex2(link, ~sum & 0xFF, status);
  if (status != kOk) return done(status);
  LINK_puts(link, "\r\n", status);
  if (status != kOk) return done(status);

  if (!wait_until_sent(link)) {
    abandon_frame(link);
    return done(kLinkNoCts);
  }
  // RTS drops only after the transmit buffer has emptied, and the frame counts as sent only when
  // CTS has followed it down.
  link->port->set_rts(false);
  done(wait_for_cts(link, false) ? kOk : kLinkCtsStuck);
}

void LINK_send_block(Link* link, bool align, char type1, char type2, std::uint16_t count,
                     std::uint16_t address, const std::uint8_t* data, Status& status) {
  if (!link || !link->frame) {
    status = kNotValid;
    return;
  }
  LinkFrame& f = *link->frame;
  // The body runs once even for a count of 0, which sends a single frame without data; `data` is
  // not read then. A failure ends the run at once, with the earlier frames already sent.
  do {
    // Aligned, the first frame only reaches the next 32-byte boundary: 100 bytes from 0x8010 go
    // out as 16, 32, 32 and 20.
    const int chunk = align ? kMaxData - address % kMaxData : kMaxData;
    const int length = std::min<int>(chunk, count);
    f.type1 = type1;
    f.type2 = type2;
    f.length = static_cast<std::uint8_t>(length);
    f.address = address;
    if (length > 0) std::memcpy(f.data, data, static_cast<std::size_t>(length));
    LINK_send_frame(link, status);
    if (status != kOk) return;
    data += length;
    address = static_cast<std::uint16_t>(address + length);
    count = static_cast<std::uint16_t>(count - length);
  } while (count > 0);
}

}  // namespace comm
