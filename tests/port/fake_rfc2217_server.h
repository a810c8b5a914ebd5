// A serial port server in memory, for the network port's tests in virtual time: the far end
// of a connection with a delay each way, a Telnet side whose answers a test chooses
// (refusals, wrong values, silence), and a serial line behind it that sends at a given pace
// with a radio whose CTS follows RTS. Everything it received is recorded with its time, so a
// test asserts on what reached the server and when.
#pragma once

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "port/clock.h"
#include "port/net_stream.h"
#include "port/rfc2217_port.h"
#include "port/telnet.h"

namespace porttest {

using port::Clock;
namespace telnet = port::telnet;
namespace com = port::com;

class FakeServer : private telnet::Receiver {
 public:
  explicit FakeServer(port::VirtualClock& clock) : clock_(clock) {}

  // How it answers.
  bool telnet_server = true;      // false: a plain TCP port that never answers
  bool accept_com_port = true;    // DO or DONT to the client's WILL COM-PORT
  bool offer_com_port = false;    // sends WILL COM-PORT of its own when the client connects
  bool offer_echo = false;        // sends WILL ECHO when the client connects
  bool accept_binary_us = true;   // WILL or WONT to the client's DO BINARY
  bool accept_binary_him = true;  // DO or DONT to the client's WILL BINARY
  bool answer_commands = true;    // answers each COM port command
  std::map<std::uint8_t, std::vector<std::uint8_t>> answer_with;  // a command's answer value
  int close_after_data = -1;     // ends the connection after this many data bytes
  bool hang_up_at_once = false;  // ends the connection when the client first says anything
  std::string dial_error;        // the connection cannot be made: why
  Clock::duration delay{0};      // each way
  // The serial line and the radio behind it.
  Clock::duration char_time = std::chrono::microseconds(4167);  // 2400 baud
  bool cts_follows_rts = true;  // CTS rises after RTS (with DTR up) and falls after it
  Clock::duration cts_delay = std::chrono::milliseconds(2);
  int cts_drop_after_data = -1;  // CTS falls (and stays down) after this many data bytes

  // What it received.
  std::vector<std::uint8_t> raw;                    // every byte from the client, as it came
  std::vector<std::uint8_t> negotiations;           // verb, option pairs, in order
  std::vector<std::vector<std::uint8_t>> commands;  // COM port commands: command, value...
  std::vector<std::uint8_t> line;                   // data bytes, in order
  std::vector<Clock::time_point> line_arrived;      // when each reached the server
  std::vector<Clock::time_point> line_done;         // when each left the far line
  std::size_t most_waiting = 0;                     // the most bytes ever waiting for the far line
  struct Change {
    Clock::time_point at;
    bool rts;
    bool on;
  };
  std::vector<Change> changes;  // RTS and DTR as set by SET-CONTROL
  std::vector<Clock::time_point> cts_rises;
  bool rts = false, dtr = false, cts = false;
  int dials = 0;
  bool connected = false;

  // The client's end of a new connection.
  std::unique_ptr<port::Stream> dial(std::string& error) {
    if (!dial_error.empty()) {
      error = dial_error;
      return nullptr;
    }
    ++dials;
    connected = true;
    parser_ = telnet::Parser{};
    to_client_.clear();
    from_client_.clear();
    data_count_ = 0;
    if (telnet_server) {
      telnet::Bytes hello;
      if (offer_com_port) telnet::append_negotiation(hello, telnet::kWill, telnet::kComPort);
      if (offer_echo) telnet::append_negotiation(hello, telnet::kWill, telnet::kEcho);
      if (!hello.empty()) send(hello);
    }
    return std::make_unique<End>(*this);
  }
  port::Dialer dialer() {
    return [this](const std::string&, const std::string&, Clock&, Clock::time_point,
                  std::string& error) { return dial(error); };
  }

  // Sends to the client, as the server: data (0xFF doubled) or a COM port message.
  void send_data(std::vector<std::uint8_t> bytes) {
    telnet::Bytes out;
    telnet::append_data(out, bytes);
    send(out);
  }
  void send_com(std::uint8_t command, std::vector<std::uint8_t> value) {
    telnet::Bytes out;
    telnet::append_subnegotiation(out, telnet::kComPort, command, value);
    send(out);
  }
  void send(const telnet::Bytes& bytes) { to_client_.push_back({clock_.now() + delay, bytes}); }
  void hang_up() {
    connected = false;
    to_client_.push_back({clock_.now() + delay, {}});
  }

