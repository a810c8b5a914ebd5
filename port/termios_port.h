// A serial device through POSIX termios: an on-board UART or a USB-serial adapter.
//
// The program alone drives DTR and RTS, so hardware flow control (CRTSCTS) stays off: USB
// adapters would otherwise raise RTS whenever they have room to receive. Transmission is
// gated here instead: while CTS flow control is on, a byte goes to the driver only when CTS
// reads high, the driver's queue (TIOCOUTQ) is empty and the line, at its own pace, has
// started on the byte before it. One byte is then on the line and at most one waits behind
// it: the line never idles between the characters of a frame, and when the radio drops CTS
// at most two characters still go out, whatever the driver does. The line's pace matters
// because a driver may report its queue empty as soon as bytes reach a UART's FIFO or a USB
// adapter's own buffer.
//
// The device is opened exclusively (TIOCEXCL and a flock, and a UUCP lock file where one is
// asked for, port/uucp_lock.h), and one without modem lines (a pseudo-terminal, a plain file)
// is refused.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "port/serial_port.h"
#include "port/sys.h"
#include "port/uucp_lock.h"

namespace port {

class TermiosPort final : public SerialPort {
 public:
  static constexpr std::size_t kTxCapacity = 256;
  // How often modem lines are read while a handshake step may be waiting on CTS.
  static constexpr std::chrono::milliseconds kLinePoll{2};
  // The shortest sleep in wait_event.
  static constexpr std::chrono::microseconds kShortestWait{100};
  // How often the driver's queue is read while it lags behind the line's pace.
  static constexpr std::chrono::milliseconds kQueuePoll{1};
  // Without the transmitter's own word, the last byte counts as gone this long after the
  // line's pace says it has left: an adapter's own delay, a baud clock a little slow.
  static constexpr std::chrono::milliseconds kLineSlack{1};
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
  // Takes a lock file in `places` before every open (none unless asked for).
  void use_lock_files(LockPlaces places) { lock_ = UucpLock(std::move(places)); }

 private:
  bool fail(std::string& reason, std::string text);
  std::string explain_open_error(int err);
  void pump();
  void move_tx();
  bool driver_queue_empty(Clock::time_point now);
  bool line_drained(Clock::time_point now);
  Clock::time_point next_tx_check(Clock::time_point now) const;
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
  bool in_flight_ = false;         // bytes handed to the driver may still be in it or on the line
  Clock::time_point handed_at_{};  // the last hand-over
  // When the line, at one character time per byte, is done with every byte handed over.
  Clock::time_point line_free_at_{};
  // The last byte found the line idle and has not yet been seen to leave the driver's queue:
  // its time on the line starts when it does (a USB adapter takes a moment to get it).
  bool start_unconfirmed_ = false;
  // When the driver's queue was first seen empty after the last hand-over.
  std::optional<Clock::time_point> drained_at_;

  std::deque<std::uint8_t> rx_;
  UucpLock lock_;
};

}  // namespace port
