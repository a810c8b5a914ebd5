// Status codes shared by every layer: an unsigned 16-bit value, 0 for success, the layer in
// the high byte. Each layer names its own codes beside its operations.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

using Status = std::uint16_t;

constexpr Status kOk = 0x0000;
constexpr Status kNoMemory = 0x0001;   // not enough memory
constexpr Status kEndOfFile = 0x0002;  // end of file
constexpr Status kNotValid = 0x0004;   // not a valid object (no handle, or a released one)

// "NAME(%04X)": the trace line that names a failing operation and its status, formatted in
// place so that reporting a failure (even one of memory) needs no memory of its own.
struct TraceText {
  char text[80];
  int length;
  std::string_view view() const { return {text, static_cast<std::size_t>(length)}; }
};

inline TraceText trace_text(const char* operation, Status status) {
  TraceText t{};
  const int n =
      std::snprintf(t.text, sizeof t.text, "%s(%04X)", operation, static_cast<unsigned>(status));
  t.length =
      n < 0 ? 0 : (n < static_cast<int>(sizeof t.text) ? n : static_cast<int>(sizeof t.text) - 1);
  return t;
}

inline std::string trace_line(const char* operation, Status status) {
  return std::string(trace_text(operation, status).view());
}
