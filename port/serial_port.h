// What the link needs of a serial port, and no more. Backends never sleep on their own: the
// link waits in wait_event, which returns when something may have changed (a byte arrived, a
// modem line or the transmitter may have moved on) or at the deadline, whichever comes first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "port/clock.h"

namespace port {

enum class TxState {
  Empty,    // nothing left to send, the last character has left the line
  Sending,  // characters are leaving
  Held,     // characters wait but do not leave (CTS low while CTS flow control is on)
};

enum class Direction { Rx, Tx, Both };

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Opens at `baud`, 8 data bits, no parity, 1 stop bit, no software flow control, with DTR
  // and RTS off. On failure the port stays closed and `reason` names the device and says why.
  virtual bool open(unsigned baud, std::string& reason) = 0;
  // DTR and RTS off, then releases the device. Does nothing when not open.
  virtual void close() = 0;
  virtual bool is_open() const = 0;
  // The device this port drives, as the user would name it.
  virtual std::string device() const = 0;

  virtual void set_dtr(bool on) = 0;
  virtual void set_rts(bool on) = 0;
  virtual bool cts() = 0;  // the live state of the line
  // While on, transmission pauses whenever CTS is low.
  virtual void set_cts_flow(bool on) = 0;

  // Queues as many bytes as the transmit buffer takes; never blocks.
  virtual std::size_t write_some(std::span<const std::uint8_t> bytes) = 0;
  virtual TxState tx_state() = 0;
  // A received byte, or -1 when none is waiting; never blocks.
  virtual int take_byte() = 0;
  virtual bool rx_empty() = 0;
  virtual void purge(Direction d) = 0;
  // True once for every receive error (overrun, parity, framing, break) since the last call.
  virtual bool take_line_error() = 0;

  // Received bytes already waiting when the wait begins do not end it: a wait for CTS or
  // for the transmitter would otherwise wake at once, again and again.
  virtual void wait_event(Clock::time_point deadline) = 0;

  // What has gone wrong with the port since it opened that the link's status cannot say (a
  // network server that closed the connection), in words; empty when nothing has.
  virtual std::string trouble() const { return {}; }
};

}  // namespace port
