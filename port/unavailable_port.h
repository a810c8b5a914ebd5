// A port that cannot be opened, and says why: what an opener gives for a target it cannot
// serve (a COM number without a device, a simulated radio with options it does not know), so
// that the reason reaches the user the same way as a device that failed to open.
#pragma once

#include <span>
#include <string>
#include <utility>

#include "port/serial_port.h"

namespace port {

class UnavailablePort final : public SerialPort {
 public:
  UnavailablePort(std::string name, std::string why)
      : name_(std::move(name)), why_(std::move(why)) {}
  bool open(unsigned, std::string& reason) override {
    reason = why_;
    return false;
  }
  void close() override {}
  bool is_open() const override { return false; }
  std::string device() const override { return name_; }
  void set_dtr(bool) override {}
  void set_rts(bool) override {}
  bool cts() override { return false; }
  void set_cts_flow(bool) override {}
  std::size_t write_some(std::span<const std::uint8_t>) override { return 0; }
  TxState tx_state() override { return TxState::Empty; }
  int take_byte() override { return -1; }
  bool rx_empty() override { return true; }
  void purge(Direction) override {}
  bool take_line_error() override { return false; }
  void wait_event(Clock::time_point) override {}

 private:
  std::string name_;
  std::string why_;
};

}  // namespace port
