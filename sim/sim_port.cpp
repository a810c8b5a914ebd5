/*
 * Connects the program's port interface to the simulated radio. A port target's options text is
 * parsed into a radio, and a SimPort wraps that radio and passes line changes, bytes and purges to
 * its host_ methods while open. Time moves only through the clock: wait_event sleeps to the
 * radio's next event and then lets the radio carry it out. Options that cannot be used yield an
 * UnavailablePort holding the reason, not a null pointer.
 */
#include "sim/sim_port.h"

#include "port/rfc2217_port.h"
#include "port/unavailable_port.h"

namespace sim {

namespace {

// The radio a "sim" target asks for; none, with `error` saying why, for options it does not
// know.
std::shared_ptr<Radio> make_radio(const port::PortTarget& target, port::Clock& clock,
                                  std::string& error) {
  Options options;
  if (!parse_options(target.options, options, error)) return nullptr;
  // Nothing reads its frames back: a run of many transfers must not grow with each.
  options.keep_frames = false;
  return std::make_shared<Radio>(clock, options);
}

}  // namespace

// Parsing also loads the memory image, so an unusable file is reported here as well as an unknown
// option; the parsed result is discarded.
bool check_simulated(const port::PortTarget& target, std::string& error) {
  Options options;
  return parse_options(target.options, options, error);
}

// Builds a new radio on each call, so nothing written to one radio's memory carries over to the
// next, unlike SimulatedRadios::open.
std::unique_ptr<port::SerialPort> open_simulated(const port::PortTarget& target,
                                                 port::Clock& clock) {
  std::string error;
  std::shared_ptr<Radio> radio = make_radio(target, clock, error);
  if (!radio) return std::make_unique<port::UnavailablePort>("sim", error);
  return std::make_unique<SimPort>(std::move(radio), clock);
}

std::unique_ptr<port::SerialPort> SimulatedRadios::open(const port::PortTarget& target,
                                                        port::Clock& clock) {
  Kept& kept = radios_[target.com];
  // A radio is reused only for the same options text and the same clock, since it holds a
  // reference to the clock it was built with. Reopening with "blank" twice finds the memory as it
  // was left; changing to "blank,paced" starts a new radio. If that fails, the earlier entry
  // stays.
  if (!kept.radio || kept.options != target.options || kept.clock != &clock) {
    std::string error;
    std::shared_ptr<Radio> radio = make_radio(target, clock, error);
    if (!radio) return std::make_unique<port::UnavailablePort>("sim", error);
    kept = Kept{target.options, &clock, std::move(radio)};
  }
  return std::make_unique<SimPort>(kept.radio, clock);
}

bool SimPort::open(unsigned baud, std::string& reason) {
  if (!radio_) {
    reason = name_ + ": no simulated radio attached";
    return false;
  }
  close();
  open_ = true;
  baud_ = baud;
  // close() does nothing on a port that was not open, so the lines are lowered here too.
  radio_->host_set_rts(false);
  radio_->host_set_dtr(false);
  radio_->host_set_flow(false);
  return true;
}

void SimPort::close() {
  if (!open_) return;
  radio_->host_set_dtr(false);
  radio_->host_set_rts(false);
  open_ = false;
}

void SimPort::set_dtr(bool on) {
  if (open_) radio_->host_set_dtr(on);
}

void SimPort::set_rts(bool on) {
  if (open_) radio_->host_set_rts(on);
}

bool SimPort::cts() {
  if (!open_) return false;
  // A CTS change may have fallen due since the last call, so the radio catches up with the clock
  // first.
  radio_->advance();
  return radio_->cts();
}

void SimPort::set_cts_flow(bool on) {
  if (open_) radio_->host_set_flow(on);
}

std::size_t SimPort::write_some(std::span<const std::uint8_t> bytes) {
  return open_ ? radio_->host_write(bytes) : 0;
}

port::TxState SimPort::tx_state() {
  return open_ ? radio_->host_tx_state() : port::TxState::Empty;
}

int SimPort::take_byte() {
  return open_ ? radio_->host_take() : -1;
}

bool SimPort::rx_empty() {
  return !open_ || radio_->host_rx_empty();
}

void SimPort::purge(port::Direction d) {
  if (open_) radio_->host_purge(d);
}

bool SimPort::take_line_error() {
  return open_ && radio_->host_take_line_error();
}

void SimPort::wait_event(Clock::time_point deadline) {
  if (!open_) {
    clock_.sleep_until(deadline);
    return;
  }
  radio_->advance();
  const Clock::time_point now = clock_.now();
  // Nothing due and no deadline is a wait that can never end; wake now and then instead.
  Clock::time_point until = std::min(deadline, radio_->next_event());
  // With a deadline 5 s away and an event due in 20 ms this sleeps 20 ms; with no event it sleeps
  // 1 s. Callers must therefore expect to wake before their deadline.
  until = std::min(until, now + std::chrono::seconds(1));
  clock_.sleep_until(until);
  radio_->advance();
}

void register_simulated_radio(port::PortRegistry& registry) {
  registry.add(port::kSimScheme, [] {
    // The shared pointer lets copies of this opener use one set of radios, which lasts as long as
    // any copy does.
    return [radios = std::make_shared<SimulatedRadios>()](const port::PortTarget& target,
                                                          port::Clock& clock) {
      return radios->open(target, clock);
    };
  });
}

port::PortRegistry program_ports() {
  port::PortRegistry registry;
  registry.add(port::kDeviceScheme, [] { return port::Opener(port::open_device); });
  port::register_network_ports(registry);
  register_simulated_radio(registry);
  return registry;
}

}  // namespace sim
