// The host's end of an in-process null-modem cable to the simulated radio.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "port/com_ports.h"
#include "port/registry.h"
#include "port/serial_port.h"
#include "sim/radio.h"

namespace sim {

class SimPort final : public port::SerialPort {
 public:
  SimPort(std::shared_ptr<Radio> radio, Clock& clock, std::string name = "sim")
      : radio_(std::move(radio)), clock_(clock), name_(std::move(name)) {}
  ~SimPort() override { close(); }

  bool open(unsigned baud, std::string& reason) override;
  void close() override;
  bool is_open() const override { return open_; }
  std::string device() const override { return name_; }

  void set_dtr(bool on) override;
  void set_rts(bool on) override;
  bool cts() override;
  void set_cts_flow(bool on) override;

  std::size_t write_some(std::span<const std::uint8_t> bytes) override;
  port::TxState tx_state() override;
  int take_byte() override;
  bool rx_empty() override;
  void purge(port::Direction d) override;
  bool take_line_error() override;
  // Sleeps (or, on a virtual clock, jumps) to the radio's next event or the deadline.
  void wait_event(Clock::time_point deadline) override;

  Radio& radio() { return *radio_; }
  unsigned baud() const { return baud_; }

 private:
  std::shared_ptr<Radio> radio_;
  Clock& clock_;
  std::string name_;
  bool open_ = false;
  unsigned baud_ = 0;
};

// Whether a "sim" target's options make a radio: false, with the error its port would fail to
// open with (the option it does not know, the file it cannot load), when they do not. For a
// command line that refuses such a port before it starts.
bool check_simulated(const port::PortTarget& target, std::string& error);

// The simulated radio a "sim" target asks for, with the options that followed "sim:"; options
// it does not know give a port that fails to open, saying which.
std::unique_ptr<port::SerialPort> open_simulated(const port::PortTarget& target,
                                                 port::Clock& clock);

// The simulated radios behind a program's ports, one per COM number. Like a real radio, each
// keeps its memory while the port is closed and opened again (Setup reopens it); a target with
// other options, or on another clock, is another radio.
class SimulatedRadios {
 public:
  std::unique_ptr<port::SerialPort> open(const port::PortTarget& target, port::Clock& clock);

 private:
  struct Kept {
    std::string options;
    port::Clock* clock = nullptr;
    std::shared_ptr<Radio> radio;
  };
  std::map<int, Kept> radios_;
};

// Registers the "sim" scheme: each link's opener serves its targets from a set of
// SimulatedRadios of its own.
void register_simulated_radio(port::PortRegistry& registry);

// The ports a program opens: serial devices, serial port servers on the network and the
// simulated radio.
port::PortRegistry program_ports();

// A port opener that attaches `radio` to whatever port a link opens: the cable to one
// particular simulated radio, for tests and benchmarks that inspect it.
inline auto attach(std::shared_ptr<Radio> radio) {
  return [radio](const port::PortTarget&, port::Clock& c) -> std::unique_ptr<port::SerialPort> {
    return std::make_unique<SimPort>(radio, c);
  };
}

}  // namespace sim
