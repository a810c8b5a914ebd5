// A serial device through POSIX termios: an on-board UART or a USB-serial adapter.
//
// The program alone drives DTR and RTS, so hardware flow control (CRTSCTS) stays off: USB
// adapters would otherwise raise RTS whenever they have room to receive. Transmission is
// gated here instead: while CTS flow control is on, a byte goes to the driver only when CTS
// reads high and the previous byte has left the line, so at most one byte is under way when
// the radio drops CTS, whatever the driver does.
//
// The device is opened exclusively (TIOCEXCL and a flock), and one without modem lines (a
// pseudo-terminal, a plain file) is refused.
#pragma once

#include <deque>
#include <string>

#include "port/serial_port.h"
#include "port/sys.h"

namespace port {

class TermiosPort final : public SerialPort {
 public:
  static constexpr std::size_t kTxCapacity = 256;
  // How often modem lines are read while a handshake step may be waiting on CTS.
  static constexpr std::chrono::milliseconds kLinePoll{2};
  // A byte that has not left after this long means the transmitter is not moving.
  static constexpr std::chrono::seconds kStuck{1};

  TermiosPort(std::string path, Sys& sys, Clock& clock);
  ~TermiosPort() override;
  TermiosPort(const TermiosPort&) = delete;
  TermiosPort& operator=(const TermiosPort&) = delete;

  bool open(unsigned baud, std::string& reason) override;
  void close() override;
  bool is_open() const override { return fd_ >= 0; }
  std::string device() const override { return path_; }

  void set_dtr(bool on) override;
  void set_rts(bool on) override;
  bool cts() override;
  void set_cts_flow(bool on) override { flow_ = on; }

  std::size_t write_some(std::span<const std::uint8_t> bytes) override;
  TxState tx_state() override;
  int take_byte() override;
  bool rx_empty() override;
  void purge(Direction d) override;
  bool take_line_error() override;
  void wait_event(Clock::time_point deadline) override;

  // What the open found out about the driver (for tests and diagnostics).
  bool has_line_status() const { return lsr_ok_; }
  bool has_error_counts() const { return icount_ok_; }
  bool lost() const { return lost_; }

 private:
  bool fail(std::string& reason, std::string text);
  std::string explain_open_error(int err);
  void pump();
  bool byte_has_left();
  void fill_rx();
  void decode(const std::uint8_t* bytes, long n);

  std::string path_;
  Sys& sys_;
  Clock& clock_;
  int fd_ = -1;
  Clock::duration char_time_{};
  bool flow_ = false;
  bool rts_ = false;
  bool cts_seen_high_ = false;
  bool lost_ = false;  // the device went away (hang-up, I/O error)

  bool lsr_ok_ = false;
  bool icount_ok_ = false;
  long icount_base_ = 0;
  bool marked_error_ = false;  // a PARMRK error marker was read
  int mark_state_ = 0;         // 0 plain, 1 after \377, 2 after \377 \0

  std::deque<std::uint8_t> tx_;
  bool in_flight_ = false;
  Clock::time_point handed_at_{};
  Clock::time_point last_queued_at_{};  // last seen in the driver's queue

  std::deque<std::uint8_t> rx_;
};

}  // namespace port