  // Carries out everything due by now.
  void advance() {
    const Clock::time_point now = clock_.now();
    while (!from_client_.empty() && from_client_.front().at <= now) {
      Timed t = std::move(from_client_.front());
      from_client_.pop_front();
      if (!connected) continue;
      at_ = t.at;
      raw.insert(raw.end(), t.bytes.begin(), t.bytes.end());
      if (hang_up_at_once) {
        hang_up();
        continue;
      }
      parser_.feed(t.bytes, *this);
    }
    if (cts_change_ && cts_change_->first <= now) {
      set_cts(cts_change_->second);
      cts_change_.reset();
    }
  }
  Clock::time_point next_event() const {
    Clock::time_point t = Clock::time_point::max();
    if (!from_client_.empty()) t = std::min(t, from_client_.front().at);
    if (!to_client_.empty()) t = std::min(t, to_client_.front().at);
    if (cts_change_) t = std::min(t, cts_change_->first);
    return t;
  }
  // Whether RTS ever fell while a byte that had come before the fall was still on the far
  // line: a frame cut short.
  bool frame_cut() const {
    for (const Change& c : changes) {
      if (!c.rts || c.on) continue;
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line_arrived[i] < c.at && line_done[i] > c.at) return true;
      }
    }
    return false;
  }
  // The values of the commands of one kind, in order.
  std::vector<std::vector<std::uint8_t>> commands_of(std::uint8_t command) const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& c : commands) {
      if (c[0] == command) out.emplace_back(c.begin() + 1, c.end());
    }
    return out;
  }

 private:
  struct Timed {
    Clock::time_point at;
    telnet::Bytes bytes;  // empty: the connection ends here
  };

  class End final : public port::Stream {
   public:
    explicit End(FakeServer& s) : s_(s), generation_(s.dials) {}
    long send(std::span<const std::uint8_t> bytes) override {
      if (!alive()) return -EPIPE;
      s_.from_client_.push_back({s_.clock_.now() + s_.delay, {bytes.begin(), bytes.end()}});
      s_.advance();
      return static_cast<long>(bytes.size());
    }
    long receive(std::span<std::uint8_t> into) override {
      s_.advance();
      if (generation_ != s_.dials) return 0;
      if (!pending_.empty()) return take(into);
      if (s_.to_client_.empty() || s_.to_client_.front().at > s_.clock_.now()) return -EAGAIN;
      Timed t = std::move(s_.to_client_.front());
      s_.to_client_.pop_front();
      if (t.bytes.empty()) {
        ended_ = true;
        return 0;
      }
      pending_ = std::move(t.bytes);
      return take(into);
    }
    void wait(bool, Clock::time_point deadline) override {
      s_.advance();
      if (!pending_.empty() || ended_) return;
      const Clock::time_point until = std::min(deadline, s_.next_event());
      if (until > s_.clock_.now()) s_.clock_.sleep_until(until);
      s_.advance();
    }

   private:
    bool alive() const { return generation_ == s_.dials && !ended_; }
    long take(std::span<std::uint8_t> into) {
      const std::size_t n = std::min(into.size(), pending_.size());
      std::copy_n(pending_.begin(), n, into.begin());
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
      return static_cast<long>(n);
    }
    FakeServer& s_;
    int generation_;
    telnet::Bytes pending_;
    bool ended_ = false;
  };

  void set_cts(bool on) {
    if (on == cts) return;
    cts = on;
    if (on) cts_rises.push_back(clock_.now());
    send_com(com::kServerAnswer + com::kNotifyModemState,
             {static_cast<std::uint8_t>((on ? com::kCts : 0) | com::kCtsChanged)});
  }
  void lines_changed() {
    if (!cts_follows_rts || cts_dropped_) return;
    cts_change_ = {at_ + cts_delay, rts && dtr};
  }

  // telnet::Receiver: what the client sent.
  void data(std::uint8_t byte) override {
    line.push_back(byte);
    line_arrived.push_back(at_);
    const Clock::time_point start = std::max(at_, line_free_);
    line_free_ = start + char_time;
    line_done.push_back(line_free_);
    std::size_t waiting = 0;
    for (Clock::time_point d : line_done) waiting += d > at_ ? 1 : 0;
    most_waiting = std::max(most_waiting, waiting);
    ++data_count_;
    if (close_after_data >= 0 && data_count_ >= close_after_data) hang_up();
    if (cts_drop_after_data >= 0 && data_count_ == cts_drop_after_data) {
      cts_dropped_ = true;
      cts_change_.reset();
      set_cts(false);
    }
  }
  void negotiation(std::uint8_t verb, std::uint8_t option) override {
    negotiations.push_back(verb);
    negotiations.push_back(option);
    if (!telnet_server) return;
    telnet::Bytes out;
    if (verb == telnet::kWill) {
      const bool yes = option == telnet::kComPort  ? accept_com_port
                       : option == telnet::kBinary ? accept_binary_him
                                                   : false;
      telnet::append_negotiation(out, yes ? telnet::kDo : telnet::kDont, option);
    } else if (verb == telnet::kDo) {
      const bool yes = option == telnet::kBinary && accept_binary_us;
      telnet::append_negotiation(out, yes ? telnet::kWill : telnet::kWont, option);
    } else {
      return;
    }
    send(out);
  }
  void subnegotiation(std::span<const std::uint8_t> body) override {
    if (body.size() < 2 || body[0] != telnet::kComPort) return;
    commands.emplace_back(body.begin() + 1, body.end());
    const std::uint8_t command = body[1];
    const std::vector<std::uint8_t> value(body.begin() + 2, body.end());
    if (command == com::kSetControl && !value.empty()) {
      const std::uint8_t v = value[0];
      if (v == com::kRtsOn || v == com::kRtsOff) {
        rts = v == com::kRtsOn;
        changes.push_back({at_, true, rts});
        lines_changed();
      } else if (v == com::kDtrOn || v == com::kDtrOff) {
        dtr = v == com::kDtrOn;
        changes.push_back({at_, false, dtr});
        lines_changed();
      }
    }
    if (!telnet_server || !answer_commands) return;
    if (command == com::kSetLineStateMask || command == com::kSetModemStateMask) return;
    const auto chosen = answer_with.find(command);
    send_com(com::kServerAnswer + command, chosen != answer_with.end() ? chosen->second : value);
  }

  port::VirtualClock& clock_;
  telnet::Parser parser_;
  std::deque<Timed> to_client_;
  std::deque<Timed> from_client_;
  Clock::time_point at_{};  // when what is being acted on arrived
  Clock::time_point line_free_{};
  int data_count_ = 0;
  bool cts_dropped_ = false;
  std::optional<std::pair<Clock::time_point, bool>> cts_change_;
};

}  // namespace porttest
