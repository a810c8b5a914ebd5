#include "port/termios_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace port {
namespace {

struct Speed {
  unsigned baud;
  speed_t code;
};
constexpr Speed kSpeeds[] = {{300, B300},   {1200, B1200},   {2400, B2400},  {4800, B4800},
                             {9600, B9600}, {19200, B19200}, {38400, B38400}};

bool speed_code(unsigned baud, speed_t& code) {
  for (const Speed& s : kSpeeds) {
    if (s.baud == baud) {
      code = s.code;
      return true;
    }
  }
  return false;
}

}  // namespace

TermiosPort::TermiosPort(std::string path, Sys& sys, Clock& clock)
    : path_(std::move(path)), sys_(sys), clock_(clock) {}

TermiosPort::~TermiosPort() {
  close();
}

bool TermiosPort::fail(std::string& reason, std::string text) {
  if (fd_ >= 0) sys_.close(fd_);
  fd_ = -1;
  lock_.release();
  reason = std::move(text);
  return false;
}

std::string TermiosPort::explain_open_error(int err) {
  switch (-err) {
    case ENOENT:
      return path_ + " does not exist";
    case EBUSY:
      return path_ + " is in use by another program";
    case EACCES:
    case EPERM: {
      FileInfo info;
      if (sys_.stat(path_, info) == 0 && (info.mode & S_IRWXG) != 0 && !sys_.in_group(info.group)) {
        return path_ + " needs membership of group " + sys_.group_name(info.group) +
               ", which owns it";
      }
      return path_ + ": permission denied";
    }
    case ENXIO:
    case ENODEV:
    case EIO:
      return path_ + " has no serial hardware behind it";
    default:
      return path_ + ": " + std::strerror(-err);
  }
}

bool TermiosPort::open(unsigned baud, std::string& reason) {
  close();
  speed_t code = 0;
  if (!speed_code(baud, code)) {
    reason = path_ + ": line speed " + std::to_string(baud) + " not supported";
    return false;
  }
  // A lock file of another program's means the port is theirs: not even opened.
  if (!lock_.take(path_, reason)) return false;
  const int fd = sys_.open(path_, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    lock_.release();
    reason = explain_open_error(fd);
    return false;
  }
  fd_ = fd;
  // Another program's lock means the port is theirs: leave its lines alone.
  const int locked = sys_.lock(fd_);
  if (locked == -EWOULDBLOCK || locked == -EAGAIN) {
    return fail(reason, path_ + " is in use by another program");
  }
  // Opening raised DTR and RTS; a radio must not see either before a connection starts.
  const int cleared = sys_.modem_clear(fd_, TIOCM_DTR | TIOCM_RTS);
  int lines = 0;
  if (cleared < 0 || sys_.modem_get(fd_, lines) < 0) {
    return fail(reason, path_ + " is not a serial device with modem lines");
  }
  sys_.set_exclusive(fd_);

  termios t{};
  if (sys_.get_attr(fd_, t) < 0) {
    return fail(reason, path_ + " is not a serial device with modem lines");
  }
  LineCounts counts;
  icount_ok_ = sys_.error_counts(fd_, counts) == 0;
  icount_base_ = icount_ok_ ? counts.total() : 0;
  bool empty = false;
  lsr_ok_ = sys_.transmitter_empty(fd_, empty) == 0;

  cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CLOCAL | CREAD | HUPCL;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | IGNPAR | IGNBRK | BRKINT | PARMRK);
  t.c_iflag |= INPCK;
  // Without error counters, errors are learnt from the driver's in-band markers.
  if (!icount_ok_) t.c_iflag |= PARMRK;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, code);
  cfsetospeed(&t, code);
  termios back{};
  if (sys_.set_attr(fd_, t) < 0 || sys_.get_attr(fd_, back) < 0 || cfgetospeed(&back) != code ||
      (back.c_cflag & CSIZE) != CS8 || (back.c_cflag & CRTSCTS) != 0 ||
      (back.c_iflag & (IXON | IXOFF)) != 0) {
    return fail(reason, path_ + " does not accept " + std::to_string(baud) + " baud 8N1");
  }
  sys_.flush(fd_, TCIOFLUSH);

  char_time_ = std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(
      10'000'000'000LL / baud));  // 10 bits a character: start, 8 data, stop
  flow_ = false;
  rts_ = false;
  cts_seen_high_ = false;
  lost_ = false;
  marked_error_ = false;
  mark_state_ = 0;
  tx_.clear();
  rx_.clear();
  in_flight_ = false;
  start_unconfirmed_ = false;
  drained_at_.reset();
  line_free_at_ = clock_.now();
  return true;
}

