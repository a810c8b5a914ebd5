// A serial port behind a network server that speaks the Telnet COM port option (RFC 2217): a
// serial device server on a bench or in a vehicle, ser2net, ... The target is written
// rfc2217://HOST:PORT.
//
// Opening dials the server and negotiates: Telnet BINARY both ways, the COM port option,
// then the line (SET-BAUDRATE, SET-DATASIZE, SET-PARITY, SET-STOPSIZE), no flow control at the
// server, DTR and RTS off (SET-CONTROL), notifications of CTS and its changes
// (SET-MODEMSTATE-MASK) and of receive errors (SET-LINESTATE-MASK), and both of the server's
// buffers purged (PURGE-DATA). Every answer is checked: a server that refuses an option or a
// setting, answers nothing in time, or cannot be reached says so, naming itself
// ("bench3:4001: Connection refused", "bench3:4001 refuses 2400 baud (it keeps 9600)").
//
// The modem lines travel as messages. RTS and DTR go out as SET-CONTROL at once; CTS is what
// the last NOTIFY-MODEMSTATE said. Transmission is gated here, not at the server (the
// server's own hardware flow control would hand RTS to its UART): while CTS flow control is
// on, a byte goes out only while CTS reads high, and the server is never more than kAhead
// characters ahead of its line, so that a CTS drop still stops a frame within a few
// characters plus the network's delay. The server cannot tell when its line has sent a
// byte, so the line's pace is reckoned here from when each byte left: the transmitter reads
// empty kEndSlack character times after the last byte's turn on the far line, and the RTS
// drop that follows reaches the server behind every byte of the frame.
//
// A server that closes the connection, or a connection that fails, makes the port lost: CTS
// reads low, nothing more arrives and whatever waits on the radio fails at its usual time-out;
// trouble() says what happened. The next connection with the radio (DTR rising) dials the
// server again first. Time-outs are measured on the clock given; the network's own waits
// are real ones.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "port/com_ports.h"
#include "port/net_stream.h"
#include "port/registry.h"
#include "port/serial_port.h"
#include "port/telnet.h"

namespace port {

// The command bytes of the COM port option; an answer from the server adds kServerAnswer.
namespace com {
constexpr std::uint8_t kSignature = 0;
constexpr std::uint8_t kSetBaudRate = 1;
constexpr std::uint8_t kSetDataSize = 2;
constexpr std::uint8_t kSetParity = 3;
constexpr std::uint8_t kSetStopSize = 4;
constexpr std::uint8_t kSetControl = 5;
constexpr std::uint8_t kNotifyLineState = 6;
constexpr std::uint8_t kNotifyModemState = 7;
constexpr std::uint8_t kFlowSuspend = 8;
constexpr std::uint8_t kFlowResume = 9;
constexpr std::uint8_t kSetLineStateMask = 10;
constexpr std::uint8_t kSetModemStateMask = 11;
constexpr std::uint8_t kPurgeData = 12;
constexpr std::uint8_t kServerAnswer = 100;

constexpr std::uint8_t kParityNone = 1;
constexpr std::uint8_t kOneStopBit = 1;
// SET-CONTROL values.
constexpr std::uint8_t kNoFlowControl = 1;
constexpr std::uint8_t kDtrOn = 8;
constexpr std::uint8_t kDtrOff = 9;
constexpr std::uint8_t kRtsOn = 11;
constexpr std::uint8_t kRtsOff = 12;
// PURGE-DATA values: the server's buffer of what the line received, of what it is to send.
constexpr std::uint8_t kPurgeReceived = 1;
constexpr std::uint8_t kPurgeToSend = 2;
constexpr std::uint8_t kPurgeBoth = 3;
// NOTIFY-MODEMSTATE bits.
constexpr std::uint8_t kCts = 0x10;
constexpr std::uint8_t kCtsChanged = 0x01;
// NOTIFY-LINESTATE bits that mean a character was received wrong.
constexpr std::uint8_t kFifoError = 0x80;
constexpr std::uint8_t kBreak = 0x10;
constexpr std::uint8_t kFramingError = 0x08;
constexpr std::uint8_t kParityError = 0x04;
constexpr std::uint8_t kOverrun = 0x02;
}  // namespace com

class Rfc2217Port final : public SerialPort, private telnet::Receiver {
 public:
  // Name lookup and connection together, and the negotiation after them, each within:
  static constexpr std::chrono::seconds kDialLimit{5};
  static constexpr std::chrono::seconds kNegotiationLimit{5};
  // The most characters handed to the server ahead of its line.
  static constexpr int kAhead = 4;
  // How long after its turn on the far line the last byte counts as sent, in character
  // times: what network jitter and the server's own delay may add.
  static constexpr int kEndSlack = 2;
  static constexpr std::size_t kTxCapacity = 256;
  // Received bytes kept for the link; more before it reads them counts as an overrun.
  static constexpr std::size_t kRxCapacity = 65536;
  static constexpr std::uint8_t kModemStateMask = com::kCts | com::kCtsChanged;
  static constexpr std::uint8_t kLineStateMask =
      com::kFifoError | com::kBreak | com::kFramingError | com::kParityError | com::kOverrun;
  // How long closing waits for DTR and RTS off to reach the server.
  static constexpr std::chrono::milliseconds kCloseLimit{500};

