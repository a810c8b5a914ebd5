// Record files as a test reads and writes them, without the program's own code: the 8192
// bytes a file sets, and bytes written as 16-byte data records and the end record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace e2e {

// The 8192 bytes a record file sets (unmentioned bytes 0xFF), read without the program's code.
inline std::vector<std::uint8_t> image_of(const std::string& text) {
  std::vector<std::uint8_t> bytes(0x2000, 0xFF);
  for (std::size_t pos = text.find(':'); pos != std::string::npos; pos = text.find(':', pos + 1)) {
    const auto byte_at = [&](std::size_t i) {
      return static_cast<std::uint8_t>(std::stoul(text.substr(pos + 1 + 2 * i, 2), nullptr, 16));
    };
    const unsigned count = byte_at(0), address = byte_at(1) << 8 | byte_at(2);
    if (byte_at(3) == 0x01) break;
    for (unsigned i = 0; i < count && address + i < bytes.size(); ++i) {
      bytes[address + i] = byte_at(4 + i);
    }
  }
  return bytes;
}

// The bytes as 16-byte data records and the end record.
inline std::string records_of(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  char part[16];
  for (std::size_t a = 0; a < bytes.size(); a += 16) {
    unsigned sum = 16 + (a >> 8) + (a & 0xFF);
    std::snprintf(part, sizeof part, ":10%04X00", static_cast<unsigned>(a));
    out += part;
    for (std::size_t i = a; i < a + 16; ++i) {
      std::snprintf(part, sizeof part, "%02X", bytes[i]);
      out += part;
      sum += bytes[i];
    }
    std::snprintf(part, sizeof part, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
    out += part;
  }
  return out + ":00000001FF\r\n";
}

}  // namespace e2e
