/*
 * Builds outgoing Telnet messages and splits incoming bytes into calls on a Receiver. The append
 * functions only add to the end of the buffer, so several messages can be gathered for one write.
 * Parser carries its state, the pending verb and the partial body from one feed to the next, so
 * each stream needs a Parser of its own.
 */
#include "port/telnet.h"

namespace port::telnet {

void append_data(Bytes& out, std::uint8_t byte) {
  out.push_back(byte);
  if (byte == kIac) out.push_back(kIac);
}

void append_data(Bytes& out, std::span<const std::uint8_t> data) {
  for (std::uint8_t b : data) append_data(out, b);
}

void append_negotiation(Bytes& out, std::uint8_t verb, std::uint8_t option) {
  out.insert(out.end(), {kIac, verb, option});
}

void append_subnegotiation(Bytes& out, std::uint8_t option, std::uint8_t command,
                           std::span<const std::uint8_t> value) {
  out.insert(out.end(), {kIac, kSb, option});
  append_data(out, command);
  append_data(out, value);
  out.insert(out.end(), {kIac, kSe});
}

void Parser::feed(std::span<const std::uint8_t> bytes, Receiver& to) {
  for (const std::uint8_t b : bytes) {
    switch (state_) {
      case State::Data:
        if (b == kIac) {
          state_ = State::Iac;
        } else {
          to.data(b);
        }
        break;
      case State::Iac:
        state_ = State::Data;
        if (b == kIac) {
          to.data(kIac);
        } else if (b == kSb) {
          body_.clear();
          state_ = State::Body;
        } else if (b == kWill || b == kWont || b == kDo || b == kDont) {
          verb_ = b;
          state_ = State::Verb;
        } else {
          to.command(b);
        }
        break;
      case State::Verb:
        state_ = State::Data;
        to.negotiation(verb_, b);
        break;
      case State::Body:
        if (b == kIac) {
          // Bytes beyond the limit are dropped but the state stays, so the closing IAC SE is still
          // recognised: a body of 300 bytes is reported as its first 256.
          state_ = State::BodyIac;
        } else if (body_.size() < kMostBody) {
          body_.push_back(b);
        }
        break;
      case State::BodyIac:
        if (b == kIac) {
          if (body_.size() < kMostBody) body_.push_back(kIac);
          state_ = State::Body;
        } else if (b == kSe) {
          state_ = State::Data;
          // The receiver gets a view of body_, which the next subnegotiation overwrites.
          to.subnegotiation(body_);
        } else {
          // IAC and anything but IAC or SE inside a subnegotiation: the server broke off; what
          // follows is read afresh as a command.
          state_ = State::Iac;
          // IAC SB 44 1 IAC WILL 0 thus drops the unfinished body and reports WILL 0. The
          // recursion goes one level deep, as the Iac state never feeds again.
          feed(std::span<const std::uint8_t>(&b, 1), to);
        }
        break;
    }
  }
}

}  // namespace port::telnet