  Rfc2217Port(std::string host, std::string service, Clock& clock, Dialer dial = dial_tcp);
  ~Rfc2217Port() override;
  Rfc2217Port(const Rfc2217Port&) = delete;
  Rfc2217Port& operator=(const Rfc2217Port&) = delete;

  bool open(unsigned baud, std::string& reason) override;
  void close() override;
  bool is_open() const override { return opened_; }
  std::string device() const override;

  void set_dtr(bool on) override;
  void set_rts(bool on) override;
  bool cts() override;
  void set_cts_flow(bool on) override { flow_ = on; }

  std::size_t write_some(std::span<const std::uint8_t> bytes) override;
  TxState tx_state() override;
  int take_byte() override;
  bool rx_empty() override;
  void purge(Direction d) override;
  bool take_line_error() override;
  void wait_event(Clock::time_point deadline) override;
  std::string trouble() const override { return trouble_; }

  // "bench3:4001", as messages name the server.
  const std::string& name() const { return name_; }
  bool lost() const { return opened_ && !stream_; }

 private:
  enum class Q : std::uint8_t { No, Yes, WantYes };
  struct Option {
    Q us = Q::No;   // our side: WILL / WONT
    Q him = Q::No;  // the server's side: DO / DONT
  };
  // The answers the line settings still wait for.
  struct Awaited {
    bool baud = false, size = false, parity = false, stop = false, purge = false;
    bool any() const { return baud || size || parity || stop || purge; }
  };

  bool connect(std::string& reason);
  bool await(Clock::time_point deadline, bool (Rfc2217Port::*done)() const);
  bool options_settled() const;
  bool settings_answered() const;
  void reset_session();
  void lose(std::string why);
  void send_command(std::uint8_t command, std::span<const std::uint8_t> value);
  void send_control(std::uint8_t value);
  void send_purge(std::uint8_t value);
  void flush();
  void pump_in();
  void hand_over();
  bool gated() const { return suspended_ || (flow_ && !cts_); }

  // telnet::Receiver
  void data(std::uint8_t byte) override;
  void negotiation(std::uint8_t verb, std::uint8_t option) override;
  void subnegotiation(std::span<const std::uint8_t> body) override;
  void answer(std::uint8_t command, std::span<const std::uint8_t> value);

  std::string host_;
  std::string service_;
  std::string name_;
  Clock& clock_;
  Dialer dial_;

  bool opened_ = false;
  unsigned baud_ = 0;
  Clock::duration char_time_{};
  std::unique_ptr<Stream> stream_;
  std::string trouble_;
  std::string refusal_;  // why the server's answer during the negotiation will not do

  telnet::Parser parser_;
  std::array<Option, 256> options_{};
  Awaited awaited_;
  std::deque<std::uint8_t> controls_asked_;  // SET-CONTROL values not yet answered
  bool negotiating_ = false;                 // options and line settings being agreed
  // After a purge of what the server received, bytes that were on their way before it.
  bool discarding_ = false;
  telnet::Bytes out_;  // bytes for the connection, in order

  bool flow_ = false;
  bool cts_ = false;
  bool dtr_ = false;
  bool suspended_ = false;  // the server asked for a pause in the data (FLOWCONTROL-SUSPEND)
  bool line_error_ = false;
  std::deque<std::uint8_t> tx_;
  bool in_flight_ = false;          // bytes handed over may still be on the far line
  Clock::time_point line_free_at_;  // when the far line is done with every byte handed over
  std::deque<std::uint8_t> rx_;
};

// The opener of "rfc2217" targets, and its registration.
std::unique_ptr<SerialPort> open_network(const PortTarget& target, Clock& clock);
void register_network_ports(PortRegistry& registry);

}  // namespace port
