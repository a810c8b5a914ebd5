// A serial driver in memory, for the termios backend's tests and benchmarks: modem lines, a
// transmitter that takes one character time per byte, a receive queue, error counters, and a
// poll that sleeps on the given clock (a virtual clock jumps instead of sleeping). Each call
// can be made to fail with a chosen errno.
//
// Two kinds of transmitter: a UART's, whose queue (TIOCOUTQ) holds a byte until it starts on
// the line; and a USB adapter's (adapter_latency > 0), whose queue empties once the bytes
// have reached the adapter, that long after the write, while the adapter sends them on at
// the line's pace. Either may report its queue and its transmitter late (report_lag): what it
// says then is what was true that long ago.
//
// The far end may answer RTS with CTS (cts_follows_rts), at once or after cts_delay. Only a
// driver that can wait for a line (line_watch, as TIOCMIWAIT) wakes a poll when CTS changes;
// a plain poll sleeps its whole time-out whatever the lines do.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "port/clock.h"
#include "port/sys.h"

namespace porttest {

using port::Clock;

class FakeSys : public port::Sys {
 public:
  explicit FakeSys(port::Clock& clock) : clock_(clock) {}

  // Errors to return, by call name ("open", "lock", "modem_clear", "modem_get",
  // "set_attr", "error_counts", "transmitter_empty", ...): minus an errno value.
  std::map<std::string, int> fail;
  std::vector<std::string> calls;     // every call in order, with its argument where it matters
  termios attr{};                     // what the device holds
  bool ignore_speed = false;          // set_attr keeps the old speed, as some drivers do
  int lines = TIOCM_DTR | TIOCM_RTS;  // opening raises DTR and RTS
  Clock::duration char_time = std::chrono::microseconds(4167);
  std::vector<std::pair<Clock::time_point, std::uint8_t>> wire;  // bytes that left, and when
  std::vector<Clock::time_point> handed_at;     // when each was handed to the driver
  std::vector<Clock::time_point> queued_until;  // when each left the driver's queue
  std::deque<std::uint8_t> rx;                  // bytes waiting to be read
  port::LineCounts counts;
  Clock::duration queue_hold{0};       // how long a written byte stays in the driver's queue
  Clock::duration adapter_latency{0};  // a USB adapter: bytes reach it this long after the write
  bool cts_follows_rts = false;        // the far end answers every RTS change ...
  Clock::duration cts_delay{0};        // ... this long after it (the first of cts_delays, when
  std::vector<Clock::duration> cts_delays;  // given: each answer takes the next in turn)
  Clock::duration report_lag{0};  // TIOCOUTQ and TIOCSERGETLSR tell what was true this long ago
  bool line_watch = false;        // the driver can wait for a modem line to change
  std::vector<Clock::time_point> cts_edges;  // when CTS changed
  std::vector<Clock::time_point> rts_rises;  // when RTS was raised
  std::vector<Clock::time_point> writes;     // when each write() handed bytes over
  std::map<std::string, long> tally;         // system calls made, by name (also while !log_calls)
  bool watching = false;                     // a watch of CTS runs
  bool watch_breaks = false;                 // the next poll says the watch has ended (EIO)
  bool log_calls = true;                     // record `calls` (a long benchmark turns it off)
  short hangup = 0;  // revents poll reports instead of waiting (POLLHUP ...)
  int polls = 0;
  Clock::duration shortest_poll = std::chrono::hours(1);
  bool is_open = false;
  port::FileInfo info{.char_device = true, .owner = 0, .group = 20, .mode = 020660};
  bool member = false;
  // CTS changes at given times, applied as the clock passes them.
  std::vector<std::pair<Clock::time_point, bool>> cts_script;

  void set_cts(bool on) { set_cts(on, clock_.now()); }
  void set_cts(bool on, Clock::time_point at) {
    if (on != ((lines & TIOCM_CTS) != 0)) {
      cts_edges.push_back(at);
      ++cts_changes_;
    }
    lines = on ? (lines | TIOCM_CTS) : (lines & ~TIOCM_CTS);
  }
  bool dtr() const { return lines & TIOCM_DTR; }
  bool rts() const { return lines & TIOCM_RTS; }
  std::string sent() const {
    std::string s;
    for (const auto& w : wire) s.push_back(static_cast<char>(w.second));
    return s;
  }
  int count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }

