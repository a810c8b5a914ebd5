// A serial port that writes down everything that crosses it, for diagnosing a radio in the
// field: every byte handed to the line and every byte taken from it, every change of RTS and
// DTR the program makes and every change of CTS it sees, one event to a line:
//
//   0.000 DTR on
//   0.004 RTS on
//   7.925 CTS on
//   7.930 tx 54 T
//   ...
//   331.118 rx 0D CR
//
// Times are milliseconds (to the microsecond) since the connection began: the rise of DTR
// that starts it; before the first one, since the port was opened. The port wraps whatever
// backend the opener made, so neither the device nor the simulated radio knows of it.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "port/serial_port.h"

namespace port {

// Where the lines go: one file, shared by the ports a run opens one after the other.
//
// A line that cannot be written (a full disk, a device that takes nothing) ends the trace: the
// sink remembers why, tells whoever asked to be told (once, on the thread that wrote), and
// writes nothing more, so that the trace never goes on with a gap in it.
class TraceSink {
 public:
  // Opens (truncates) `path`; `error` says why when it cannot (and `error_number`, when
  // given, receives the errno).
  static std::shared_ptr<TraceSink> open(const std::string& path, std::string& error,
                                         int* error_number = nullptr);
  ~TraceSink();
  TraceSink(const TraceSink&) = delete;
  TraceSink& operator=(const TraceSink&) = delete;

  // Starts counting time from `t` (the connection's start).
  void restart(Clock::time_point t) { start_ = t; }
  // One line: the time since the start, then the text. Written through at once, so a trace
  // is complete up to the moment a program or a machine stops.
  void line(Clock::time_point t, const std::string& text);

  // Called with the errno of the first line that could not be written; set before any port
  // writes.
  void on_failure(std::function<void(int error)> tell) { tell_ = std::move(tell); }
  bool failed() const { return error_ != 0; }
  int error() const { return error_; }  // errno of the first failed line; 0 while none
  const std::string& path() const { return path_; }

 private:
  TraceSink(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  std::FILE* file_;
  std::string path_;
  Clock::time_point start_{};
  int error_ = 0;
  std::function<void(int)> tell_;
};

class TracePort final : public SerialPort {
 public:
  TracePort(std::unique_ptr<SerialPort> inner, std::shared_ptr<TraceSink> sink, Clock& clock)
      : inner_(std::move(inner)), sink_(std::move(sink)), clock_(clock) {}

  bool open(unsigned baud, std::string& reason) override;
  void close() override;
  bool is_open() const override { return inner_->is_open(); }
  std::string device() const override { return inner_->device(); }

  void set_dtr(bool on) override;
  void set_rts(bool on) override;
  bool cts() override;
  void set_cts_flow(bool on) override { inner_->set_cts_flow(on); }

  std::size_t write_some(std::span<const std::uint8_t> bytes) override;
  TxState tx_state() override { return inner_->tx_state(); }
  int take_byte() override;
  bool rx_empty() override { return inner_->rx_empty(); }
  void purge(Direction d) override { inner_->purge(d); }
  bool take_line_error() override;
  void wait_event(Clock::time_point deadline) override { inner_->wait_event(deadline); }
  std::string trouble() const override { return inner_->trouble(); }

 private:
  void event(const std::string& text) { sink_->line(clock_.now(), text); }
  void byte_event(const char* direction, std::uint8_t byte);

  std::unique_ptr<SerialPort> inner_;
  std::shared_ptr<TraceSink> sink_;
  Clock& clock_;
  bool dtr_ = false;
  bool rts_ = false;
  bool cts_ = false;
};

// "tx 54 T", "rx 0D CR": a byte in hexadecimal, then the character, or its name when it is
// not printable.
std::string trace_byte_text(const char* direction, std::uint8_t byte);

}  // namespace port
