// A link to the simulated radio on a virtual clock: the pair runs as one single-threaded
// event simulator, so a paced 2400-baud transfer or a 4-second time-out costs microseconds,
// and a wait that never ends throws port::VirtualClock::Runaway instead of spinning.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "image/prom.h"
#include "link/commands.h"
#include "link/link.h"
#include "port/clock.h"
#include "sim/radio.h"
#include "sim/sim_port.h"

namespace transfer_test {

struct SimLink {
  explicit SimLink(sim::Options options = {})
      : radio(std::make_shared<sim::Radio>(clock, std::move(options))) {
    Status status = kOk;
    link = comm::LINK_create(status);
    EXPECT_EQ(status, kOk);
    link->clock = &clock;
    link->opener = sim::attach(radio);
    comm::LINK_open(link.get(), 0, comm::kBaud, status);
    EXPECT_EQ(status, kOk);
  }
  // A connection as every radio command opens it (DTR on, then T0 with the model prefix): the
  // radio takes records only inside one. Its list of received frames starts empty again; the
  // T0 still counts among the frames of a silent-after fault.
  void begin() {
    Status status = 0xFFFF;
    comm::RC1_init(link.get(), nullptr, status);
    EXPECT_EQ(status, kOk);
    radio->clear_frames();
  }
  ~SimLink() { comm::LINK_destroy(link); }

  comm::Link* get() { return link.get(); }
  double seconds() const {
    return std::chrono::duration<double>(clock.now().time_since_epoch()).count();
  }

  port::VirtualClock clock;
  std::shared_ptr<sim::Radio> radio;
  comm::LinkPtr link;
};

// The configuration image with a byte pattern that differs from its neighbours and from
// 0xFF, so that a misplaced or missing byte shows.
inline image::PromPtr patterned_image(std::uint8_t seed = 0) {
  Status status = kOk;
  image::PromPtr p = image::PROM_creat(0x2000, 0xFF, status);
  for (std::uint32_t a = 0; a < 0x2000; ++a) {
    p->bytes[a] = static_cast<std::uint8_t>((a * 7 + (a >> 8) + seed) & 0xFF);
    if (p->bytes[a] == 0xFF) p->bytes[a] = 0x5A;
  }
  p->extent = 0x2000;
  return p;
}

// Radio memory set to the bytes of `image`.
inline void load_radio(sim::Radio& radio, const image::Prom& image) {
  for (std::uint32_t a = 0; a < image.size; ++a) radio.memory()[a] = image.bytes[a];
}

inline std::vector<std::uint8_t> radio_bytes(sim::Radio& radio) {
  return {radio.memory().begin(), radio.memory().end()};
}

}  // namespace transfer_test