void TermiosPort::close() {
  if (fd_ < 0) return;
  sys_.modem_clear(fd_, TIOCM_DTR | TIOCM_RTS);
  sys_.flush(fd_, TCIOFLUSH);
  sys_.close(fd_);  // also releases the flock
  fd_ = -1;
  lock_.release();
  tx_.clear();
  rx_.clear();
  in_flight_ = false;
}

void TermiosPort::set_dtr(bool on) {
  if (fd_ < 0) return;
  if (on) {
    sys_.modem_set(fd_, TIOCM_DTR);
  } else {
    sys_.modem_clear(fd_, TIOCM_DTR);
  }
}

void TermiosPort::set_rts(bool on) {
  if (fd_ < 0) return;
  rts_ = on;
  if (on) {
    sys_.modem_set(fd_, TIOCM_RTS);
  } else {
    sys_.modem_clear(fd_, TIOCM_RTS);
  }
}

bool TermiosPort::cts() {
  if (fd_ < 0 || lost_) return false;
  int bits = 0;
  if (sys_.modem_get(fd_, bits) < 0) return false;
  cts_seen_high_ = (bits & TIOCM_CTS) != 0;
  return cts_seen_high_;
}

// Whether the driver holds none of the bytes handed to it (a driver that cannot say leaves
// the line's pace alone to judge). The first time it is seen so after a hand-over is noted: a
// byte that found the line idle starts on it no later than that.
bool TermiosPort::driver_queue_empty(Clock::time_point now) {
  int queued = 0;
  if (sys_.output_queue(fd_, queued) == 0 && queued > 0) return false;
  if (!drained_at_) {
    drained_at_ = now;
    if (start_unconfirmed_) {
      line_free_at_ = std::max(line_free_at_, now + char_time_);
      start_unconfirmed_ = false;
    }
  }
  return true;
}

// Whether every byte handed over has left the line: the UART's transmitter-empty bit where
// the driver reports it; otherwise the line's pace, and one character time after the last
// byte left the driver's queue (an adapter may have got it only then), plus a little slack.
bool TermiosPort::line_drained(Clock::time_point now) {
  if (!in_flight_) return true;
  if (!driver_queue_empty(now)) return false;
  if (lsr_ok_) {
    bool empty = false;
    if (sys_.transmitter_empty(fd_, empty) == 0) {
      if (empty) in_flight_ = false;
      return empty;
    }
    lsr_ok_ = false;
  }
  if (now < std::max(line_free_at_, *drained_at_ + char_time_) + kLineSlack) return false;
  in_flight_ = false;
  return true;
}

void TermiosPort::pump() {
  if (fd_ < 0 || lost_) return;
  while (!tx_.empty()) {
    const Clock::time_point now = clock_.now();
    // The byte before (if any) must be on the line, not waiting behind another.
    if (now + char_time_ < line_free_at_ || !driver_queue_empty(now)) return;
    if (flow_ && !cts()) return;
    const long n = sys_.write(fd_, &tx_.front(), 1);
    if (n == 1) {
      tx_.pop_front();
      in_flight_ = true;
      handed_at_ = now;
      drained_at_.reset();
      start_unconfirmed_ = now >= line_free_at_;
      line_free_at_ = std::max(now, line_free_at_) + char_time_;
      continue;
    }
    if (n != -EAGAIN && n != -EINTR) lost_ = true;
    return;
  }
}

// When the transmit side next needs a look: when the next byte may go (the one before it
// starting on the line), when the last byte should leave the driver's queue, or when it should
// have left the line. A driver behind the line's pace is looked at again shortly.
Clock::time_point TermiosPort::next_tx_check(Clock::time_point now) const {
  Clock::time_point t;
  if (!tx_.empty() || !drained_at_) {
    t = line_free_at_ - char_time_;
  } else if (lsr_ok_) {
    t = line_free_at_;
  } else {
    t = std::max(line_free_at_, *drained_at_ + char_time_) + kLineSlack;
  }
  return t > now ? t : now + kQueuePoll;
}

