/*
 * Runs a serial port on an RFC 2217 server through a Telnet stream. Outgoing messages collect in
 * out_ and leave through flush; pump_in reads what has arrived and feeds the parser, which calls
 * back into data, negotiation and subnegotiation. There is no thread: the port moves on when its
 * methods are called, so those that report state pump first. Frame bytes wait in tx_ until
 * hand_over releases them at the far line's pace, estimated in line_free_at_. A lost connection
 * leaves stream_ null and its reason in trouble_; set_dtr(true) dials again.
 */
#include "port/rfc2217_port.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "port/unavailable_port.h"

namespace port {
namespace {

using telnet::kBinary;
using telnet::kComPort;
using telnet::kDo;
using telnet::kDont;
using telnet::kSuppressGa;
using telnet::kWill;
using telnet::kWont;

// The options we take up on either side; every other one is refused (ECHO above all: the
// server would send our frames back).
bool welcome(std::uint8_t option) {
  return option == kBinary || option == kSuppressGa || option == kComPort;
}

std::string seconds_text(Clock::duration d) {
  const auto s = std::chrono::ceil<std::chrono::seconds>(d).count();
  return std::to_string(s) + (s == 1 ? " second" : " seconds");
}

// `value` is one that send_control has queued, so what is left for the default case is RTS on or
// off.
const char* control_name(std::uint8_t value) {
  switch (value) {
    case com::kNoFlowControl:
      return "to turn off flow control";
    case com::kDtrOn:
    case com::kDtrOff:
      return "to set DTR";
    default:
      return "to set RTS";
  }
}

}  // namespace

// An IPv6 address gets its brackets back: "fe80::1" and "4001" give "[fe80::1]:4001". name_ is
// built from the members, since the parameters have been moved from; host_ and service_ must
// therefore be declared before it.
Rfc2217Port::Rfc2217Port(std::string host, std::string service, Clock& clock, Dialer dial)
    : host_(std::move(host)),
      service_(std::move(service)),
      name_((host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_) + ":" + service_),
      clock_(clock),
      dial_(std::move(dial)) {}

Rfc2217Port::~Rfc2217Port() {
  close();
}

std::string Rfc2217Port::device() const {
  return std::string(kNetworkScheme) + "://" + name_;
}

// Forgets what belongs to one connection, unsent and unread bytes included. The speed, opened_ and
// trouble_ stay, because set_dtr dials again with them.
void Rfc2217Port::reset_session() {
  parser_ = telnet::Parser{};
  options_ = {};
  awaited_ = {};
  controls_asked_.clear();
  negotiating_ = true;
  discarding_ = false;
  refusal_.clear();
  out_.clear();
  cts_ = false;
  dtr_ = false;
  suspended_ = false;
  line_error_ = false;
  tx_.clear();
  rx_.clear();
  in_flight_ = false;
  line_free_at_ = clock_.now();
}

bool Rfc2217Port::open(unsigned baud, std::string& reason) {
  // A second open ends the earlier connection first; it also leaves opened_ false in case this
  // attempt fails.
  close();
  if (baud == 0) {
    reason = name_ + ": no line speed";
    return false;
  }
  baud_ = baud;
  // Ten bits a character, in nanoseconds: 9600 baud gives 10,000,000,000 / 9600 = 1,041,666 ns.
  // The check for zero above keeps this from dividing by zero.
  char_time_ = std::chrono::duration_cast<Clock::duration>(
      std::chrono::nanoseconds(10'000'000'000LL / baud));  // start, 8 data and stop bits
  flow_ = false;
  trouble_.clear();
  if (!connect(reason)) {
    // connect can fail with the stream still up, for example after a refusal, so it is dropped
    // here.
    stream_.reset();
    return false;
  }
  opened_ = true;
  return true;
}

bool Rfc2217Port::connect(std::string& reason) {
  reset_session();
  std::string error;
  stream_ = dial_ ? dial_(host_, service_, clock_, clock_.now() + kDialLimit, error) : nullptr;
  if (!stream_) {
    reason = name_ + ": " + (error.empty() ? std::string("cannot connect") : error);
    return false;
  }
  // One deadline for both the option talk and the settings, counted from the end of dialling.
  const Clock::time_point deadline = clock_.now() + kNegotiationLimit;
  // The states must be WantYes before the server's replies are read: negotiation then takes them
  // as answers, where from No it would reply to them as new requests.
  options_[kBinary] = {Q::WantYes, Q::WantYes};
  options_[kComPort].us = Q::WantYes;
  telnet::append_negotiation(out_, kWill, kBinary);
  telnet::append_negotiation(out_, kDo, kBinary);
  telnet::append_negotiation(out_, kWill, kComPort);
  flush();
  if (!await(deadline, &Rfc2217Port::options_settled)) {
    reason = stream_ ? name_ + " did not answer as an RFC 2217 server within " +
                           seconds_text(kNegotiationLimit)
                     : trouble_;
    return false;
  }
  const Option& com_port = options_[kComPort];
  // COM port control on either side is enough, while BINARY below is needed in both directions.
  if (com_port.us != Q::Yes && com_port.him != Q::Yes) {
    reason = name_ + " refuses serial port control (the Telnet COM port option)";
    return false;
  }
  if (options_[kBinary].us != Q::Yes || options_[kBinary].him != Q::Yes) {
    reason = name_ + " refuses binary transmission (Telnet BINARY)";
    return false;
  }

  // High byte first: 9600 is 0x2580 and goes out as 00 00 25 80.
  const std::uint8_t rate[4] = {
      static_cast<std::uint8_t>(baud_ >> 24), static_cast<std::uint8_t>(baud_ >> 16),
      static_cast<std::uint8_t>(baud_ >> 8), static_cast<std::uint8_t>(baud_)};
  const std::uint8_t eight = 8;
  const std::uint8_t none = com::kParityNone;
  const std::uint8_t one = com::kOneStopBit;
  send_command(com::kSetBaudRate, rate);
  send_command(com::kSetDataSize, {&eight, 1});
  send_command(com::kSetParity, {&none, 1});
  send_command(com::kSetStopSize, {&one, 1});
  // Must be set before await reads anything, since answer ignores replies to settings that are not
  // awaited.
  awaited_ = {.baud = true, .size = true, .parity = true, .stop = true, .purge = true};
  send_control(com::kNoFlowControl);
  send_control(com::kDtrOff);
  send_control(com::kRtsOff);
  const std::uint8_t line_mask = kLineStateMask;
  const std::uint8_t modem_mask = kModemStateMask;
  send_command(com::kSetLineStateMask, {&line_mask, 1});
  send_command(com::kSetModemStateMask, {&modem_mask, 1});
  // From here until the server answers the purge, received data is dropped, so old bytes in its
  // buffers do not reach the link.
  send_purge(com::kPurgeBoth);
  flush();
  const bool answered = await(deadline, &Rfc2217Port::settings_answered);
  // Looked at before `answered`, because a refusal also ends the wait with true; it is also the
  // better reason if the connection went down right after it.
  if (!refusal_.empty()) {
    reason = refusal_;
    return false;
  }
  if (!answered) {
    if (!stream_) {
      reason = trouble_;
      return false;
    }
    // Names the first item still unanswered, in the order in which they were sent.
    const char* what = awaited_.baud     ? "the line speed"
                       : awaited_.size   ? "the data size"
                       : awaited_.parity ? "the parity"
                       : awaited_.stop   ? "the stop bits"
                       : awaited_.purge  ? "the purge of its buffers"
                                         : "the line controls";
    reason = name_ + " did not answer " + what + " within " + seconds_text(kNegotiationLimit);
    return false;
  }
  rx_.clear();
  line_error_ = false;
  // From here on a refused control or a dropped option ends the connection instead of failing the
  // open.
  negotiating_ = false;
  return true;
}

bool Rfc2217Port::options_settled() const {
  const Option& b = options_[kBinary];
  const Option& c = options_[kComPort];
  // For the COM port option it is enough that the server has taken it up on its own side, even if
  // our offer is still unanswered.
  return b.us != Q::WantYes && b.him != Q::WantYes && (c.us != Q::WantYes || c.him == Q::Yes);
}

bool Rfc2217Port::settings_answered() const {
  // A refusal settles the matter at once; the remaining answers are not waited for.
  return !refusal_.empty() || (!awaited_.any() && controls_asked_.empty());
}

// Reads and sends until `done` holds, the connection is lost or the deadline passes.
bool Rfc2217Port::await(Clock::time_point deadline, bool (Rfc2217Port::*done)() const) {
  for (;;) {
    pump_in();
    flush();
    if (!stream_) return false;
    // Asked before the clock, so an answer that has already arrived counts even at the deadline.
    if ((this->*done)()) return true;
    if (clock_.now() >= deadline) return false;
    stream_->wait(!out_.empty(), deadline);
  }
}

void Rfc2217Port::lose(std::string why) {
  // The first reason stands: once the stream is gone, later calls change nothing.
  if (!stream_) return;
  stream_.reset();
  trouble_ = std::move(why);
  // rx_ and tx_ are kept: bytes already received can still be read, and tx_state reports unsent
  // ones as held.
  cts_ = false;
  suspended_ = false;
  out_.clear();
}

void Rfc2217Port::close() {
  if (stream_) {
    // DTR and RTS off reach the server before the connection ends, as far as it lets them.
    send_control(com::kDtrOff);
    send_control(com::kRtsOff);
    // Bounds the wait for a connection that takes nothing; what is unsent by then is dropped.
    const Clock::time_point until = clock_.now() + kCloseLimit;
    flush();
    while (stream_ && !out_.empty() && clock_.now() < until) {
      stream_->wait(true, until);
      flush();
    }
  }
  stream_.reset();
  opened_ = false;
  tx_.clear();
  rx_.clear();
  out_.clear();
  in_flight_ = false;
  cts_ = false;
}

// Queues the message and sends nothing; the caller has to flush.
void Rfc2217Port::send_command(std::uint8_t command, std::span<const std::uint8_t> value) {
  telnet::append_subnegotiation(out_, kComPort, command, value);
}

void Rfc2217Port::send_control(std::uint8_t value) {
  send_command(com::kSetControl, {&value, 1});
  // A server that never answers must not make the list grow without end.
  constexpr std::size_t kMostAsked = 32;
  if (controls_asked_.size() >= kMostAsked) controls_asked_.pop_front();
  // Answers are matched by order: answer compares each one with the oldest value in this list.
  controls_asked_.push_back(value);
}

void Rfc2217Port::send_purge(std::uint8_t value) {
  send_command(com::kPurgeData, {&value, 1});
  // A purge of the send side alone leaves the received data valid, so nothing is discarded for it.
  if (value != com::kPurgeToSend) discarding_ = true;
}

void Rfc2217Port::flush() {
  if (!stream_ || out_.empty()) return;
  const long n = stream_->send(out_);
  if (n < 0) {
    lose(name_ + ": " + std::strerror(static_cast<int>(-n)));
    return;
  }
  // The connection may take a part, or nothing; the rest stays at the front for the next flush, so
  // the order of messages holds.
  out_.erase(out_.begin(), out_.begin() + n);
}

void Rfc2217Port::pump_in() {
  std::uint8_t buffer[4096];
  // Reads until nothing is waiting. The parser's callbacks can lose the connection in the middle,
  // which is why stream_ is tested again on each round.
  while (stream_) {
    const long n = stream_->receive(buffer);
    if (n == -EAGAIN) break;
    if (n == 0) {
      lose(name_ + " closed the connection");
      return;
    }
    if (n < 0) {
      lose(name_ + ": " + std::strerror(static_cast<int>(-n)));
      return;
    }
    parser_.feed({buffer, static_cast<std::size_t>(n)}, *this);
  }
  flush();  // what the server's messages call for in answer
}

// Hands the server what may go now: while nothing of the connection's own is still waiting
// to be sent, and the far line is at most kAhead characters behind with the byte handed.
void Rfc2217Port::hand_over() {
  flush();
  // A byte is added only once out_ is empty, so at most one frame byte waits there and the rest
  // stays in tx_, where a purge can still remove it.
  while (stream_ && !tx_.empty() && out_.empty() && !gated()) {
    const Clock::time_point now = clock_.now();
    if (line_free_at_ - now > (kAhead - 1) * char_time_) return;  // kAhead after this one
    telnet::append_data(out_, tx_.front());
    tx_.pop_front();
    // On an idle line the byte starts now, on a busy one after those before it. At 9600 baud two
    // bytes handed over at once make the line free about 1.04 ms and then 2.08 ms from now.
    line_free_at_ = std::max(line_free_at_, now) + char_time_;
    in_flight_ = true;
    flush();
  }
}

void Rfc2217Port::data(std::uint8_t byte) {
  if (discarding_) return;
  if (rx_.size() >= kRxCapacity) {
    line_error_ = true;  // as a UART's overrun: the byte is lost and the link hears of it
    return;
  }
  rx_.push_back(byte);
}

void Rfc2217Port::negotiation(std::uint8_t verb, std::uint8_t option) {
  Option& o = options_[option];
  // Noted before the switch changes the state, so that the check at the end can tell a loss from
  // an option that was not on.
  const bool was_com_port = options_[kComPort].us == Q::Yes || options_[kComPort].him == Q::Yes;
  switch (verb) {
    case kWill:
      // `him` is the server's side of an option, `us` ours. A reply goes out when a state changes
      // or a request is refused; a repeated WILL for an option already on gets none, so the two
      // sides cannot answer each other for ever.
      if (o.him == Q::No) {
        o.him = welcome(option) ? Q::Yes : Q::No;
        telnet::append_negotiation(out_, o.him == Q::Yes ? kDo : kDont, option);
      } else if (o.him == Q::WantYes) {
        // This is the answer to our own DO; replying to it would begin another round.
        o.him = Q::Yes;
      }
      break;
    case kWont:
      // Confirms the end of an option that was on. After our own request, or with the option
      // already off, nothing is owed.
      if (o.him == Q::Yes) telnet::append_negotiation(out_, kDont, option);
      o.him = Q::No;
      break;
    case kDo:
      if (o.us == Q::No) {
        o.us = welcome(option) ? Q::Yes : Q::No;
        telnet::append_negotiation(out_, o.us == Q::Yes ? kWill : kWont, option);
      } else if (o.us == Q::WantYes) {
        o.us = Q::Yes;
      }
      break;
    case kDont:
      if (o.us == Q::Yes) telnet::append_negotiation(out_, kWont, option);
      o.us = Q::No;
      break;
  }
  // Once open, the port depends on both: a server that drops either is no longer usable.
  if (!negotiating_) {
    const bool com_port = options_[kComPort].us == Q::Yes || options_[kComPort].him == Q::Yes;
    // One side may go while the other stays on; the connection is given up when neither is left.
    if (was_com_port && !com_port) {
      // Sent first, because lose clears out_ and the reply just queued would go with it.
      flush();
      lose(name_ + " stopped serial port control");
    } else if (option == kBinary && (o.us != Q::Yes || o.him != Q::Yes)) {
      flush();
      lose(name_ + " stopped binary transmission");
    }
  }
}

void Rfc2217Port::subnegotiation(std::span<const std::uint8_t> body) {
  // The body is the option, the command and then the value; with fewer than two bytes there is no
  // command to act on.
  if (body.size() < 2 || body[0] != kComPort) return;
  answer(body[1], body.subspan(2));
}

// A COM port option message from the server: an answer to one of ours, or a notification.
void Rfc2217Port::answer(std::uint8_t command, std::span<const std::uint8_t> value) {
  const auto set_refusal = [this](std::string text) {
    // Keeps the first refusal, so later ones do not hide it.
    if (refusal_.empty()) refusal_ = std::move(text);
  };
  // A missing value reads as 0, which for the data size counts as a refusal, since it is not 8.
  const unsigned first = value.empty() ? 0u : value[0];
  switch (command) {
    case com::kServerAnswer + com::kSignature:
      // An empty signature asks for ours.
      if (value.empty()) {
        static constexpr std::uint8_t kOurs[] = {'a', 'r', 'v'};
        send_command(com::kSignature, kOurs);
        flush();
      }
      break;
    case com::kServerAnswer + com::kSetBaudRate: {
      // An answer nobody is waiting for is ignored; a rate reported later neither refuses nor ends
      // the connection.
      if (!awaited_.baud) break;
      awaited_.baud = false;
      unsigned rate = 0;
      // Shifts the bytes in, high one first: 00 00 25 80 gives 37 * 256 + 128 = 9600. An answer
      // shorter than four bytes is refused below whatever it adds up to.
      for (std::size_t i = 0; i < 4 && i < value.size(); ++i) rate = rate << 8 | value[i];
      if (value.size() < 4 || rate != baud_) {
        set_refusal(name_ + " refuses " + std::to_string(baud_) + " baud (it keeps " +
                    std::to_string(rate) + ")");
      }
      break;
    }
    case com::kServerAnswer + com::kSetDataSize:
      if (!awaited_.size) break;
      awaited_.size = false;
      if (first != 8)
        set_refusal(name_ + " refuses 8 data bits (it keeps " + std::to_string(first) + ")");
      break;
    case com::kServerAnswer + com::kSetParity:
      if (!awaited_.parity) break;
      awaited_.parity = false;
      if (first != com::kParityNone) set_refusal(name_ + " refuses to send without parity");
      break;
    case com::kServerAnswer + com::kSetStopSize:
      if (!awaited_.stop) break;
      awaited_.stop = false;
      if (first != com::kOneStopBit) set_refusal(name_ + " refuses one stop bit");
      break;
    case com::kServerAnswer + com::kSetControl: {
      // With nothing asked this is no answer to us and is ignored.
      if (controls_asked_.empty()) break;
      const std::uint8_t asked = controls_asked_.front();
      controls_asked_.pop_front();
      if (first == asked) break;
      const std::string text = name_ + " refuses " + control_name(asked);
      // During connect the refusal is kept for connect to report as its reason; on an open port
      // there is no such caller, so the connection ends.
      if (negotiating_) {
        set_refusal(text);
      } else {
        lose(text);
      }
      break;
    }
    case com::kServerAnswer + com::kNotifyLineState:
      // Just the bits we asked for with the mask count; the flag then stays set until
      // take_line_error reads it.
      if ((first & kLineStateMask) != 0) line_error_ = true;
      break;
    case com::kServerAnswer + com::kNotifyModemState:
      cts_ = (first & com::kCts) != 0;
      break;
    case com::kServerAnswer + com::kFlowSuspend:
      suspended_ = true;
      break;
    case com::kServerAnswer + com::kFlowResume:
      suspended_ = false;
      break;
    case com::kServerAnswer + com::kPurgeData:
      // What arrives after the answer was received after the purge.
      if (first != com::kPurgeToSend) discarding_ = false;
      awaited_.purge = false;
      break;
    default:
      break;  // the masks' answers, and whatever else a server may send
  }
}

void Rfc2217Port::set_dtr(bool on) {
  if (!opened_) return;
  if (on && !stream_) {
    // The start of a connection with the radio: a server that has dropped us since is
    // dialled again first.
    const std::string before = trouble_;
    // connect uses the speed that open stored, and starts the session afresh with DTR and RTS off.
    std::string reason;
    if (connect(reason)) {
      trouble_.clear();
    } else {
      stream_.reset();
      // connect may have overwritten trouble_ through lose, so the text is rebuilt from the copy:
      // why the connection went, then why dialling failed.
      trouble_ = before + "; dialled again: " + reason;
    }
  }
  if (!stream_) return;
  dtr_ = on;
  send_control(on ? com::kDtrOn : com::kDtrOff);
  flush();
}

void Rfc2217Port::set_rts(bool on) {
  if (!stream_) return;
  // Whatever the radio sends after this belongs to the frame that follows: a purge the server
  // never answered stops discarding here.
  if (on) discarding_ = false;
  send_control(on ? com::kRtsOn : com::kRtsOff);
  flush();
}

bool Rfc2217Port::cts() {
  pump_in();
  // Without a connection CTS reads as off, whatever was reported last.
  return stream_ && cts_;
}

std::size_t Rfc2217Port::write_some(std::span<const std::uint8_t> bytes) {
  if (!opened_) return 0;
  // Bytes beyond the room are not taken, and the count returned tells the caller where to go on.
  // The inner min keeps the unsigned subtraction from wrapping. After a lost connection bytes are
  // still taken, and tx_state then reports them as held.
  const std::size_t room = kTxCapacity - std::min(kTxCapacity, tx_.size());
  const std::size_t n = std::min(room, bytes.size());
  tx_.insert(tx_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
  // Read before handing over, so that gated() decides on the server's latest messages.
  pump_in();
  hand_over();
  return n;
}

TxState Rfc2217Port::tx_state() {
  pump_in();
  hand_over();
  if (!stream_) return tx_.empty() ? TxState::Empty : TxState::Held;
  const Clock::time_point now = clock_.now();
  // Data still here, or handed over but not yet taken by the connection: it leaves while the
  // far line has bytes to send; after that nothing moves (CTS low, a pause the server asked
  // for, a connection that takes nothing) and the link's time-out runs.
  if (!tx_.empty() || (in_flight_ && !out_.empty()))
    return now < line_free_at_ ? TxState::Sending : TxState::Held;
  // By the estimate the last byte is out at line_free_at_; kEndSlack character times more are
  // allowed before the frame counts as gone, since the server does not report its end here.
  if (in_flight_ && now < line_free_at_ + kEndSlack * char_time_) return TxState::Sending;
  in_flight_ = false;
  return TxState::Empty;
}

int Rfc2217Port::take_byte() {
  pump_in();
  // -1 cannot be mistaken for data, as bytes come back as 0 to 255.
  if (rx_.empty()) return -1;
  const int c = rx_.front();
  rx_.pop_front();
  return c;
}

bool Rfc2217Port::rx_empty() {
  pump_in();
  return rx_.empty();
}

void Rfc2217Port::purge(Direction d) {
  if (!opened_) return;
  // Brings in what already waits on the socket, so that it is cleared with the rest; later bytes
  // are dropped until the server answers the purge.
  pump_in();
  const bool rx = d == Direction::Rx || d == Direction::Both;
  const bool tx = d == Direction::Tx || d == Direction::Both;
  if (rx) rx_.clear();
  if (tx) {
    tx_.clear();
    // What the server already has still goes unless the purge reaches it first.
    in_flight_ = false;
  }
  if (!stream_) return;
  send_purge(rx && tx ? com::kPurgeBoth : rx ? com::kPurgeReceived : com::kPurgeToSend);
  flush();
}

bool Rfc2217Port::take_line_error() {
  pump_in();
  const bool error = line_error_;
  // Reading clears the flag, so one error is reported once.
  line_error_ = false;
  return error;
}

void Rfc2217Port::wait_event(Clock::time_point deadline) {
  const Clock::time_point now = clock_.now();
  // At most one second at a time, so this can return well before `deadline`; the caller has to
  // check its condition and call again.
  Clock::time_point until = std::min(deadline, now + std::chrono::seconds(1));
  if (!stream_) {
    // There is no socket to wait on, but the time must still pass: returning at once would leave a
    // caller's loop spinning.
    clock_.sleep_until(until);
    return;
  }
  hand_over();
  const bool data_waits = !tx_.empty() || (in_flight_ && !out_.empty());
  if (!tx_.empty() && !gated() && out_.empty()) {
    // The moment at which hand_over would let the next byte go; waiting longer would leave a gap
    // in the frame.
    until = std::min(until, line_free_at_ - (kAhead - 1) * char_time_);  // the next byte's turn
  } else if (data_waits && now < line_free_at_) {
    until = std::min(until, line_free_at_);  // held from then on
  } else if (!data_waits && in_flight_) {
    until = std::min(until, line_free_at_ + kEndSlack * char_time_);  // the frame has gone
  }
  // The moment has already come, so the caller should look at the state again rather than wait.
  if (until <= now) return;
  // Tested again, since hand_over may have lost the connection.
  if (stream_) stream_->wait(!out_.empty(), until);
  pump_in();
  hand_over();
}

std::unique_ptr<SerialPort> open_network(const PortTarget& target, Clock& clock) {
  if (target.scheme != kNetworkScheme) return nullptr;
  std::string host, service, error;
  // A target from ARV_COMn arrives here with its HOST:PORT unchecked. A bad one gives a port that
  // carries the message, not a null pointer.
  if (!split_host_port(target.options, host, service, error)) {
    return std::make_unique<UnavailablePort>(
        target.text(), "not a network port: " + target.text() + " (rfc2217://HOST:PORT)");
  }
  return std::make_unique<Rfc2217Port>(host, service, clock);
}

// Has to run before a link asks the registry for its opener, which is built from the schemes known
// at that moment.
void register_network_ports(PortRegistry& registry) {
  registry.add(kNetworkScheme, [] { return Opener(open_network); });
}

}  // namespace port
