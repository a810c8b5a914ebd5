// The link's reception of what the radio sends: the fuzz input is every byte the radio ever
// answers with, arriving on a port that follows the handshake, on a virtual clock (so every
// time-out costs no time). The first byte chooses what the program is doing meanwhile:
// receiving frames, reading radio memory into the image (which must never write outside the
// range asked for), or reading key reports.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_common.h"
#include "image/address_map.h"
#include "link/commands.h"
#include "link/link.h"
#include "port/clock.h"
#include "port/serial_port.h"

namespace {

// The radio's end of the cable: CTS follows RTS at once, everything sent is taken, and the
// radio's bytes are there to be read whenever the link looks (purging the receive buffer
// cannot drop them: they are still on their way).
class ReplyPort final : public port::SerialPort {
 public:
  ReplyPort(std::span<const std::uint8_t> replies, port::Clock& clock)
      : replies_(replies), clock_(clock) {}

  bool open(unsigned, std::string&) override { return open_ = true; }
  void close() override { open_ = false; }
  bool is_open() const override { return open_; }
  std::string device() const override { return "fuzz"; }
  void set_dtr(bool) override {}
  void set_rts(bool on) override { rts_ = on; }
  bool cts() override { return rts_; }
  void set_cts_flow(bool) override {}
  std::size_t write_some(std::span<const std::uint8_t> bytes) override { return bytes.size(); }
  port::TxState tx_state() override { return port::TxState::Empty; }
  int take_byte() override { return next_ < replies_.size() ? replies_[next_++] : -1; }
  bool rx_empty() override { return next_ >= replies_.size(); }
  void purge(port::Direction) override {}
  bool take_line_error() override { return false; }
  void wait_event(port::Clock::time_point deadline) override { clock_.sleep_until(deadline); }

  bool exhausted() const { return next_ >= replies_.size(); }

 private:
  std::span<const std::uint8_t> replies_;
  port::Clock& clock_;
  std::size_t next_ = 0;
  bool open_ = false;
  bool rts_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t scenario = data[0] % 3;
  const std::uint16_t count = static_cast<std::uint16_t>(1 + data[1] % comm::kMaxReadRequest);
  const std::span<const std::uint8_t> replies(data + 2, size - 2);

  port::VirtualClock clock;
  ReplyPort* port = nullptr;
  Status st = 0xFFFF;
  comm::LinkPtr link = comm::LINK_create(st);
  FUZZ_CHECK(link && st == kOk);
  link->clock = &clock;
  link->opener = [&](const port::PortTarget&, port::Clock& c) {
    auto p = std::make_unique<ReplyPort>(replies, c);
    port = p.get();
    return std::unique_ptr<port::SerialPort>(std::move(p));
  };
  comm::LINK_open(link.get(), 0, comm::kBaud, st);
  FUZZ_CHECK(st == kOk && port);
  comm::LINK_begin(link.get());

  // Every call below ends on a time-out at the latest once the replies are used up; the
  // bound on calls only keeps a run that takes nothing from looping.
  constexpr int kMaxCalls = 4096;
  switch (scenario) {
    case 0:
      for (int i = 0; i < kMaxCalls && !port->exhausted(); ++i) {
        comm::LINK_recv_frame(link.get(), st);
        const comm::LinkFrame& f = *link->frame;
        FUZZ_CHECK(f.length <= comm::kMaxData);
      }
      break;
    case 1: {
      Status made = kOk;
      image::PromPtr image = image::PROM_creat(image::kImageSize, image::kImageFill, made);
      constexpr std::uint16_t kAt = 0x0100;
      comm::PR1_read_radio(image.get(), kAt, 0x8000 + kAt, count, link.get(), st);
      for (std::size_t a = 0; a < image->bytes.size(); ++a) {
        if (a < kAt || a >= std::size_t{kAt} + count) FUZZ_CHECK(image->bytes[a] == 0xFF);
      }
      break;
    }
    default:
      for (int i = 0; i < kMaxCalls && !port->exhausted(); ++i) {
        const int key = comm::RC1_read_key(link.get(), st);
        FUZZ_CHECK(st == kOk || key == 0);
        FUZZ_CHECK(comm::RC1_key_name(key) != nullptr);
      }
      break;
  }
  comm::LINK_end(link.get());
  comm::LINK_close(link.get());
  return 0;
}
