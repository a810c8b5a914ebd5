// The Telnet framing a serial port server speaks (RFC 854, 855 and 856): data bytes with
// every 0xFF doubled, option negotiation (IAC WILL/WONT/DO/DONT option), subnegotiation
// (IAC SB option ... IAC SE) and the other two-byte commands. Nothing here knows the meaning
// of an option; port/rfc2217_port.h does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace port::telnet {

constexpr std::uint8_t kIac = 255;
constexpr std::uint8_t kDont = 254;
constexpr std::uint8_t kDo = 253;
constexpr std::uint8_t kWont = 252;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kSb = 250;
constexpr std::uint8_t kSe = 240;
constexpr std::uint8_t kNop = 241;

constexpr std::uint8_t kBinary = 0;      // RFC 856: an 8-bit path, no CR NUL stuffing
constexpr std::uint8_t kEcho = 1;        // RFC 857
constexpr std::uint8_t kSuppressGa = 3;  // RFC 858
constexpr std::uint8_t kComPort = 44;    // RFC 2217: the serial port behind the server

using Bytes = std::vector<std::uint8_t>;

// Appends `data` as Telnet data: each 0xFF twice.
void append_data(Bytes& out, std::span<const std::uint8_t> data);
void append_data(Bytes& out, std::uint8_t byte);
// IAC verb option.
void append_negotiation(Bytes& out, std::uint8_t verb, std::uint8_t option);
// IAC SB option command value IAC SE, the value's 0xFF bytes doubled.
void append_subnegotiation(Bytes& out, std::uint8_t option, std::uint8_t command,
                           std::span<const std::uint8_t> value);

// What the parser found, in the order it arrived.
class Receiver {
 public:
  virtual ~Receiver() = default;
  virtual void data(std::uint8_t byte) = 0;
  virtual void negotiation(std::uint8_t verb, std::uint8_t option) = 0;
  // The bytes between IAC SB and IAC SE, doubled 0xFF undone: the option first.
  virtual void subnegotiation(std::span<const std::uint8_t> body) = 0;
  // Any other command (NOP, GA, BRK, ...): nothing a serial port needs.
  virtual void command(std::uint8_t) {}
};

// Splits a byte stream into data and commands. A command cut across two reads is completed
// by the next; a subnegotiation longer than kMostBody is cut there (a server that never ends
// one cannot fill the memory).
class Parser {
 public:
  static constexpr std::size_t kMostBody = 256;

  void feed(std::span<const std::uint8_t> bytes, Receiver& to);

 private:
  enum class State { Data, Iac, Verb, Body, BodyIac };
  State state_ = State::Data;
  std::uint8_t verb_ = 0;
  Bytes body_;
};

}  // namespace port::telnet