std::size_t TermiosPort::write_some(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return 0;
  const std::size_t room = kTxCapacity - std::min(kTxCapacity, tx_.size());
  const std::size_t n = std::min(room, bytes.size());
  tx_.insert(tx_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
  pump();
  return n;
}

TxState TermiosPort::tx_state() {
  pump();
  if (lost_) return tx_.empty() ? TxState::Empty : TxState::Held;
  const Clock::time_point now = clock_.now();
  if (!line_drained(now)) return now - handed_at_ > kStuck ? TxState::Held : TxState::Sending;
  if (tx_.empty()) return TxState::Empty;
  // The last byte has left and pump() did not hand over the next: CTS holds it, unless the
  // driver's queue was momentarily full.
  return (!flow_ || cts()) ? TxState::Sending : TxState::Held;
}

// With PARMRK a byte received with an error arrives as \377 \0 c, a break as \377 \0 \0, and a
// real 0xFF as \377 \377.
void TermiosPort::decode(const std::uint8_t* bytes, long n) {
  for (long i = 0; i < n; ++i) {
    const std::uint8_t c = bytes[i];
    if (!icount_ok_) {
      if (mark_state_ == 0 && c == 0xFF) {
        mark_state_ = 1;
        continue;
      }
      if (mark_state_ == 1) {
        mark_state_ = 0;
        if (c == 0x00) {
          mark_state_ = 2;
          continue;
        }
        rx_.push_back(0xFF);
        if (c == 0xFF) continue;
      } else if (mark_state_ == 2) {
        mark_state_ = 0;
        marked_error_ = true;
        continue;
      }
    }
    rx_.push_back(c);
  }
}

void TermiosPort::fill_rx() {
  if (fd_ < 0 || lost_ || !rx_.empty()) return;
  std::uint8_t buffer[256];
  const long n = sys_.read(fd_, buffer, sizeof buffer);
  if (n > 0) {
    decode(buffer, n);
  } else if (n == -EIO || n == -ENXIO || n == -ENODEV) {
    lost_ = true;
  }
}

int TermiosPort::take_byte() {
  fill_rx();
  if (rx_.empty()) return -1;
  const int c = rx_.front();
  rx_.pop_front();
  return c;
}

bool TermiosPort::rx_empty() {
  fill_rx();
  return rx_.empty();
}

void TermiosPort::purge(Direction d) {
  if (fd_ < 0) return;
  if (d == Direction::Rx || d == Direction::Both) {
    sys_.flush(fd_, TCIFLUSH);
    rx_.clear();
    mark_state_ = 0;
  }
  if (d == Direction::Tx || d == Direction::Both) {
    sys_.flush(fd_, TCOFLUSH);
    tx_.clear();
    // A byte already in the transmitter still finishes: line_free_at_ stays.
    in_flight_ = false;
    start_unconfirmed_ = false;
    drained_at_.reset();
  }
}

bool TermiosPort::take_line_error() {
  if (fd_ < 0) return false;
  bool error = marked_error_;
  marked_error_ = false;
  if (icount_ok_) {
    LineCounts counts;
    if (sys_.error_counts(fd_, counts) == 0) {
      const long total = counts.total();
      if (total != icount_base_) error = true;
      icount_base_ = total;
    }
  }
  return error;
}

// Hands over what may go and notes what has left, so that the next look at the transmitter
// is timed from what the driver last said.
void TermiosPort::move_tx() {
  pump();
  if (fd_ >= 0 && !lost_ && tx_.empty()) line_drained(clock_.now());
}

void TermiosPort::wait_event(Clock::time_point deadline) {
  if (fd_ < 0) {
    clock_.sleep_until(deadline);
    return;
  }
  move_tx();
  // Bytes nobody has seen yet end the wait at once. Bytes already waiting when the wait
  // began are no news: a wait for CTS, for the transmitter or for ticks must not wake on
  // them again and again, so then poll(2) does not listen for data.
  const bool data_waiting = !rx_.empty();
  if (!data_waiting) {
    fill_rx();
    if (!rx_.empty() || marked_error_) return;
  }
  const Clock::time_point now = clock_.now();
  Clock::time_point until = deadline;
  if (!lost_) {
    // While bytes flow, CTS is read before each one goes: the transmitter's own times
    // suffice. Otherwise CTS may change and there is no waiting on it.
    const bool held = !tx_.empty() && flow_ && !cts_seen_high_;
    if (in_flight_ || (!tx_.empty() && !held)) {
      until = std::min(until, next_tx_check(now));
    } else if (held || rts_ || cts_seen_high_) {
      until = std::min(until, now + kLinePoll);
    }
  }
  until = std::min(until, now + std::chrono::seconds(1));
  if (until <= now) return;
  if (lost_) {
    clock_.sleep_until(until);
    return;
  }
  // Never a wait so short that waiting turns into spinning.
  const auto wait =
      std::max(kShortestWait, std::chrono::ceil<std::chrono::microseconds>(until - now));
  short revents = 0;
  const int r = sys_.poll(fd_, data_waiting ? 0 : POLLIN, wait, revents);
  if (r > 0 && (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (revents & POLLIN) == 0) {
    lost_ = true;
  }
  move_tx();
}

}  // namespace port