  int open(const std::string& path, int flags) override {
    log("open");
    open_flags = flags;
    opened_path = path;
    if (int e = failure("open")) return e;
    is_open = true;
    return 7;
  }
  void close(int) override {
    log("close");
    is_open = false;
  }
  int lock(int) override { return note("lock"); }
  int set_exclusive(int) override { return note("set_exclusive"); }
  int get_attr(int, termios& t) override {
    if (int e = note("get_attr")) return e;
    t = attr;
    return 0;
  }
  int set_attr(int, const termios& t) override {
    if (int e = note("set_attr")) return e;
    const speed_t old = cfgetospeed(&attr);
    attr = t;
    if (ignore_speed) {
      cfsetospeed(&attr, old);
      cfsetispeed(&attr, old);
    }
    return 0;
  }
  int flush(int, int queue) override {
    log(queue == TCIFLUSH ? "flush rx" : queue == TCOFLUSH ? "flush tx" : "flush both");
    if (queue != TCOFLUSH) rx.clear();
    if (queue != TCIFLUSH) {  // bytes still in the driver's queue never go out
      while (!queued_until.empty() && clock_.now() < queued_until.back()) {
        queued_until.pop_back();
        wire.pop_back();
        handed_at.pop_back();
      }
    }
    return 0;
  }
  int modem_get(int, int& bits) override {
    ++tally["modem_get"];
    run_script();
    if (cts_follows_rts && cts_delay == Clock::duration::zero()) set_cts(rts());
    if (int e = note("modem_get")) return e;
    bits = lines;
    return 0;
  }
  int modem_set(int, int bits) override {
    log("modem_set " + names(bits));
    if (int e = failure("modem_set")) return e;
    if ((bits & TIOCM_RTS) && !rts()) rts_rises.push_back(clock_.now());
    lines |= bits;
    answer_rts(bits);
    return 0;
  }
  int modem_clear(int, int bits) override {
    log("modem_clear " + names(bits));
    if (int e = failure("modem_clear")) return e;
    lines &= ~bits;
    answer_rts(bits);
    return 0;
  }
  int output_queue(int, int& n) override {
    ++tally["output_queue"];
    if (int e = failure("output_queue")) return e;
    n = 0;
    const Clock::time_point seen = clock_.now() - report_lag;
    // Bytes leave the queue in order: count from the newest. A byte handed over after `seen`
    // was not there then.
    for (std::size_t i = queued_until.size(); i-- > 0 && seen < queued_until[i];) {
      if (handed_at[i] <= seen) ++n;
    }
    return 0;
  }
  int transmitter_empty(int, bool& empty) override {
    ++tally["transmitter_empty"];
    if (int e = failure("transmitter_empty")) return e;
    const Clock::time_point seen = clock_.now() - report_lag;
    empty = true;
    for (std::size_t i = wire.size(); i-- > 0 && seen < wire[i].first;) {
      if (handed_at[i] <= seen) empty = false;
    }
    return 0;
  }
  int error_counts(int, port::LineCounts& c) override {
    ++tally["error_counts"];
    if (int e = failure("error_counts")) return e;
    c = counts;
    return 0;
  }
  long read(int, std::uint8_t* buffer, std::size_t size) override {
    if (int e = failure("read")) return e;
    if (rx.empty()) return -EAGAIN;
    std::size_t n = 0;
    while (n < size && !rx.empty()) {
      buffer[n++] = rx.front();
      rx.pop_front();
    }
    return static_cast<long>(n);
  }
  long write(int, const std::uint8_t* bytes, std::size_t size) override {
    ++tally["write"];
    if (int e = failure("write")) return e;
    writes.push_back(clock_.now());
    const Clock::time_point arrives = clock_.now() + adapter_latency;
    Clock::time_point t = wire.empty() ? arrives : std::max(arrives, wire.back().first);
    for (std::size_t i = 0; i < size; ++i) {
      // A UART's queue holds the byte until it starts; an adapter's until it has it.
      queued_until.push_back(adapter_latency > Clock::duration::zero() ? arrives : t + queue_hold);
      t += char_time;
      wire.emplace_back(t + queue_hold, bytes[i]);
      handed_at.push_back(clock_.now());
    }
    return static_cast<long>(size);
  }
  int poll(int fd, short events, std::chrono::microseconds timeout, short& revents) override {
    int news = 0;
    return wait(fd, events, false, timeout, revents, news);
  }
  int watch_cts(int) override {
    ++tally["watch_cts"];
    if (int e = failure("watch_cts")) return e;
    if (!line_watch) return -ENOTTY;
    watching = true;
    reported_changes_ = cts_changes_;
    return 42;
  }
  void unwatch_cts(int) override { watching = false; }
  int poll_watching(int fd, short events, int watch, std::chrono::microseconds timeout,
                    short& revents, int& news) override {
    ++tally["poll_watching"];
    if (watching && watch_breaks) {
      watching = false;
      revents = 0;
      news = -EIO;
      return 0;
    }
    return wait(fd, events, watching && watch == 42, timeout, revents, news);
  }
  int stat(const std::string&, port::FileInfo& out) override {
    if (int e = failure("stat")) return e;
    out = info;
    return 0;
  }
  bool in_group(gid_t) override { return member; }
  std::string group_name(gid_t g) override { return g == 20 ? "dialout" : std::to_string(g); }

