// A link on COM1 wired to the simulated radio, all on one virtual clock: every time-out runs
// in no real time and the same way every time, and a wait that never ends throws
// port::VirtualClock::Runaway (the test fails at once instead of spinning).
#pragma once

#include <memory>
#include <string>

#include "link/commands.h"
#include "link/link.h"
#include "port/clock.h"
#include "sim/radio.h"
#include "sim/sim_port.h"

namespace linktest {

using port::Clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Some minutes into the clock's epoch, half-way through a second.
inline Clock::time_point start_time() {
  return Clock::time_point(seconds(60 * 100 + 10) + milliseconds(500));
}

struct Rig {
  explicit Rig(sim::Options options = {}, Clock::time_point start = start_time())
      : clock(start), radio(std::make_shared<sim::Radio>(clock, std::move(options))) {
    Status st = 0xFFFF;
    link = comm::LINK_create(st);
    link->clock = &clock;
    link->opener = sim::attach(radio);
    comm::LINK_open(link.get(), 0, comm::kBaud, st);
    open_status = st;
    comm::LINK_begin(link.get());  // DTR on: the radio answers RTS only then
  }

  // Opens a connection as every radio command does (T0 with the model prefix), so that the
  // radio takes the records that follow; the list of frames it received starts empty again.
  Status connect() {
    Status st = 0xFFFF;
    comm::RC1_init(link.get(), nullptr, st);
    radio->clear_frames();
    return st;
  }

  // Sends one frame from the frame record.
  Status send(char t1, char t2, std::uint16_t address, std::initializer_list<std::uint8_t> data) {
    comm::LinkFrame& f = *link->frame;
    f.type1 = t1;
    f.type2 = t2;
    f.address = address;
    f.length = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), f.data);
    Status st = 0xFFFF;
    comm::LINK_send_frame(link.get(), st);
    return st;
  }

  Status receive() {
    Status st = 0xFFFF;
    comm::LINK_recv_frame(link.get(), st);
    return st;
  }

  double seconds_since(Clock::time_point t) const {
    return std::chrono::duration<double>(clock.now() - t).count();
  }

  port::VirtualClock clock;
  std::shared_ptr<sim::Radio> radio;
  comm::LinkPtr link;
  Status open_status = 0xFFFF;
};

// A frame as the radio would send it, with a correct checksum unless told otherwise.
inline std::string frame_text(const std::string& types, std::uint16_t address,
                              const std::vector<std::uint8_t>& data, int checksum_error = 0) {
  char buf[8];
  std::string s = types;
  unsigned sum = static_cast<unsigned>(data.size() + 3) + (address >> 8) + (address & 0xFF);
  std::snprintf(buf, sizeof buf, "%02X%04X", static_cast<unsigned>(data.size() + 3), address);
  s += buf;
  for (std::uint8_t b : data) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    s += buf;
    sum += b;
  }
  std::snprintf(buf, sizeof buf, "%02X", (~sum + static_cast<unsigned>(checksum_error)) & 0xFF);
  return s + buf + "\r\n";
}

}  // namespace linktest
