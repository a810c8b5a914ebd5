/*
 * Wraps another serial port and writes a timed line for opens, closes, modem line changes, bytes
 * and receive errors, while handing the inner port's results back unchanged. TracePort remembers
 * the last DTR, RTS and CTS so that only changes are written. It restarts the sink's time at each
 * open and whenever DTR goes from off to on.
 */
#include "port/trace_port.h"

#include <cerrno>
#include <cstring>

namespace port {

std::shared_ptr<TraceSink> TraceSink::open(const std::string& path, std::string& error,
                                           int* error_number) {
  // Mode "w" empties an existing file, so earlier traces at this path are lost.
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    if (error_number) *error_number = errno;
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::shared_ptr<TraceSink>(new TraceSink(f, path));
}

TraceSink::~TraceSink() {
  std::fclose(file_);
}

void TraceSink::line(Clock::time_point t, const std::string& text) {
  // Once a write has failed the sink stays quiet, so a full disk is not reported again for every
  // byte.
  if (error_ != 0) return;
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(t - start_).count();
  const long long whole = us / 1000;
  // The remainder carries the sign too, so it is dropped here: -1500 us prints as -1.500, and
  // 12345 us as 12.345.
  const long long part = us % 1000;
  // Clearing errno keeps an old value from being taken for this failure's cause; EIO stands in if
  // none is set. Flushing each line hands it to the system even if the program dies next.
  errno = 0;
  const bool written =
      std::fprintf(file_, "%lld.%03lld %s\n", whole, part < 0 ? -part : part, text.c_str()) >= 0 &&
      std::fflush(file_) == 0;
  if (written) return;
  error_ = errno != 0 ? errno : EIO;
  if (tell_) tell_(error_);
}

std::string trace_byte_text(const char* direction, std::uint8_t byte) {
  static const char* const kControl[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                           "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                           "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                           "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
  char text[24];
  if (byte < 32) {
    std::snprintf(text, sizeof text, "%s %02X %s", direction, byte, kControl[byte]);
  } else if (byte == 32) {
    std::snprintf(text, sizeof text, "%s %02X SP", direction, byte);
  } else if (byte < 127) {
    // 0x41 gives "tx 41 A"; 0x7F and above get the hex alone, having no printable ASCII character.
    std::snprintf(text, sizeof text, "%s %02X %c", direction, byte, byte);
  } else {
    std::snprintf(text, sizeof text, "%s %02X", direction, byte);
  }
  return text;
}

bool TracePort::open(unsigned baud, std::string& reason) {
  // Taken before the inner open, so the time the device needs to open does not show in the line.
  const Clock::time_point t = clock_.now();
  sink_->restart(t);
  const bool ok = inner_->open(baud, reason);
  sink_->line(t,
              ok ? "open " + inner_->device() : "open " + inner_->device() + " failed: " + reason);
  // A port opens with DTR and RTS off; CTS is whatever the other side drives, so it is read.
  dtr_ = rts_ = false;
  cts_ = ok && inner_->cts();
  if (cts_) event("CTS on");
  return ok;
}

void TracePort::close() {
  if (!inner_->is_open()) return;
  inner_->close();
  event("close");
}

void TracePort::set_dtr(bool on) {
  // The connection's time starts at the very line that says so.
  const Clock::time_point t = clock_.now();
  if (on && !dtr_) sink_->restart(t);
  inner_->set_dtr(on);
  if (on != dtr_) sink_->line(t, on ? "DTR on" : "DTR off");
  dtr_ = on;
}

void TracePort::set_rts(bool on) {
  inner_->set_rts(on);
  if (on != rts_) event(on ? "RTS on" : "RTS off");
  rts_ = on;
}

bool TracePort::cts() {
  // CTS is noted only when somebody asks: a drop and return between two calls leaves no line.
  const bool now = inner_->cts();
  if (now != cts_) event(now ? "CTS on" : "CTS off");
  cts_ = now;
  return now;
}

std::size_t TracePort::write_some(std::span<const std::uint8_t> bytes) {
  const std::size_t taken = inner_->write_some(bytes);
  // Only bytes the port accepted are traced, at the time they were queued, which may be before
  // they leave on the line.
  for (std::size_t i = 0; i < taken; ++i) byte_event("tx", bytes[i]);
  return taken;
}

int TracePort::take_byte() {
  const int c = inner_->take_byte();
  if (c >= 0) byte_event("rx", static_cast<std::uint8_t>(c));
  return c;
}

bool TracePort::take_line_error() {
  const bool error = inner_->take_line_error();
  if (error) event("rx line error");
  return error;
}

void TracePort::byte_event(const char* direction, std::uint8_t byte) {
  event(trace_byte_text(direction, byte));
}

}  // namespace port