  int open_flags = 0;
  std::string opened_path;

 private:
  int failure(const std::string& name) {
    auto it = fail.find(name);
    return it == fail.end() ? 0 : it->second;
  }
  int note(const std::string& name) {
    log(name);
    return failure(name);
  }
  void log(std::string call) {
    if (log_calls) calls.push_back(std::move(call));
  }
  // A poll: returns at once for data or a hang-up, else sleeps up to `timeout`; a watch of
  // the lines ends the sleep when CTS changes.
  int wait(int, short events, bool watched, std::chrono::microseconds timeout, short& revents,
           int& news) {
    ++polls;
    ++tally["poll"];
    shortest_poll = std::min<Clock::duration>(shortest_poll, timeout);
    revents = 0;
    news = 0;
    const auto changed = [&] {
      if (!watched || reported_changes_ == cts_changes_) return false;
      reported_changes_ = cts_changes_;
      news = 1;
      return true;
    };
    if (hangup) {
      revents = hangup;
      return 1;
    }
    run_script();
    if (!rx.empty() && (events & POLLIN)) {
      revents = POLLIN;
      return 1;
    }
    if (changed()) return 0;
    Clock::time_point until = clock_.now() + timeout;
    if (watched) {
      for (const auto& c : cts_script) {
        if (c.first > clock_.now()) until = std::min(until, c.first);
      }
      if (!answers_.empty())
        until = std::min(until, std::max(clock_.now(), answers_.front().first));
    }
    clock_.sleep_until(until);
    run_script();
    changed();
    return 0;
  }
  // CTS changes due by now: the script's (its last entry due wins) and the far end's answers
  // to RTS.
  void run_script() {
    const std::pair<Clock::time_point, bool>* due = nullptr;
    for (const auto& c : cts_script) {
      if (c.first <= clock_.now()) due = &c;
    }
    if (due) set_cts(due->second, due->first);
    while (!answers_.empty() && answers_.front().first <= clock_.now()) {
      set_cts(answers_.front().second, answers_.front().first);
      answers_.pop_front();
    }
  }
  void answer_rts(int bits) {
    if (!cts_follows_rts || cts_delay == Clock::duration::zero() || (bits & TIOCM_RTS) == 0) return;
    Clock::duration delay = cts_delay;
    if (!cts_delays.empty()) delay = cts_delays[answers_made_++ % cts_delays.size()];
    answers_.emplace_back(clock_.now() + delay, rts());
  }
  static std::string names(int bits) {
    std::string s;
    if (bits & TIOCM_DTR) s += "DTR";
    if (bits & TIOCM_RTS) s += s.empty() ? "RTS" : "|RTS";
    return s;
  }

  port::Clock& clock_;
  std::deque<std::pair<Clock::time_point, bool>> answers_;  // CTS answers to RTS still to come
  long cts_changes_ = 0;
  std::size_t answers_made_ = 0;
  long reported_changes_ = 0;
};

}  // namespace porttest
