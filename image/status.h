// Status codes shared by every layer: an unsigned 16-bit value, 0 for success, the layer in
// the high byte. Each layer names its own codes beside its operations.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

using Status = std::uint16_t;

constexpr Status kOk = 0x0000;
constexpr Status kNoMemory = 0x0001;   // not enough memory
constexpr Status kEndOfFile = 0x0002;  // end of file
constexpr Status kNotValid = 0x0004;   // not a valid object (no handle, or a released one)

// "NAME(%04X)": the trace line that names a failing operation and its status.
inline std::string trace_line(const char* operation, Status status) {
  char text[80];
  std::snprintf(text, sizeof text, "%s(%04X)", operation, static_cast<unsigned>(status));
  return text;
}
