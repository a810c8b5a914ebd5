// The termios backend against a real pseudo-terminal: the kernel's own line discipline,
// termios handling, queues, poll and flock. A pseudo-terminal has no modem lines, so a real
// open must refuse it; for the data path the modem calls alone are stood in for.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "port/sys.h"
#include "port/termios_port.h"

namespace port {
namespace {

using std::chrono::seconds;

class Pty {
 public:
  Pty() {
    int slave = -1;
    char name[256] = {};
    if (openpty(&master_, &slave, name, nullptr, nullptr) == 0) {
      path_ = name;
      ::close(slave);  // the port under test opens it by name
      fcntl(master_, F_SETFL, O_NONBLOCK);
    }
  }
  ~Pty() {
    if (master_ >= 0) ::close(master_);
  }
  bool ok() const { return master_ >= 0; }
  const std::string& path() const { return path_; }
  void send(const std::string& s) {
    ASSERT_EQ(::write(master_, s.data(), s.size()), long(s.size()));
  }
  // Everything the port has sent, waiting (in poll) up to five seconds for `n` characters.
  std::string receive(std::size_t n) {
    std::string got;
    while (got.size() < n) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) break;
      char buffer[256];
      const long r = ::read(master_, buffer, sizeof buffer);
      if (r <= 0) break;
      got.append(buffer, static_cast<std::size_t>(r));
    }
    return got;
  }

 private:
  int master_ = -1;
  std::string path_;
};

// The real system, except for modem lines, which a pseudo-terminal lacks: here CTS simply
// follows RTS, as a radio answering at once would have it.
class PtySys final : public Sys {
 public:
  int open(const std::string& path, int flags) override { return real_.open(path, flags); }
  void close(int fd) override { real_.close(fd); }
  int lock(int fd) override { return real_.lock(fd); }
  int set_exclusive(int fd) override { return real_.set_exclusive(fd); }
  int get_attr(int fd, termios& t) override { return real_.get_attr(fd, t); }
  int set_attr(int fd, const termios& t) override { return real_.set_attr(fd, t); }
  int flush(int fd, int q) override { return real_.flush(fd, q); }
  int modem_get(int, int& bits) override {
    bits = lines_ | ((lines_ & TIOCM_RTS) ? TIOCM_CTS : 0);
    return 0;
  }
  int modem_set(int, int bits) override {
    lines_ |= bits;
    return 0;
  }
  int modem_clear(int, int bits) override {
    lines_ &= ~bits;
    return 0;
  }
  int output_queue(int fd, int& n) override { return real_.output_queue(fd, n); }
  int transmitter_empty(int fd, bool& e) override { return real_.transmitter_empty(fd, e); }
  int error_counts(int fd, LineCounts& c) override { return real_.error_counts(fd, c); }
  long read(int fd, std::uint8_t* b, std::size_t n) override { return real_.read(fd, b, n); }
  long write(int fd, const std::uint8_t* b, std::size_t n) override {
    return real_.write(fd, b, n);
  }
  int poll(int fd, short ev, std::chrono::microseconds t, short& rev) override {
    return real_.poll(fd, ev, t, rev);
  }
  int stat(const std::string& p, FileInfo& i) override { return real_.stat(p, i); }
  bool in_group(gid_t g) override { return real_.in_group(g); }
  std::string group_name(gid_t g) override { return real_.group_name(g); }

 private:
  Sys& real_ = real_sys();
  int lines_ = TIOCM_DTR | TIOCM_RTS;
};

TEST(PtyPort, RealOpenRefusesADeviceWithoutModemLines) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  TermiosPort p(pty.path(), real_sys(), real_clock());
  std::string reason;
  EXPECT_FALSE(p.open(2400, reason));
  EXPECT_EQ(reason, pty.path() + " is not a serial device with modem lines");
  EXPECT_FALSE(p.is_open());
}

TEST(PtyPort, RealOpenOfAMissingDeviceSaysSo) {
  TermiosPort p("/dev/arv-no-such-port", real_sys(), real_clock());
  std::string reason;
  EXPECT_FALSE(p.open(2400, reason));
  EXPECT_EQ(reason, "/dev/arv-no-such-port does not exist");
}

TEST(PtyPort, RealOpenOfAPlainFileIsRefused) {
  char path[] = "/tmp/arv-port-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  TermiosPort p(path, real_sys(), real_clock());
  std::string reason;
  EXPECT_FALSE(p.open(2400, reason));
  ::unlink(path);
  EXPECT_EQ(reason, std::string(path) + " is not a serial device with modem lines");
}

TEST(PtyPort, ASecondOpenOfTheSameDeviceFindsItInUse) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  PtySys sys;
  TermiosPort first(pty.path(), sys, real_clock());
  TermiosPort second(pty.path(), sys, real_clock());
  std::string reason;
  ASSERT_TRUE(first.open(2400, reason)) << reason;
  EXPECT_FALSE(second.open(2400, reason));
  EXPECT_EQ(reason, pty.path() + " is in use by another program");
  first.close();
  EXPECT_TRUE(second.open(2400, reason)) << "free again once closed: " << reason;
}

TEST(PtyPort, DataPathBothWaysThroughTheKernel) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  PtySys sys;
  TermiosPort p(pty.path(), sys, real_clock());
  std::string reason;
  ASSERT_TRUE(p.open(2400, reason)) << reason;

  // Out: gated on CTS (which follows RTS here), one byte at a time, nothing translated
  // (no CR to CR LF, no software flow control characters swallowed).
  p.set_cts_flow(true);
  p.set_rts(true);
  const std::string frame = "TA048000FF7C\r\n\x11\x13";
  std::size_t queued = 0;
  while (queued < frame.size()) {
    queued += p.write_some(std::span(reinterpret_cast<const std::uint8_t*>(frame.data()) + queued,
                                     frame.size() - queued));
  }
  const Clock::time_point limit = real_clock().now() + seconds(10);
  while (p.tx_state() != TxState::Empty && real_clock().now() < limit) p.wait_event(limit);
  EXPECT_EQ(p.tx_state(), TxState::Empty);
  EXPECT_EQ(pty.receive(frame.size()), frame);

  // In: raw bytes, including 0xFF (which the kernel doubles when it marks errors in-band).
  const std::string reply = std::string("R9030000FC\r\n") + '\xFF' + '\x00' + "\r";
  pty.send(reply);
  std::string got;
  const Clock::time_point until = real_clock().now() + seconds(5);
  while (got.size() < reply.size() && real_clock().now() < until) {
    const int c = p.take_byte();
    if (c < 0) {
      p.wait_event(until);
      continue;
    }
    got.push_back(static_cast<char>(c));
  }
  EXPECT_EQ(got, reply);
  EXPECT_FALSE(p.take_line_error());

  pty.send("junk");
  while (p.rx_empty() && real_clock().now() < until) p.wait_event(until);
  p.purge(Direction::Rx);
  EXPECT_TRUE(p.rx_empty());
  p.close();
}

}  // namespace
}  // namespace port
